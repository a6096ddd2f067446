#pragma once
// The UI event system: an engine system (one per engine, no scene object needed) that turns
// pointers into UI events. Each FrameBegin, after Input, it reads the mouse buttons (pointer
// ids -1 left, -2 right, -3 middle; none while the pointer is captured) and the touch list (pointer id = finger id), so the
// runner's events and a window's real devices reach the UI the same way.
//
// Hit testing: the graphics of the active root canvases in draw order (platform/ui/Canvas.h);
// the topmost graphic under the pointer with raycastTarget on, not under a canvas group that
// lets the pointer through, is hit. If a canvas group above it is not interactable the hit
// still stops the pointer, but nothing receives events.
//
// Dispatch: from the hit object up through its parents, the first object with an active and
// enabled handler of the kind receives the event (all such handlers on it, in component order).
//   press:   IPointerDownHandler; the objects for dragging and clicking are found now.
//   move:    IDragHandler of the object found at the press, while pressed.
//   release: IPointerUpHandler of the object that received the down (wherever the pointer is
//            now); then IPointerClickHandler if the click object found under the pointer now
//            is the one found at the press (a canceled touch never clicks).
#include <map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"

namespace cape {

class EventSystem : public EngineSystem {
public:
  static constexpr int kMousePointer = -1;
  static constexpr int kFirstScriptedPointer = -100;

  EventSystem();
  ~EventSystem() override;
  static EventSystem& Current();

  // The object whose graphic is hit at a screen point (nullptr over nothing), and all the
  // objects with a graphic under it, topmost first.
  GameObject* Raycast(Vec2 screen);
  std::vector<GameObject*> RaycastAll(Vec2 screen);

  // Pointer actions as a device gives them (FrameBegin feeds them from Input).
  void PointerDown(int pointerId, Vec2 position, int button = 0);
  void PointerMove(int pointerId, Vec2 position);
  void PointerUp(int pointerId, Vec2 position, bool canceled = false);
  // A press that lands on `target` itself, whatever is drawn over it (scripted clicks).
  void PointerDownOn(GameObject& target, int pointerId, Vec2 position);
  // A scripted click on `target` at its centre: the down at the next FrameBegin, the up and
  // the click at the one after. Returns the pointer id it will use.
  int QueueClick(GameObject& target);
  // Whether events reach `o`: active, and every canvas group above it interactable.
  static bool ReceivesEvents(const GameObject& o);

  bool IsPointerDown(int pointerId) const;
  // The object that received the down of a pressed pointer (nullptr otherwise).
  GameObject* PressedObject(int pointerId) const;

  // The layout and draw list as of now. FrameBegin lays out every frame (so the rectangles are
  // current for the frame) and again after every dispatch (handlers may move, show or hide
  // things); a call from anywhere else lays out afresh.
  const std::vector<UiDrawItem>& drawList();
  void InvalidateLayout() { layoutValid_ = false; }

  // Read mouse and touches from Input each frame (on by default; off to drive it by calls).
  bool readInput = true;

  void FrameBegin() override;

private:
  friend class Canvas;
  struct Pointer {
    int button = 0;
    bool scripted = false;  // clicks without a hit test at the release
    Vec2 position{0, 0}, pressPosition{0, 0};
    Ref<GameObject> press, drag, click;
  };
  struct Hit {
    GameObject* object = nullptr;
    bool receives = false;
  };
  void DeliverPointers();
  Hit HitAt(Vec2 screen);
  void Press(int pointerId, Vec2 position, int button, GameObject* start, GameObject* hit, bool scripted);
  PointerEventData MakeData(int pointerId, const Pointer& p, Vec2 delta, GameObject* hit) const;

  std::map<int, Pointer> pointers_;
  std::vector<Ref<GameObject>> clicksToPress_;
  std::vector<int> clicksToRelease_;
  int nextScriptedPointer_ = kFirstScriptedPointer;
  std::vector<UiDrawItem> drawList_;
  bool layoutValid_ = false;
  bool delivering_ = false;  // inside FrameBegin
  std::vector<Ref<Canvas>> canvases_;  // enabled canvases in the order they were enabled
};

}  // namespace cape
