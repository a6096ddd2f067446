#include "platform/kit/vehicle/AIVehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/kit/vehicle/Junction.h"
#include "platform/kit/vehicle/PursuitRoute.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/Physics.h"

namespace cape {

namespace {
constexpr float kSweepRadius = 0.6f;  // metres: the ball swept ahead of the bumper
constexpr float kStopLineReach = 2;   // metres: a stop-line node counts as reached this close
}  // namespace

CAPE_REGISTER(AIVehicle) {
  b.field("vehicleStatus", &AIVehicle::vehicleStatus);
  b.field("driving", &AIVehicle::driving);
  b.field("currentNode", &AIVehicle::currentNode);
  b.field("cruiseSpeed", &AIVehicle::cruiseSpeed);
  b.field("junctionSpeed", &AIVehicle::junctionSpeed);
  b.field("nodeReachDistance", &AIVehicle::nodeReachDistance);
  b.field("brakeDistance", &AIVehicle::brakeDistance);
  b.field("frontOffset", &AIVehicle::frontOffset);
  b.field("obstacleLayers", &AIVehicle::obstacleLayers);
  b.field("forceBrake", &AIVehicle::forceBrake);
  b.field("sirenSource", &AIVehicle::sirenSource);
  b.field("waitForDriver", &AIVehicle::waitForDriver);
  b.field("crossingClearance", &AIVehicle::crossingClearance);
  b.field("hornAfter", &AIVehicle::hornAfter);
  b.field("senseInterval", &AIVehicle::senseInterval);
  b.field("giveWayAfter", &AIVehicle::giveWayAfter);
  b.state("cameFrom", &AIVehicle::cameFrom_);
  b.state("blocked", &AIVehicle::blocked_);
  b.state("targetSpeed", &AIVehicle::targetSpeed_);
  b.state("holding", &AIVehicle::holding_);
  b.state("laneOffset", &AIVehicle::laneOffset_);
  b.state("junctionsPassed", &AIVehicle::junctionsPassed_);
  b.state("standingFor", &AIVehicle::standingFor_);
  b.state("bumps", &AIVehicle::bumps_);
  b.state("stuckHolding", &AIVehicle::stuckHolding_);
  b.op("StopDriving", &AIVehicle::StopDriving);
}

void AIVehicle::StopDriving() {
  vehicleStatus = EmptyOn;
  driving = false;
}

void AIVehicle::Start() {
  car_ = GetComponent<CarController>();
  StartSiren();
}

void AIVehicle::StartSiren() {
  if (!GetComponent<PursuitRoute>()) return;
  AudioSource* source = sirenSource.get();
  const CarController* car = car_.get();
  if (!source || !car || !car->hornSound) return;
  source->clip = car->hornSound;
  source->loop = true;
  source->Play();
}

// The neighbour of `node` still in the route (removed from it); empty when there is none.
Transform* AIVehicle::NextRouteNode(Transform& node, std::vector<Ref<Transform>>& route) const {
  auto take = [&](Transform* t) -> Transform* {
    if (!t) return nullptr;
    auto it = std::find_if(route.begin(), route.end(), [t](const Ref<Transform>& r) { return r.get() == t; });
    if (it == route.end()) return nullptr;
    route.erase(it);
    return t;
  };
  if (const WayPoint* w = node.gameObject().GetComponent<WayPoint>()) {
    if (Transform* t = take(w->nextNode.get())) return t;
    return take(w->previousNode.get());
  }
  if (const Junction* j = node.gameObject().GetComponent<Junction>())
    for (int k = 1; k <= 4; ++k)
      if (Transform* t = take(j->Exit(k))) return t;
  return nullptr;
}

void AIVehicle::Update() {
  if (vehicleStatus == DrivenByAI) {
    driving = true;
    Drive();
  } else {
    ReleaseJunction();
    standingFor_ = 0;
  }
}

void AIVehicle::OnCollisionEnter(const Collision& collision) {
  if (vehicleStatus != DrivenByAI) return;
  Transform* other = collision.transform();
  if (!other || other->root() == transform().root()) return;  // its own driver getting in
  if (other->root()->gameObject().GetComponent<AIVehicle>()) ++bumps_;
}

void AIVehicle::ReleaseJunction() {
  if (Junction* j = holding_.get()) j->Leave(gameObject());
  holding_ = nullptr;
}

bool AIVehicle::RightOfWay(Transform& node) {
  Junction* j = node.gameObject().GetComponent<Junction>();
  if (!j || holding_.get() == j) return true;
  if (!j->TryEnter(gameObject())) return false;
  ReleaseJunction();  // a junction still held from before (junctions close together)
  holding_ = j;
  return true;
}

void AIVehicle::Track(const Transform& node) {
  // Straying: the distance on the ground from the line between the lane nodes it drives
  // between (crossings, where it turns from one lane to another, do not count).
  const Transform* from = cameFrom_.get();
  if (from && !holding_ && from->gameObject().GetComponent<WayPoint>() && node.gameObject().GetComponent<WayPoint>()) {
    Vec3 ab = node.position() - from->position(), ap = transform().position() - from->position();
    ab.y = ap.y = 0;
    const float len2 = Dot(ab, ab);
    if (len2 > 1e-4f) {
      const float t = std::min(1.0f, Dot(ap, ab) / len2);  // the lane runs on behind `from`
      laneOffset_ = std::max(laneOffset_, Magnitude(ap - ab * t));
    }
  }
}

void AIVehicle::NextNode() {
  Transform* node = currentNode.get();
  if (!node) return;
  Transform* next = nullptr;
  if (PursuitRoute* route = GetComponent<PursuitRoute>()) {
    // A pursuit keeps its target when no neighbour is left on the route.
    if (Transform* t = NextRouteNode(*node, route->routeNodes())) {
      cameFrom_ = node;
      currentNode = t;
    }
    return;
  }
  if (const WayPoint* w = node->gameObject().GetComponent<WayPoint>()) next = w->nextNode.get();
  else if (const Junction* j = node->gameObject().GetComponent<Junction>()) {
    next = j->ChooseExit(cameFrom_.get(), transform().forward());
    ++junctionsPassed_;
  }
  cameFrom_ = node;
  currentNode = next;
}

void AIVehicle::Drive() {
  CarController* car = car_.get();
  if (!car) return;
  Transform& self = transform();
  // Take the next node once close to this one (measured on the ground plane).
  for (int guard = 0; guard < 4; ++guard) {
    Transform* node = currentNode.get();
    if (!node) break;
    Vec3 d = node->position() - self.position();
    d.y = 0;
    // A lane's last node (its stop line) is driven up to closely: the way over the crossing
    // starts there, and starting it early cuts the corner over the kerb.
    const WayPoint* w = node->gameObject().GetComponent<WayPoint>();
    const bool stopLine = w && w->nextNode && w->nextNode->gameObject().GetComponent<Junction>();
    if (Magnitude(d) >= (stopLine ? std::min(nodeReachDistance, kStopLineReach) : nodeReachDistance)) break;
    NextNode();
  }
  // Past its exit node and clear of the crossing whose right of way it holds: give it back.
  if (Junction* j = holding_.get(); j && currentNode.get() != &j->transform() && cameFrom_.get() != &j->transform()) {
    Vec3 d = j->transform().position() - self.position();
    d.y = 0;
    if (Magnitude(d) > crossingClearance) ReleaseJunction();
  }
  standingFor_ = std::abs(car->vehicleSpeed) < 1 ? standingFor_ + Time::deltaTime() : 0;
  // Stuck on the crossing it holds: the others may go (it keeps its own way and goes on later).
  stuckHolding_ = holding_ && std::abs(car->vehicleSpeed) < 1 ? stuckHolding_ + Time::deltaTime() : 0;
  if (giveWayAfter > 0 && stuckHolding_ >= giveWayAfter) ReleaseJunction();
  // Driving up to a junction: with its right of way, head straight for the chosen exit (the
  // shortest path over the crossing); without it, wait at the stop line.
  bool waiting = false;
  if (Transform* node = currentNode.get(); node && node->gameObject().GetComponent<Junction>()) {
    if (RightOfWay(*node)) NextNode();
    else waiting = true;
  }
  Transform* node = currentNode.get();
  if (!node) {  // the end of the road: stop and wait
    car->SetInputs(car->vehicleSpeed > 1 ? -1.0f : 0.0f, 0, std::abs(car->vehicleSpeed) < 2);
    return;
  }
  const Vec3 local = self.InverseTransformPoint(node->position());
  const float angle = std::atan2(local.x, local.z) * Rad2Deg;  // degrees right of straight ahead
  const float steer = Clamp(angle / std::max(1.0f, car->maxSteerAngle), -1, 1);

  // Slow for junctions (the node driven to is one, or leads into one) and for sharp turns.
  targetSpeed_ = cruiseSpeed;
  bool nearJunction = node->gameObject().GetComponent<Junction>() != nullptr;
  bool cornerAhead = false;
  if (const WayPoint* w = node->gameObject().GetComponent<WayPoint>()) {
    if (const Transform* next = w->nextNode.get()) {
      nearJunction = nearJunction || next->gameObject().GetComponent<Junction>();
      // The lane bends at the node ahead: brake for the corner before reaching it.
      Vec3 in = node->position() - self.position(), out = next->position() - node->position();
      in.y = out.y = 0;
      cornerAhead = Magnitude(in) < 15 && Magnitude(out) > 0.01f && AngleBetween(in, out) > 30;
    }
  }
  if (nearJunction || cornerAhead || holding_ || std::abs(angle) > 25) targetSpeed_ = std::min(targetSpeed_, junctionSpeed);

  Track(*node);
  // Anything in the lane ahead of the bumper: brake and wait until it has gone. Turning over a
  // crossing the look-ahead is shorter, and cars waiting at its stop lines for the right of way
  // this car holds do not count: they stand outside the crossing and wait for it.
  const Vec3 bumper = self.position() + self.forward() * frontOffset + self.up() * 0.3f;
  const Junction* held = holding_.get();
  const float lookAhead = held ? brakeDistance * 0.5f : brakeDistance;
  auto counts = [&](const RaycastHit& h) {
    if (h.transform && h.transform.get() == &self) return false;
    if (!h.collider) return true;
    const Transform* root = h.collider->transform().root();
    if (root == self.root()) return false;
    const AIVehicle* other = root->gameObject().GetComponent<AIVehicle>();
    return !(held && other && other->currentNode.get() == &held->transform());
  };
  // Look along the way to the node driven to (the lane), not along the bonnet: turning into a
  // lane, the bonnet points at the kerb and the cars parked there.
  Vec3 ahead = node->position() - bumper;
  ahead.y = 0;
  ahead = Magnitude(ahead) > 1 ? Normalized(ahead) : self.forward();
  // Looked at every senseInterval (a car moves about a metre in between at cruising speed, well
  // within brakeDistance): a ball about a car's width swept ahead sees what is in the lane, a car
  // half in it too (still turning in, or pulling out). When the first thing it meets does not
  // count, a ray lists everything dead ahead.
  sinceSense_ += Time::deltaTime();
  if (sinceSense_ >= senseInterval) {
    sinceSense_ = 0;
    blocked_ = false;
    RaycastHit first;
    if (Physics::SphereCast(bumper + self.up() * 0.2f, kSweepRadius, ahead, first, lookAhead, obstacleLayers, false)) {
      blocked_ = counts(first);
      if (!blocked_)
        for (const RaycastHit& h : Physics::RaycastAll(bumper, ahead, lookAhead, obstacleLayers, false))
          if (counts(h)) {
            blocked_ = true;
            break;
          }
    }
  }
  if (blocked_ || forceBrake || waiting) targetSpeed_ = 0;
  // Kept waiting by something in the lane: a toot of the horn now and then.
  blockedFor_ = blocked_ ? blockedFor_ + Time::deltaTime() : 0;
  if (blockedFor_ >= hornAfter && hornAfter > 0) {
    car->Horn();
    blockedFor_ = -hornAfter;  // the next one after twice as long
  }

  const float speed = car->vehicleSpeed;
  float throttle = Clamp((targetSpeed_ - speed) * 0.15f, -1, 1);
  bool hold = false;
  if (targetSpeed_ == 0) {
    throttle = speed > 1 ? -1.0f : 0.0f;
    hold = speed < 2;
  }
  car->SetInputs(throttle, steer, hold);
}

}  // namespace cape
