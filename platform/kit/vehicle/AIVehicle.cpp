#include "platform/kit/vehicle/AIVehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/kit/vehicle/Junction.h"
#include "platform/kit/vehicle/PursuitRoute.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/Physics.h"

namespace cape {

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
  b.state("cameFrom", &AIVehicle::cameFrom_);
  b.state("blocked", &AIVehicle::blocked_);
  b.state("targetSpeed", &AIVehicle::targetSpeed_);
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
  if (vehicleStatus == DrivenByAI) Drive();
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
  else if (const Junction* j = node->gameObject().GetComponent<Junction>()) next = j->ChooseExit(cameFrom_.get());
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
    if (Magnitude(d) >= nodeReachDistance) break;
    NextNode();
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
  if (nearJunction || cornerAhead || std::abs(angle) > 25) targetSpeed_ = std::min(targetSpeed_, junctionSpeed);

  // Anything in the lane ahead of the bumper: brake and wait until it has gone.
  const Vec3 bumper = self.position() + self.forward() * frontOffset + self.up() * 0.3f;
  blocked_ = false;
  for (const RaycastHit& h : Physics::RaycastAll(bumper, self.forward(), brakeDistance, obstacleLayers, false)) {
    if (h.transform && h.transform.get() == &self) continue;
    if (h.collider && h.collider->transform().root() == self.root()) continue;
    blocked_ = true;
    break;
  }
  if (blocked_ || forceBrake) targetSpeed_ = 0;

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
