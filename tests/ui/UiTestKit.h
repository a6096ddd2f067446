#pragma once
// Small builders for UI tests: a canvas, rectangles placed by anchors, and a probe that
// records the pointer events it receives.
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

struct Placement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};
};

inline GameObject* MakeCanvas(SceneTestContext& world, const std::string& name = "Canvas", float match = 0) {
  GameObject* o = world.Spawn(name);
  o->AddComponent<RectTransform>();
  o->AddComponent<Canvas>()->matchWidthOrHeight = match;
  return o;
}

// A UI object under `parent`; with `image` it has an Image and so catches the pointer.
inline GameObject* MakeRect(SceneTestContext& world, GameObject* parent, const std::string& name, const Placement& p,
                            bool image = true) {
  GameObject* o = world.Spawn(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = p.anchorMin;
  rt->anchorMax = p.anchorMax;
  rt->pivot = p.pivot;
  rt->sizeDelta = p.sizeDelta;
  rt->anchoredPosition = p.anchoredPosition;
  if (image) o->AddComponent<Image>();
  return o;
}

// A square of `size` units centred at (x, y) canvas units from the bottom left.
inline GameObject* MakeBox(SceneTestContext& world, GameObject* parent, const std::string& name, float x, float y,
                           float size = 100) {
  return MakeRect(world, parent, name, Placement{{0, 0}, {0, 0}, {0.5f, 0.5f}, {size, size}, {x, y}});
}

// Records "<label>.<event>#<pointerId>" for every pointer event it receives.
class UiEventProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IDragHandler,
                     public IPointerClickHandler {
  CAPE_COMPONENT(UiEventProbe)
public:
  std::string label = "probe";
  std::vector<std::string>* log = nullptr;
  std::vector<PointerEventData> events;
  void OnPointerDown(const PointerEventData& e) override { Record("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Record("up", e); }
  void OnDrag(const PointerEventData& e) override { Record("drag", e); }
  void OnPointerClick(const PointerEventData& e) override { Record("click", e); }

private:
  void Record(const char* what, const PointerEventData& e) {
    events.push_back(e);
    if (log) log->push_back(label + "." + what + "#" + std::to_string(e.pointerId));
  }
};

}  // namespace cape::test
