/*
 * Each frame lays out the UI, then turns scripted clicks, mouse buttons and touches into presses,
 * moves and releases. All three sources share pointers_, keyed by pointer id: Press finds the
 * down, drag and click objects and stores them there, PointerMove sends drags to the stored
 * object, and PointerUp removes the entry and decides on the click. Hit tests run on the cached
 * draw list, which must be invalidated after each dispatch because handlers may change the scene.
 */
#include "platform/ui/EventSystem.h"

#include <stdexcept>

#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace cape {

namespace {
// Right after Input (-80), so every component sees this frame's UI events already delivered.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(-70, typeid(EventSystem), [] { return std::make_unique<EventSystem>(); });
  return true;
}();

template <class H> bool HasHandler(const GameObject& o) {
  for (auto& c : o.components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

template <class H> GameObject* FindUp(GameObject* o) {
  for (; o; o = o->parent())
    if (HasHandler<H>(*o)) return o;
  return nullptr;
}

// Calls `f` on every active, enabled handler of kind H on `o`. The list is taken first: a
// handler may add or remove components.
template <class H, class F> void Send(GameObject* o, F f) {
  if (!o) return;
  // References, checked again before each call: an earlier handler may have destroyed or disabled
  // a later one, which is then skipped.
  std::vector<Ref<Component>> list;
  for (auto& c : o->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) list.emplace_back(c.get());
  for (auto& r : list)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(*dynamic_cast<H*>(c));
}
}  // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

EventSystem& EventSystem::Current() {
  auto* es = Engine::Current().GetSystem<EventSystem>();
  if (!es) throw std::logic_error("the engine has no UI event system");
  return *es;
}

const std::vector<UiDrawItem>& EventSystem::drawList() {
  // While FrameBegin delivers, the list is reused until InvalidateLayout; at other times each call
  // rebuilds it, since changes made elsewhere are not reported here. The rebuild replaces the
  // contents of the list that earlier callers hold a reference to.
  if (!layoutValid_ || !delivering_) {
    drawList_ = Canvas::LayoutAll();
    layoutValid_ = true;
  }
  return drawList_;
}

EventSystem::Hit EventSystem::HitAt(Vec2 screen) {
  const auto& items = drawList();
  // Walked backwards, as the graphic drawn last lies on top.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->blocksRaycasts && it->graphic->raycastTarget && it->rect.Contains(screen))
      return Hit{&it->graphic->gameObject(), it->interactable};
  return {};
}

GameObject* EventSystem::Raycast(Vec2 screen) { return HitAt(screen).object; }

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 screen) {
  std::vector<GameObject*> out;
  const auto& items = drawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->blocksRaycasts && it->graphic->raycastTarget && it->rect.Contains(screen)) out.push_back(&it->graphic->gameObject());
  return out;
}

bool EventSystem::ReceivesEvents(const GameObject& o) { return o.activeInHierarchy() && CanvasGroup::Of(o).interactable; }

PointerEventData EventSystem::MakeData(int pointerId, const Pointer& p, Vec2 delta, GameObject* hit) const {
  PointerEventData e;
  e.pointerId = pointerId;
  e.button = p.button;
  e.position = p.position;
  e.delta = delta;
  e.pressPosition = p.pressPosition;
  e.pointerPress = p.press;
  e.hit = hit;
  return e;
}

void EventSystem::Press(int pointerId, Vec2 position, int button, GameObject* start, GameObject* hit, bool scripted) {
  // A second press with an id that is still down ends the first as canceled: its object gets the
  // up event but no click.
  if (pointers_.count(pointerId)) PointerUp(pointerId, position, true);  // a lost release
  Pointer p;
  p.button = button;
  p.scripted = scripted;
  p.position = p.pressPosition = position;
  GameObject* down = FindUp<IPointerDownHandler>(start);
  p.click = FindUp<IPointerClickHandler>(start);
  p.drag = FindUp<IDragHandler>(start);
  // If no object up the chain handles the down, the click object stands in, so the release still
  // has a receiver and PressedObject an answer.
  p.press = down ? down : p.click.get();
  // Stored before the handlers run, so one that asks IsPointerDown or PressedObject already finds
  // this press.
  pointers_[pointerId] = p;
  if (down) {
    const PointerEventData e = MakeData(pointerId, p, Vec2(0, 0), hit);
    Send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  }
  InvalidateLayout();
}

void EventSystem::PointerDown(int pointerId, Vec2 position, int button) {
  const Hit h = HitAt(position);
  // With a null start no handlers are found, yet the pointer is still recorded as down; its moves
  // and release then send nothing.
  Press(pointerId, position, button, h.receives ? h.object : nullptr, h.object, false);
}

void EventSystem::PointerDownOn(GameObject& target, int pointerId, Vec2 position) {
  Press(pointerId, position, 0, &target, &target, true);
}

