#include "platform/kit/vehicle/Despawn.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "platform/kit/vehicle/TrafficManager.h"

namespace cape {

CAPE_REGISTER(Despawn) {
  b.field("human", &Despawn::human);
  b.field("vehicle", &Despawn::vehicle);
  b.field("cop", &Despawn::cop);
  b.field("clearDistance", &Despawn::clearDistance);
  b.field("checkInterval", &Despawn::checkInterval);
}

Despawn::~Despawn() { ComponentRegistry<Despawn>::Leave(*this); }
void Despawn::OnEnable() { ComponentRegistry<Despawn>::Join(*this); }
void Despawn::OnDisable() { ComponentRegistry<Despawn>::Leave(*this); }

void Despawn::Update() {
  sinceCheck_ += Time::deltaTime();
  if (sinceCheck_ < checkInterval) return;
  sinceCheck_ = 0;
  const TrafficManager* traffic = TrafficManager::Instance();
  const Transform* view = traffic ? traffic->ViewPoint() : nullptr;
  if (!view) return;
  const AIVehicle* ai = GetComponent<AIVehicle>();
  if (ai && ai->drivenByPlayer()) return;
  // A traffic car stuck for long (something it cannot pass stands in its lane) goes too, where
  // nobody sees it go; the traffic manager brings a new one in.
  const bool stuck = vehicle && !cop && ai && ai->vehicleStatus == AIVehicle::DrivenByAI && traffic->stuckClearAfter > 0 &&
                     ai->standingFor() >= traffic->stuckClearAfter && !traffic->InView(transform().position());
  if (!stuck && Distance(view->position(), transform().position()) <= clearDistance) return;
  Engine::Current().Destroy(&gameObject());
  // Police riding along (a police car's driver in his seat) leave with it and are reported too.
  if (WantedStatus* wanted = traffic->wantedStatus())
    for (const Despawn* d : GetComponentsInChildren<Despawn>(true))
      if (d->cop) wanted->PoliceCleared(d->human, d->vehicle);
}

}  // namespace cape
