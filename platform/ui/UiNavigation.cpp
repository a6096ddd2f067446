#include "platform/ui/UiNavigation.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEvents.h"

namespace cape {

namespace {
// After the UI events (-70), before the ad networks (-60) and every component.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(-69, typeid(UiNavigation), [] { return std::make_unique<UiNavigation>(); });
  return true;
}();

bool AnyKeyDown(std::initializer_list<const char*> keys) {
  return std::any_of(keys.begin(), keys.end(), [](const char* k) { return Input::GetKeyDown(k); });
}

// A key press of a button: as a click would, then the layout is taken again (the press may
// show or hide things).
void PressNow(Button& b) {
  b.Press();
  if (auto* events = Engine::Current().GetSystem<EventSystem>()) events->InvalidateLayout();
}

// A control of play acts on the pointer itself (the look area, a stick): what covers the middle
// of the screen then is the HUD of touch play, not a panel. A button there is a panel's.
bool IsPlayControl(const GameObject& o) {
  for (const auto& c : o.components()) {
    Component* k = c.get();
    if (dynamic_cast<Button*>(k)) continue;
    if (dynamic_cast<IPointerDownHandler*>(k) || dynamic_cast<IPointerUpHandler*>(k) || dynamic_cast<IDragHandler*>(k) ||
        dynamic_cast<IPointerClickHandler*>(k))
      return true;
  }
  return false;
}

void Collect(GameObject& o, std::vector<Button*>& out) {
  if (!o.activeInHierarchy()) return;
  if (Button* b = o.GetComponent<Button>(); b && b->enabled() && b->IsInteractable() && EventSystem::ReceivesEvents(o))
    out.push_back(b);
  for (const auto& child : o.children()) Collect(*child, out);
}
}  // namespace

UiNavigation::UiNavigation() = default;
UiNavigation::~UiNavigation() = default;

UiNavigation* UiNavigation::Current() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetSystem<UiNavigation>() : nullptr;
}

GameObject* UiNavigation::OpenPanel() {
  auto* events = Engine::Current().GetSystem<EventSystem>();
  if (!events) return nullptr;
  const Vec2 middle(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f);
  GameObject* hit = events->Raycast(middle);
  if (!hit || IsPlayControl(*hit)) return nullptr;
  // Up to the branch directly under the root canvas.
  GameObject* panel = hit;
  while (panel->parent() && !(panel->parent()->GetComponent<Canvas>() && panel->parent()->GetComponent<Canvas>()->isRootCanvas()))
    panel = panel->parent();
  return panel;
}

bool UiNavigation::PanelOpen() {
  UiNavigation* nav = Current();
  return nav && nav->OpenPanel() != nullptr;
}

std::vector<Button*> UiNavigation::ButtonsOf(GameObject& panel) {
  std::vector<Button*> out;
  Collect(panel, out);
  return out;
}

Button* UiNavigation::focused() const { return focus_.get(); }

void UiNavigation::Focus(Button* b) {
  if (Button* old = focused(); old && old != b) old->SetFocused(false);
  focus_ = b;
  if (b) b->SetFocused(true);
}

void UiNavigation::FrameBegin() {
  cancelConsumed_ = false;
  GameObject* panel = OpenPanel();
  if (!panel) {
    panel_ = nullptr;
    Focus(nullptr);
    return;
  }
  std::vector<Button*> buttons = ButtonsOf(*panel);
  // A backdrop with no buttons of its own (the cinematic bars) lends its canvas's: the skip.
  if (buttons.empty() && panel->parent()) buttons = ButtonsOf(*panel->parent());
  const bool samePanel = panel == panel_.get();
  panel_ = panel;
  Button* current = focused();
  if (!samePanel || std::find(buttons.begin(), buttons.end(), current) == buttons.end()) {
    // A new panel (or the focused button went): its default button, else its first.
    current = nullptr;
    for (Button* b : buttons)
      if (b->isDefault) current = b;
    if (!current && !buttons.empty()) current = buttons.front();
    Focus(current);
  }
  if (buttons.empty()) return;

  const bool shift = Input::GetKey("LeftShift") || Input::GetKey("RightShift");
  const bool next = (Input::GetKeyDown("Tab") && !shift) ||
                    AnyKeyDown({"RightArrow", "DownArrow", "JoystickButton12", "JoystickButton14"});
  const bool previous = (Input::GetKeyDown("Tab") && shift) ||
                        AnyKeyDown({"LeftArrow", "UpArrow", "JoystickButton11", "JoystickButton13"});
  if (next != previous) {
    const auto at = std::find(buttons.begin(), buttons.end(), current) - buttons.begin();
    const auto n = static_cast<std::ptrdiff_t>(buttons.size());
    Focus(buttons[static_cast<std::size_t>((at + (next ? 1 : n - 1)) % n)]);
    current = focused();
  }
  if (AnyKeyDown({"Escape", "Backspace", "JoystickButton1"})) {
    for (Button* b : buttons)
      if (b->isCancel) {
        cancelConsumed_ = true;
        PressNow(*b);
        return;
      }
  }
  if (current && AnyKeyDown({"Return", "KeypadEnter", "JoystickButton0"})) {
    PressNow(*current);
  }
}

}  // namespace cape
