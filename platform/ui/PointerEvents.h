#pragma once
// Pointer events of the UI. A component receives them by implementing these interfaces; the
// event system delivers each to the components of one object (see platform/ui/EventSystem.h).
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace cape {

class GameObject;

struct PointerEventData {
  // -1 the left mouse button (-2 right, -3 middle); a touch's finger id; scripted clicks use
  // ids from -100 down.
  int pointerId = -1;
  int button = 0;             // 0 left, 1 right, 2 middle (touches: 0)
  Vec2 position{0, 0};        // screen pixels, origin bottom left
  Vec2 delta{0, 0};           // movement since this pointer's previous event
  Vec2 pressPosition{0, 0};   // where the press began
  Ref<GameObject> pointerPress;  // the object that received the down
  Ref<GameObject> hit;           // the object whose graphic is under the pointer now
};

class IPointerDownHandler {
public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

// Every movement of a pressed pointer, sent to the object found for dragging at the press.
class IDragHandler {
public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};

// A press and a release on the same object.
class IPointerClickHandler {
public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

}  // namespace cape
