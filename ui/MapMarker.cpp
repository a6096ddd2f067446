#include "ui/MapMarker.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "ui/GameUI.h"

namespace cape {

CAPE_REGISTER(MapMarker) {
  b.field("icon", &MapMarker::icon);
  b.field("height", &MapMarker::height);
  b.state("instIcon", &MapMarker::instIcon);
}

void MapMarker::Start() {
  // A scene without maps shows no icons.
  if (!GameUI::Instance()) return;
  // At the root of the scene: the icon must not take the object's pitch and roll.
  instIcon.reset(Instantiate(icon, transform().position(), Quat(1, 0, 0, 0)));
  Place();
}

void MapMarker::OnEnable() {
  if (GameObject* i = instIcon.get()) i->SetActive(true);
}

void MapMarker::OnDisable() {
  if (GameObject* i = instIcon.get()) i->SetActive(false);
}

void MapMarker::LateUpdate() { Place(); }

void MapMarker::OnDestroy() {
  if (GameObject* i = instIcon.get()) Destroy(i);
}

void MapMarker::Place() {
  GameObject* i = instIcon.get();
  if (!i) return;
  const GameUI* ui = GameUI::Instance();
  const Transform* plane = ui ? ui->mapUI.mapPlane.get() : nullptr;
  const Vec3 at = transform().position();
  const float y = (plane ? plane->position().y : at.y) + height;
  i->transform().SetPositionAndRotation(Vec3(at.x, y, at.z), Euler(Vec3(90, transform().eulerAngles().y, 0)));
}

}  // namespace cape
