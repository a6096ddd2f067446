/*
 * Lays out rows of key slots for the input actions and lets the player change them one at a time.
 * A slot click calls BeginRebind, which records the awaited action and slot; Update then polls the
 * input and hands the first key it sees to Finish, which rebinds, saves and reports. The wait
 * lives in waitAction_, where an empty string means no wait. Labels are not tied to the bindings,
 * so a step that changes a binding, the wait or message_ while the page is shown ends with
 * Refresh.
 */
#include "ui/ControlsScreen.h"

#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shell/GameSettings.h"
#include "ui/MenuBuilder.h"

namespace cape {

CAPE_REGISTER(ControlsScreen) {
  b.stateFn("message", [](const ControlsScreen& c) { return c.message(); });
  b.op("BeginRebind", &ControlsScreen::BeginRebind);
  b.op("ResetToDefaults", &ControlsScreen::ResetToDefaults);
}

namespace {
// An action with more keys than this gets no button for the extra ones.
constexpr int kShownSlots = 3;
// Loads the stored settings first and replaces just the bindings, so the other settings are
// written back as they were loaded.
void SaveBindings() {
  GameSettings s = GameSettings::Load();
  s.bindings = GameSettings::CurrentBindings();
  s.Save();
}
}  // namespace

void ControlsScreen::OnEnable() {
  if (!built_) Build();
  waitAction_.clear();
  message_.clear();
  Refresh();
}

void ControlsScreen::OnDisable() { waitAction_.clear(); }

void ControlsScreen::Build() {
  built_ = true;
  const std::vector<BindingAction>& actions = Input::Current().bindings().actions();
  // Two columns of rows: an action's name, then up to three key slots.
  const std::size_t half = (actions.size() + 1) / 2;
  constexpr float kRowHeight = 32, kTop = 200, kColumnWidth = 460, kSlotWidth = 100;
  // With 7 actions half is 4: rows 0 to 3 go left and 4 to 6 go right. Row 5 is the second on the
  // right, at y = 200 - 32 = 168.
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const BindingAction& a = actions[i];
    const int column = i < half ? 0 : 1;
    const float y = kTop - kRowHeight * static_cast<float>(column == 0 ? i : i - half);
    const float x = column == 0 ? -kColumnWidth / 2 - 8 : kColumnWidth / 2 + 8;
    GameObject* line = MenuBuilder::Box(gameObject(), a.action, {0.5f, 0.5f}, {x, y}, {kColumnWidth, kRowHeight - 4});
    MenuBuilder::Label(*line, "Name", a.label, {0, 0.5f}, {0, 0}, {150, kRowHeight - 4}, 14);
    const int slots = std::min(kShownSlots, static_cast<int>(a.keys.size()));
    for (int s = 0; s < slots; ++s) {
      const std::string action = a.action;
      // Slots are placed from the right edge: with three of them the offsets are -204, -102 and 0,
      // so the last one sits flush right. The handler holds its own copy of the action's name
      // because it runs long after this loop.
      Button* b = MenuBuilder::MakeButton(*line, "Slot" + std::to_string(s), "", {1, 0.5f},
                                          {-(kSlotWidth + 2) * static_cast<float>(slots - 1 - s), 0}, {kSlotWidth, kRowHeight - 6},
                                          [this, action, s] { BeginRebind(action, s); }, 14);
      b->interactable = !a.fixed;
      slots_.push_back({a.action, s, b});
    }
  }
  MenuBuilder::MakeButton(gameObject(), "Reset", "Reset to defaults", {0.5f, 0.5f}, {-340, -236}, {180, 36},
                          [this] { ResetToDefaults(); });
  messageText_ = MenuBuilder::Label(gameObject(), "Message", "", {0.5f, 0.5f}, {80, -236}, {560, 36}, 16, Text::MiddleLeft);
}

void ControlsScreen::Refresh() {
  const InputBindings& bindings = Input::Current().bindings();
  for (const Slot& s : slots_) {
    const BindingAction* a = bindings.Find(s.action);
    // -1 stands for no key, when the action is not found or has fewer keys than this slot; 0 is a
    // valid key index, hence the >= 0 test below.
    const int key = a && s.slot < static_cast<int>(a->keys.size()) ? a->keys[s.slot] : -1;
    const bool asked = waitAction_ == s.action && waitSlot_ == s.slot;
    if (Text* t = MenuBuilder::ButtonLabel(*s.button)) t->text = asked ? "..." : key >= 0 ? KeyDisplayName(key) : "-";
  }
  if (messageText_) messageText_->text = message_;
}

void ControlsScreen::BeginRebind(std::string action, int slot) {
  const BindingAction* a = Input::Current().bindings().Find(action);
  // The operation can also be called by name with any action, so the fixed flag is checked here as
  // well as on the button.
  if (!a || a->fixed) return;
  waitAction_ = action;
  waitSlot_ = slot;
  waitFrames_ = 0;
  message_ = "Press a key or button for " + a->label + " (Escape cancels)";
  Refresh();
}

void ControlsScreen::ResetToDefaults() {
  Input::Current().bindings().ResetToDefaults();
  SaveBindings();
  waitAction_.clear();
  message_ = "Every control is back to its default";
  Refresh();
}

void ControlsScreen::Update() {
  if (!waiting()) return;
  // The press that clicked the slot is over before the wait begins; any later one counts.
  if (waitFrames_++ == 0) return;
  const int key = Input::Current().firstKeyDown();
  if (key >= 0) Finish(key);
}

// Finish ends the wait at once, so waiting() is already false later in that frame; the frame stamp
// keeps this true until the frame count moves on.
bool ControlsScreen::busy() const { return waiting() || tookKeyFrame_ == Engine::Current().time().frameCount; }

void ControlsScreen::Finish(int key) {
  tookKeyFrame_ = Engine::Current().time().frameCount;
  InputBindings& bindings = Input::Current().bindings();
  // Copied before the wait is cleared, because the name is still needed for the rebind and the
  // message.
  const std::string action = waitAction_;
  waitAction_.clear();
  // Escape cancels for other actions, but for "Pause" it goes on to Rebind like an ordinary key.
  if (key == KeyIndex("Escape") && action != "Pause") {
    message_ = "Unchanged";
  } else {
    // An empty result means the key was bound; otherwise the text is the reason shown to the
    // player, and nothing is saved.
    const std::string why = bindings.Rebind(action, waitSlot_, key);
    if (why.empty()) {
      SaveBindings();
      const BindingAction* a = bindings.Find(action);
      message_ = (a ? a->label : action) + ": " + KeyDisplayName(key);
    } else {
      message_ = "Not changed: " + why;
    }
  }
  Refresh();
}

}  // namespace cape