void EventSystem::PointerMove(int pointerId, Vec2 position) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  const Vec2 delta = position - p.position;
  if (delta == Vec2(0, 0)) return;
  // Kept current even when nothing is dragged, so the delta at the release counts only from the
  // last move.
  p.position = position;
  GameObject* drag = p.drag.get();
  if (!drag) return;
  // Built before the handlers run: p points into pointers_, and a handler may end this very
  // pointer.
  const PointerEventData e = MakeData(pointerId, p, delta, nullptr);
  Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
  InvalidateLayout();
}

void EventSystem::PointerUp(int pointerId, Vec2 position, bool canceled) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  // A copy, because the erase below destroys the entry while its objects are still needed.
  Pointer p = it->second;
  pointers_.erase(it);  // released before the handlers run, so they see it up
  const Vec2 delta = position - p.position;
  p.position = position;
  // What is under the pointer at the release, taken once: the up handler may hide things,
  // but the click still belongs to the object the finger left.
  GameObject* clickNow = p.click.get();
  GameObject* hit = p.press.get();
  // A scripted pointer keeps the click object of its press, so a graphic drawn over the target
  // cannot take the click away.
  if (!p.scripted) {
    const Hit h = HitAt(position);
    hit = h.object;
    clickNow = h.receives ? FindUp<IPointerClickHandler>(h.object) : nullptr;
  }
  // A Ref instead of the raw pointer, because the up handlers may destroy the object before the
  // comparison below.
  const Ref<GameObject> clickRef(clickNow);
  const PointerEventData e = MakeData(pointerId, p, delta, hit);
  Send<IPointerUpHandler>(p.press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  InvalidateLayout();
  if (canceled || !p.click || clickRef.get() != p.click.get()) return;
  Send<IPointerClickHandler>(p.click.get(), [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  InvalidateLayout();
}

int EventSystem::QueueClick(GameObject& target) {
  clicksToPress_.emplace_back(&target);
  // Ids count down. With the next id at -100, the first queued click has list size 1 and gets
  // -100, the second gets -101.
  return nextScriptedPointer_ - static_cast<int>(clicksToPress_.size()) + 1;
}

bool EventSystem::IsPointerDown(int pointerId) const { return pointers_.count(pointerId) > 0; }

GameObject* EventSystem::PressedObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.press.get();
}

void EventSystem::FrameBegin() {
  layoutValid_ = false;
  // A guard object, so the flag is cleared even if a handler throws; left set, it would let later
  // callers outside the frame read an old list.
  struct Delivering {
    bool& flag;
    explicit Delivering(bool& f) : flag(f) { flag = true; }
    ~Delivering() { flag = false; }
  } scope(delivering_);
  // Called for its side effect too: the layout refreshes the screenRect_ values, which are needed
  // even in a frame without pointer input.
  drawList();
  DeliverPointers();
}

void EventSystem::DeliverPointers() {
  // Scripted clicks: last frame's presses release first, then this frame's press.
  for (int id : clicksToRelease_) {
    // The press may have been ended in the meantime, so a missing entry is simply passed over.
    auto it = pointers_.find(id);
    if (it != pointers_.end()) PointerUp(id, it->second.position);
  }
  clicksToRelease_.clear();
  // Taken out before the loop, so a QueueClick from a press handler goes into the emptied list and
  // waits for the next frame.
  std::vector<Ref<GameObject>> presses = std::move(clicksToPress_);
  clicksToPress_.clear();
  for (auto& r : presses) {
    // Counted down even for an entry that is skipped below, so the ids of the entries after it do
    // not shift.
    const int id = nextScriptedPointer_--;
    GameObject* target = r.get();
    // Asked at delivery, as the target may have been destroyed or hidden since it was queued.
    if (!target || !ReceivesEvents(*target)) continue;
    Vec2 at(0, 0);
    if (auto* rt = target->GetComponent<RectTransform>()) at = rt->GetScreenRect().center();
    PointerDownOn(*target, id, at);
    clicksToRelease_.push_back(id);
  }

  // Turns off the devices only; the scripted clicks above have been delivered by now.
  if (!readInput) return;
  auto* input = Engine::Current().GetSystem<Input>();
  if (!input) return;
  const Vec2 mouse = Input::mousePosition();
  for (int b = 0; b < Input::kMouseButtons; ++b) {
    const int id = kMousePointer - b;
    // A captured pointer steers the view; its presses are the game's, not the UI's (a press
    // made before the capture still ends).
    if (input->pointerCaptured() && !IsPointerDown(id)) continue;
    if (Input::GetMouseButtonDown(b)) PointerDown(id, mouse, b);
    else if (Input::GetMouseButton(b)) PointerMove(id, mouse);
    // Tested apart from the down, so a press and release reported in the same frame both arrive,
    // the press first.
    if (Input::GetMouseButtonUp(b)) PointerUp(id, mouse);
  }
  // A copy: handlers cannot change the touch list, but keep the loop independent of it.
  const std::vector<Touch> touches = Input::touches();
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began: PointerDown(t.fingerId, t.position, 0); break;
      case TouchPhase::Moved: PointerMove(t.fingerId, t.position); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: PointerUp(t.fingerId, t.position, false); break;
      case TouchPhase::Canceled: PointerUp(t.fingerId, t.position, true); break;
    }
  }
}

}  // namespace cape
