/*
 * Tops up the traffic and the pedestrians around the camera in use. Each Update sets the limits
 * from the graphics quality, recounts who is alive through the Despawn registry, and then, unless
 * paused, tries to add at most one car and one person. Both attempts go through PickPlace, which
 * narrows the registered places by distance and view before it asks the physics for free space.
 * Awake must have looked up the wanted status first, as the pause depends on it.
 */
#include "platform/kit/vehicle/TrafficManager.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/Despawn.h"
#include "platform/kit/vehicle/SidewalkPoint.h"
#include "platform/kit/vehicle/VehicleCamera.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace cape {

Ref<TrafficManager> TrafficManager::instance_;

namespace {
// A population by quality is three counts of none or more, or nothing.
void CheckByQuality(const TrafficManager& m, ReadContext& ctx) {
  for (const auto& [name, counts] : {std::pair{"carsByQuality", &m.carsByQuality}, std::pair{"peopleByQuality", &m.peopleByQuality}}) {
    // An empty list passes, as does {5, 10, 20}; {5, 10} fails for its size and {5, -1, 20} for
    // its negative count.
    bool bad = !counts->empty() && counts->size() != 3;
    for (int n : *counts) bad = bad || n < 0;
    if (!bad) continue;
    ReadContext::Scope s(ctx, name);
    ctx.Fail("must be empty or three counts of 0 or more (low, medium, high quality), found " + Json(*counts).dump());
  }
}
}  // namespace

CAPE_REGISTER(TrafficManager) {
  b.field("playerCamera", &TrafficManager::playerCamera);
  b.field("vehicleCamera", &TrafficManager::vehicleCamera);
  b.field("carTemplates", &TrafficManager::carTemplates);
  b.field("maxCars", &TrafficManager::maxCars);
  b.field("spawnDistanceMin", &TrafficManager::spawnDistanceMin);
  b.field("spawnDistanceMax", &TrafficManager::spawnDistanceMax);
  b.field("spawnInterval", &TrafficManager::spawnInterval);
  b.field("clearance", &TrafficManager::clearance);
  b.field("personTemplates", &TrafficManager::personTemplates);
  b.field("maxPeople", &TrafficManager::maxPeople);
  b.field("peopleDistanceMin", &TrafficManager::peopleDistanceMin);
  b.field("peopleDistanceMax", &TrafficManager::peopleDistanceMax);
  b.field("pauseSpawning", &TrafficManager::pauseSpawning);
  b.field("carsByQuality", &TrafficManager::carsByQuality);
  b.field("peopleByQuality", &TrafficManager::peopleByQuality);
  b.field("stuckClearAfter", &TrafficManager::stuckClearAfter);
  b.state("liveCars", &TrafficManager::liveCars_);
  b.state("livePeople", &TrafficManager::livePeople_);
  b.state("carsBroughtIn", &TrafficManager::carsBroughtIn_);
  b.check(&CheckByQuality);
}

TrafficManager* TrafficManager::Instance() { return FindInstance(instance_); }

// The vehicle camera wins only while it is active and enabled. With neither camera the result is
// null, and PickPlace then finds no place, so nothing spawns.
Transform* TrafficManager::ViewPoint() const {
  if (VehicleCamera* v = vehicleCamera.get(); v && v->isActiveAndEnabled()) return &v->transform();
  if (GameObject* p = playerCamera.get()) return &p->transform();
  return nullptr;
}

// Without a Camera component on the view point nothing counts as in view, which leaves distance as
// the only visibility rule for spawning.
bool TrafficManager::InView(Vec3 at) const {
  const Transform* view = ViewPoint();
  const Camera* camera = view ? view->gameObject().GetComponent<Camera>() : nullptr;
  if (!camera) return false;
  // Behind the camera or outside its picture (with a margin for the size) is out of view.
  const Vec3 v = camera->WorldToViewportPoint(at + Vec3(0, 1, 0));
  // Viewport coordinates run from 0 to 1 across the picture, so a point at x = -0.1 still counts
  // as in view and one at x = -0.2 does not.
  return v.z > 0 && v.x > -0.15f && v.x < 1.15f && v.y > -0.15f && v.y < 1.15f;
}

void TrafficManager::Awake() {
  // WantedStatus is a plain interface and not a Component, so it is found by casting each
  // component on this object. The first match is kept.
  for (Component* c : GetComponents<Component>())
    if (auto* w = dynamic_cast<WantedStatus*>(c)) {
      wanted_ = w;
      break;
    }
}

bool TrafficManager::Paused() const {
  const WantedStatus* w = wanted_.get();
  return pauseSpawning || (w && w->WantedLevel() > 0);
}

