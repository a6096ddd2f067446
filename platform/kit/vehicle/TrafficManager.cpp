#include "platform/kit/vehicle/TrafficManager.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/Despawn.h"
#include "platform/kit/vehicle/VehicleCamera.h"
#include "platform/kit/vehicle/WayPoint.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace cape {

Ref<TrafficManager> TrafficManager::instance_;

CAPE_REGISTER(TrafficManager) {
  b.field("playerCamera", &TrafficManager::playerCamera);
  b.field("vehicleCamera", &TrafficManager::vehicleCamera);
  b.field("carTemplates", &TrafficManager::carTemplates);
  b.field("maxCars", &TrafficManager::maxCars);
  b.field("spawnDistanceMin", &TrafficManager::spawnDistanceMin);
  b.field("spawnDistanceMax", &TrafficManager::spawnDistanceMax);
  b.field("spawnInterval", &TrafficManager::spawnInterval);
  b.field("clearance", &TrafficManager::clearance);
  b.field("pauseSpawning", &TrafficManager::pauseSpawning);
  b.state("liveCars", &TrafficManager::liveCars_);
}

TrafficManager* TrafficManager::Instance() { return FindInstance(instance_); }

Transform* TrafficManager::ViewPoint() const {
  if (VehicleCamera* v = vehicleCamera.get(); v && v->isActiveAndEnabled()) return &v->transform();
  if (GameObject* p = playerCamera.get()) return &p->transform();
  return nullptr;
}

void TrafficManager::Awake() {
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
  liveCars_ = 0;
  for (const Despawn* d : Engine::Current().FindObjectsOfType<Despawn>())
    liveCars_ += d->vehicle && !d->cop;
  sinceSpawn_ += Time::deltaTime();
  if (Paused() || carTemplates.empty() || liveCars_ >= maxCars || sinceSpawn_ < spawnInterval) return;
  sinceSpawn_ = 0;
  if (TrySpawn()) ++liveCars_;
}

bool TrafficManager::TrySpawn() {
  const Transform* view = ViewPoint();
  if (!view) return false;
  const Camera* camera = view->gameObject().GetComponent<Camera>();
  std::vector<WayPoint*> candidates;
  for (WayPoint* w : Engine::Current().FindObjectsOfType<WayPoint>()) {
    const Vec3 p = w->transform().position();
    const float d = Distance(p, view->position());
    if (d < spawnDistanceMin || d > spawnDistanceMax || !w->nextNode) continue;
    if (camera) {
      // Out of view: behind the camera or outside its picture (with a margin for the car's size).
      const Vec3 v = camera->WorldToViewportPoint(p + Vec3(0, 1, 0));
      if (v.z > 0 && v.x > -0.15f && v.x < 1.15f && v.y > -0.15f && v.y < 1.15f) continue;
    }
    // Never inside another body: a ball of `clearance` resting just above the road (so the road
    // itself does not count; nodes and triggers do not either).
    if (Physics::CheckSphere(p + Vec3(0, clearance + 0.3f, 0), clearance, Physics::DefaultRaycastLayers, false))
      continue;
    candidates.push_back(w);
  }
  if (candidates.empty()) return false;
  Random& random = Random::Current();
  WayPoint* at = candidates[static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(candidates.size())))];
  const TemplateRef& t = carTemplates[static_cast<std::size_t>(random.RangeExclusive(0, static_cast<int>(carTemplates.size())))];
  Vec3 heading = at->nextNode->position() - at->transform().position();
  heading.y = 0;
  GameObject* car = Instantiate(t, at->transform().position() + Vec3(0, 0.7f, 0), LookRotation(Normalized(heading)));
  if (!car) return false;
  if (AIVehicle* ai = car->GetComponent<AIVehicle>()) {
    ai->vehicleStatus = AIVehicle::DrivenByAI;
    ai->driving = true;
    ai->currentNode = at->nextNode;
  }
  return true;
}

}  // namespace cape
