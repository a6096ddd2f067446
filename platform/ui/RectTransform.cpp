/*
 * Computes layout frames by walking up the parent chain. GetSpace asks SpaceOf for the parent's
 * frame, and SpaceOf returns to GetSpace at an ancestor with a RectTransform, until a root canvas
 * or the screen ends the walk. These frames follow the current fields, while the reflected
 * screenRect reads the stored rectangle.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

namespace cape {

CAPE_REGISTER(RectTransform) {
  b.field("anchorMin", &RectTransform::anchorMin);
  b.field("anchorMax", &RectTransform::anchorMax);
  b.field("pivot", &RectTransform::pivot);
  b.field("sizeDelta", &RectTransform::sizeDelta);
  b.field("anchoredPosition", &RectTransform::anchoredPosition);
  // x, y, width, height in screen pixels, as of the last layout pass.
  b.stateFn("screenRect", [](const RectTransform& r) {
    return Vec4(r.screenRect_.min.x, r.screenRect_.min.y, r.screenRect_.size.x, r.screenRect_.size.y);
  });
}

Rect UiSpace::ScreenRect() const {
  // A negative scale swaps the corners, so they are sorted again to keep the size non-negative.
  const Vec2 a = ToScreen(rect.min), b = ToScreen(rect.max());
  return Rect{glm::min(a, b), glm::abs(b - a)};
}

UiSpace RectTransform::ChildSpaceOf(const UiSpace& parent) const {
  const Rect& p = parent.rect;
  const Vec2 boxMin = p.min + anchorMin * p.size;
  const Vec2 box = (p.min + anchorMax * p.size) - boxMin;
  const Vec2 size = box + sizeDelta;
  // With a 960 x 540 parent centred on its origin, default anchors and anchoredPosition (10, 0),
  // the pivot lands at (10, 0) and the default size gives a rectangle from (-50, -50) to (50, 50).
  const Vec2 pivotPoint = boxMin + box * pivot + anchoredPosition;
  const Vec3 s = transform().localScale();
  UiSpace out;
  out.offset = parent.ToScreen(pivotPoint);
  out.scale = parent.scale * Vec2(s.x, s.y);
  out.rect = Rect{-size * pivot, size};
  return out;
}

Rect RectTransform::rect() const { return GetSpace().rect; }

UiSpace RectTransform::GetSpace() const {
  const GameObject& o = gameObject();
  if (auto* c = ExactComponent<Canvas>(o); c && c->isRootCanvas()) return c->RootSpace();
  UiSpace parent;
  if (o.parent()) parent = SpaceOf(*o.parent());
  else parent.rect = Rect{Vec2(0, 0), Vec2(Screen::width(), Screen::height())};
  return ChildSpaceOf(parent);
}

Rect RectTransform::GetScreenRect() const { return GetSpace().ScreenRect(); }

void RectTransform::SetSizeWithCurrentAnchors(Vec2 size) {
  const GameObject* p = gameObject().parent();
  const Vec2 parentSize = p ? SpaceOf(*p).rect.size : Vec2(Screen::width(), Screen::height());
  // Solves ChildSpaceOf's size for sizeDelta: anchors 0 to 1 in a 960 wide parent and a wanted
  // width of 900 give -60.
  sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

UiSpace SpaceOf(const GameObject& o) {
  if (auto* c = ExactComponent<Canvas>(o); c && c->isRootCanvas()) return c->RootSpace();
  if (auto* r = ExactComponent<RectTransform>(o)) return r->GetSpace();
  if (o.parent()) return SpaceOf(*o.parent());
  UiSpace screen;
  screen.rect = Rect{Vec2(0, 0), Vec2(Screen::width(), Screen::height())};
  return screen;
}

}  // namespace cape
