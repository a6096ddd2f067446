/*
 * Computes the screen rectangles of a UI tree in a depth-first walk that carries two values down:
 * the parent's UiSpace and the folded canvas group effect. LayoutAll takes the sorted root
 * canvases and lets each append its graphics to one list, which so ends up in draw order. OnEnable
 * and OnDisable maintain the list in the EventSystem from which RootCanvases picks.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace cape {

CAPE_REGISTER(Canvas) {
  b.field("uiScaleMode", &Canvas::uiScaleMode);
  b.field("referenceResolution", &Canvas::referenceResolution);
  b.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  b.field("scaleFactor", &Canvas::scaleFactor);
  b.field("sortingOrder", &Canvas::sortingOrder);
  b.stateFn("computedScaleFactor", [](const Canvas& c) { return c.ComputedScaleFactor(); });
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* p = gameObject().parent(); p; p = p->parent())
    if (ExactComponent<Canvas>(*p)) return false;
  return true;
}

float Canvas::ComputedScaleFactor() const {
  if (uiScaleMode == ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A reference side of zero or less falls back to the screen's own, which makes that ratio 1 and
  // its logarithm 0.
  const float rw = referenceResolution.x > 0 ? referenceResolution.x : w;
  const float rh = referenceResolution.y > 0 ? referenceResolution.y : h;
  const float m = Clamp01(matchWidthOrHeight);
  // With the 960 by 540 reference, a 1920 by 540 screen has logs 1 and 0: m = 0 gives scale 2, m =
  // 1 gives 1, and m = 0.5 gives 2^0.5, about 1.41.
  return std::exp2(LerpUnclamped(std::log2(w / rw), std::log2(h / rh), m));
}

UiSpace Canvas::RootSpace() const {
  const float s = ComputedScaleFactor();
  UiSpace space;
  space.scale = Vec2(s, s);
  space.rect = Rect{Vec2(0, 0), Vec2(Screen::width(), Screen::height()) / s};
  return space;
}

namespace {
// Whether a component is a Graphic, decided once per registered type (a cast per component
// and frame would cost more than the whole layout).
Graphic* AsGraphic(Component& c) {
  // One list for all canvases, keyed by the type's address. The static_cast below relies on an
  // earlier dynamic_cast having succeeded for the same type.
  static std::vector<std::pair<const TypeInfo*, bool>> known;
  const TypeInfo* t = &c.type();
  for (auto& [type, isGraphic] : known)
    if (type == t) return isGraphic ? static_cast<Graphic*>(&c) : nullptr;
  Graphic* g = dynamic_cast<Graphic*>(&c);
  known.emplace_back(t, g != nullptr);
  return g;
}
}  // namespace

void Canvas::LayoutNode(GameObject& o, const UiSpace& space, const CanvasGroup::Effect& effect, std::vector<UiDrawItem>* out) {
  if (out) {
    // The object's own graphics are appended before its children are visited, so children draw
    // over their parent.
    const Rect r = space.ScreenRect();
    for (auto& c : o.components())
      if (Graphic* g = AsGraphic(*c); g && g->isActiveAndEnabled())
        out->push_back(UiDrawItem{g, r, effect.alpha, effect.interactable, effect.blocksRaycasts});
  }
  for (auto& child : o.children()) {
    // This skips the whole subtree, whose screenRect_ values stay as the last layout left them.
    if (!child->activeInHierarchy()) continue;
    const CanvasGroup::Effect e = CanvasGroup::Apply(*child, effect);
    if (auto* rt = ExactComponent<RectTransform>(*child)) {
      const UiSpace cs = rt->ChildSpaceOf(space);
      rt->screenRect_ = cs.ScreenRect();
      LayoutNode(*child, cs, e, out);
    } else {
      // Without a RectTransform the child hands its parent's space on unchanged, but its canvas
      // groups still count.
      LayoutNode(*child, space, e, out);
    }
  }
}

void Canvas::Layout(std::vector<UiDrawItem>* out) {
  GameObject& o = gameObject();
  // Layout may also start at a nested canvas, so the space and the group effect from above are
  // looked up here instead of coming down the walk.
  const UiSpace space = isRootCanvas() ? RootSpace() : SpaceOf(o);
  if (auto* rt = ExactComponent<RectTransform>(o)) rt->screenRect_ = space.ScreenRect();
  LayoutNode(o, space, CanvasGroup::Of(o), out);
}

// Enabled canvases are known to the engine's event system, so finding them costs nothing per
// object of the scene.
void Canvas::OnEnable() {
  if (auto* es = Engine::Current().GetSystem<EventSystem>()) es->canvases_.emplace_back(this);
}

void Canvas::OnDisable() {
  if (auto* es = Engine::Current().GetSystem<EventSystem>())
    std::erase_if(es->canvases_, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> list;
  if (auto* es = Engine::Current().GetSystem<EventSystem>())
    for (auto& r : es->canvases_)
      if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) list.push_back(c);
  std::stable_sort(list.begin(), list.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return list;
}

std::vector<UiDrawItem> Canvas::LayoutAll() {
  std::vector<UiDrawItem> items;
  for (Canvas* c : RootCanvases()) c->Layout(&items);
  return items;
}

}  // namespace cape