void TrafficManager::Update() {
  // The population the graphics quality in force can afford.
  if (carsByQuality.size() == 3 || peopleByQuality.size() == 3) {
    const RenderSystem* render = Engine::Current().GetSystem<RenderSystem>();
    // The clamp keeps the index inside the three counts: a level of 5 would use the last one.
    const std::size_t level = static_cast<std::size_t>(std::clamp(render ? render->quality.level : int(RenderQuality::Medium), 0, 2));
    // Written again on every Update, so a maxCars set elsewhere does not last while three counts
    // are given.
    if (carsByQuality.size() == 3) maxCars = carsByQuality[level];
    if (peopleByQuality.size() == 3) maxPeople = peopleByQuality[level];
  }
  // Counting afresh each time means that cleared cars and people need not be reported here. Police
  // are left out, so they take no room from ordinary traffic.
  liveCars_ = livePeople_ = 0;
  ComponentRegistry<Despawn>::ForEach([&](const Despawn& d) {
    liveCars_ += d.vehicle && !d.cop;
    livePeople_ += d.human && !d.cop;
  });
  // The timers also run during a pause, so a car and a person may come as soon as it ends.
  sinceCar_ += Time::deltaTime();
  sincePerson_ += Time::deltaTime();
  if (Paused()) return;
  if (!carTemplates.empty() && liveCars_ < maxCars && sinceCar_ >= spawnInterval) {
    // Reset before the attempt, so a failed one also waits a full interval before the places are
    // searched again.
    sinceCar_ = 0;
    if (TrySpawnCar()) ++liveCars_;
  }
  if (!personTemplates.empty() && livePeople_ < maxPeople && sincePerson_ >= spawnInterval) {
    sincePerson_ = 0;
    if (TrySpawnPerson()) ++livePeople_;
  }
}

// Filters all places by distance (both limits included) and view, then tests up to six random
// survivors for free space. Returns null when there is no view point or no tested place is free.
template <class Place>
Place* TrafficManager::PickPlace(const std::vector<Place*>& places, float near, float far, float radius) const {
  const Transform* view = ViewPoint();
  if (!view) return nullptr;
  const Camera* camera = view->gameObject().GetComponent<Camera>();
  std::vector<Place*> candidates;
  for (Place* p : places) {
    const Vec3 at = p->transform().position();
    const float d = Distance(at, view->position());
    if (d < near || d > far) continue;
    if (camera && InView(at)) continue;
    candidates.push_back(p);
  }
  // Never inside another body: a ball resting just above the ground (so the ground itself does
  // not count; nodes and triggers do not either). A few random tries, so that a crowded street
  // costs a bounded number of queries.
  Random& random = Random::Current();
  for (int tries = 0; tries < 6 && !candidates.empty(); ++tries) {
    const std::size_t k = static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(candidates.size())));
    Place* p = candidates[k];
    // The extra 0.3 lifts the ball off the ground: with a radius of 3 its centre is 3.3 above the
    // place and its lowest point 0.3 above it.
    if (!Physics::CheckSphere(p->transform().position() + Vec3(0, radius + 0.3f, 0), radius, Physics::DefaultRaycastLayers, false))
      return p;
    // A blocked place is dropped so that the remaining tries go to different ones.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return nullptr;
}

bool TrafficManager::TrySpawnCar() {
  std::vector<WayPoint*> nodes;
  // A node without a next node is skipped, because both the car's heading and its first target
  // come from that link.
  for (WayPoint* w : ComponentRegistry<WayPoint>::InSceneOrder())
    if (w->nextNode) nodes.push_back(w);
  WayPoint* at = PickPlace(nodes, spawnDistanceMin, spawnDistanceMax, clearance);
  if (!at) return false;
  Random& random = Random::Current();
  const TemplateRef& t = carTemplates[static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(carTemplates.size())))];
  Vec3 heading = at->nextNode->position() - at->transform().position();
  // Flattened so that the car starts level even where the lane climbs. If almost nothing is left,
  // as when the next node is straight above, the node's own forward is used.
  heading.y = 0;
  if (Magnitude(heading) < 1e-3f) heading = at->transform().forward();
  GameObject* car = Instantiate(t, at->transform().position() + Vec3(0, 0.7f, 0), LookRotation(Normalized(heading)));
  if (!car) return false;
  car->name += "_" + std::to_string(++carsBroughtIn_);  // each car its own name (and path)
  if (AIVehicle* ai = car->GetComponent<AIVehicle>()) {
    // The car already stands at the chosen node, so it is sent to the one after it.
    ai->currentNode = at->nextNode;
    if (ai->waitForDriver) {
      ai->vehicleStatus = AIVehicle::EmptyOn;
    } else {
      ai->vehicleStatus = AIVehicle::DrivenByAI;
      ai->driving = true;
    }
  }
  return true;
}

bool TrafficManager::TrySpawnPerson() {
  // The smaller radius of 0.5 asks only for room for a person, not for a car.
  SidewalkPoint* at = PickPlace(ComponentRegistry<SidewalkPoint>::InSceneOrder(), peopleDistanceMin, peopleDistanceMax, 0.5f);
  if (!at) return false;
  Random& random = Random::Current();
  const TemplateRef& t = personTemplates[static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(personTemplates.size())))];
  GameObject* person = Instantiate(t, at->transform().position(), at->transform().rotation());
  if (!person) return false;
  // The human flag is what gets this person counted in livePeople_ on the next Update. A template
  // that has its own Despawn keeps the flags it came with.
  if (!person->GetComponent<Despawn>()) person->AddComponent<Despawn>()->human = true;
  return true;
}

}  // namespace cape
