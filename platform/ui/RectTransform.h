#pragma once
// The layout of a UI object: a rectangle placed inside its parent's rectangle by anchors, a
// pivot, a size delta and an anchored position. It sits beside the object's Transform, of which
// the UI uses only the local scale (x, y: a scale about the pivot).
//
// Units are those of the canvas (the reference resolution, 960 x 540 by default); a Canvas at
// the root maps them to screen pixels. For a parent rectangle P:
//   anchor box  = from P.min + anchorMin × P.size to P.min + anchorMax × P.size
//   size        = anchor box size + sizeDelta
//   pivot point = anchor box min + anchor box size × pivot + anchoredPosition
//   rectangle   = size, placed so that the pivot point sits at `pivot` inside it.
// An object without a RectTransform passes its parent's rectangle through to its children.
#include "platform/core/GameObject.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

// An axis-aligned rectangle: min corner and size (x right, y up).
struct Rect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // Edges included.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  bool operator==(const Rect&) const = default;
};

// A coordinate frame of the layout: a point p of the frame is at offset + p × scale on the
// screen (pixels); `rect` is the frame's own rectangle in its units.
struct UiSpace {
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  Rect rect;
  Vec2 ToScreen(Vec2 p) const { return offset + p * scale; }
  Vec2 FromScreen(Vec2 s) const { return (s - offset) / scale; }
  Rect ScreenRect() const;
};

class RectTransform : public Component {
  CAPE_COMPONENT(RectTransform)
public:
  Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rectangle
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};           // fraction of this rectangle
  Vec2 sizeDelta{100, 100};         // canvas units added to the anchor box size
  Vec2 anchoredPosition{0, 0};      // canvas units from the anchor reference to the pivot

  // This object's frame inside the frame of its parent.
  UiSpace ChildSpaceOf(const UiSpace& parent) const;
  // The rectangle in this object's own units, relative to the pivot (min = -size × pivot).
  Rect rect() const;
  // This object's frame from the current fields of the whole parent chain (walks up).
  UiSpace GetSpace() const;
  // The rectangle on the screen in pixels, from the current fields (walks up).
  Rect GetScreenRect() const;
  // The rectangle on the screen as of the last layout pass of its canvas (Canvas::Layout):
  // what hit testing and drawing used this frame.
  const Rect& screenRect() const { return screenRect_; }
  void SetSizeWithCurrentAnchors(Vec2 size);

private:
  friend class Canvas;
  Rect screenRect_;
};

// The first component of `o` whose registered type is exactly T (subclasses that register
// themselves do not count). A pointer comparison per component: the layout pass uses it in
// place of GetComponent's casts.
template <class T> T* ExactComponent(const GameObject& o) {
  const TypeInfo* want = &T::StaticType();
  for (auto& c : o.components())
    if (&c->type() == want) return static_cast<T*>(c.get());
  return nullptr;
}

// The frame that the children of `o` are laid out in: a root Canvas's screen frame, the frame
// of o's RectTransform, or (for a plain object) its parent's. Outside any canvas the screen
// at a scale of 1.
UiSpace SpaceOf(const GameObject& o);

}  // namespace cape
