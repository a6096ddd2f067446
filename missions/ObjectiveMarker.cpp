#include "missions/ObjectiveMarker.h"

#include <cmath>

#include "missions/MissionLevel.h"
#include "missions/My_Level_Manager.h"
#include "missions/ObjectiveTarget.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

namespace cape {

CAPE_REGISTER(ObjectiveMarker) {
  b.field("levelManager", &ObjectiveMarker::levelManager);
  b.field("icon", &ObjectiveMarker::icon);
  b.field("distanceText", &ObjectiveMarker::distanceText);
  b.field("edgeMargin", &ObjectiveMarker::edgeMargin);
  b.field("topMargin", &ObjectiveMarker::topMargin);
  b.field("heightOffset", &ObjectiveMarker::heightOffset);
  b.state("target", &ObjectiveMarker::target);
  b.state("atEdge", &ObjectiveMarker::atEdge);
  b.state("distance", &ObjectiveMarker::distance);
}

Transform* ObjectiveMarker::CurrentTarget() const {
  const My_Level_Manager* manager = levelManager.get();
  if (!manager) return nullptr;
  const int index = manager->currentLevelIndex;
  if (index < 0 || index >= static_cast<int>(manager->My_Levels.size())) return nullptr;
  const GameObject* mission = manager->My_Levels[index].get();
  if (!mission || !mission->activeInHierarchy()) return nullptr;
  const auto* level = mission->GetComponent<MissionLevel>();
  if (!level) return nullptr;
  for (const auto& o : level->objectives) {
    if (!o || !o->activeInHierarchy()) continue;
    if (const auto* t = o->GetComponent<ObjectiveTarget>())
      if (GameObject* standing = t->FirstStanding()) return &standing->transform();
    if (o->GetComponent<Collider>()) return &o->transform();
  }
  return nullptr;
}

void ObjectiveMarker::LateUpdate() {
  target = CurrentTarget();
  RectTransform* box = icon.get();
  Camera* cam = Camera::main();
  // A frozen game (an end panel, the pause menu) shows no pointer over its panels.
  const bool shown = target && box && cam && Time::timeScale() > 0;
  if (box) box->gameObject().SetActive(shown);
  if (!shown) return;

  const Vec3 place = target->position() + Vec3(0, heightOffset, 0);
  if (GameObject* player = Engine::Current().FindWithTag("Player"))
    distance = Magnitude(place - Vec3(0, heightOffset, 0) - player->transform().position());

  // The place in this object's frame, where the icon's anchor (its bottom left corner) is 0.
  const UiSpace frame = SpaceOf(gameObject());
  Vec3 screen = cam->WorldToScreenPoint(place);
  const bool behind = screen.z <= 0;
  Vec2 p = frame.FromScreen(Vec2(screen)) - frame.rect.min;
  const Vec2 size = frame.rect.size;
  const Vec2 centre = size * 0.5f;
  // Behind the camera the projection comes out mirrored through the centre: turn it back and
  // push it out, so the icon goes to the edge on the side the player has to turn to.
  if (behind) {
    p = centre - (p - centre);
    Vec2 d = p - centre;
    if (glm::length(d) < 1e-3f) d = Vec2(0, -1);
    p = centre + d / glm::length(d) * (size.x + size.y);
  }
  const Vec2 lo(edgeMargin, edgeMargin), hi = size - Vec2(edgeMargin, topMargin);
  Vec2 held = p;
  if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) {
    // Slide along the line from the centre until the point lies inside the margin.
    const Vec2 d = p - centre;
    float t = 1;
    if (d.x != 0) t = std::min(t, (d.x > 0 ? hi.x - centre.x : lo.x - centre.x) / d.x);
    if (d.y != 0) t = std::min(t, (d.y > 0 ? hi.y - centre.y : lo.y - centre.y) / d.y);
    held = centre + d * std::max(0.0f, t);
  }
  atEdge = behind || held != p;
  box->anchorMin = box->anchorMax = Vec2(0, 0);
  box->anchoredPosition = held;

  if (Text* label = distanceText.get()) {
    std::string text = std::to_string(static_cast<int>(std::lround(distance))) + " m";
    if (atEdge) {
      const Vec2 d = held - centre;
      // The chevron of the edge the icon is held at.
      if (std::abs(d.x) * size.y >= std::abs(d.y) * size.x) text = d.x < 0 ? "< " + text : text + " >";
      else text = d.y < 0 ? "v " + text : "^ " + text;
    }
    label->text = text;
  }
}

}  // namespace cape
