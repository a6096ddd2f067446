/*
 * Keeps a text label matched to the way the player controls the game: wording with key names
 * filled in, or the touch wording. Update rebuilds it only when the label, the mode or the
 * bindings' generation differs from the last fill.
 */
#include "ui/KeyHint.h"

#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"

namespace cape {

CAPE_REGISTER(KeyHint) {
  b.field("text", &KeyHint::text);
  b.field("touchText", &KeyHint::touchText);
  b.field("label", &KeyHint::label);
}

namespace {
// The key as a short label: the bindings' display name, with the longest ones shortened.
std::string ShortName(int key) {
  const std::string name = KeyDisplayName(key);
  if (name == "Escape") return "Esc";
  if (name == "Return") return "Enter";
  return name;
}
}  // namespace

// Copies the text, replacing each action name in braces by a key: "Press {Map}" becomes "Press M"
// when M is its first usable key. An unknown action or one without such a key gives "-", and an
// unclosed brace is copied unchanged.
std::string KeyHint::Fill(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string::npos ? open : text.find('}', open);
    if (close == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    const std::string action = text.substr(open + 1, close - open - 1);
    std::string key = "-";
    if (const BindingAction* a = Input::Current().bindings().Find(action)) {
      for (int k : a->keys)
        if (k >= 0 && KeyName(k).rfind("JoystickButton", 0) != 0) {
          key = ShortName(k);
          break;
        }
    }
    out += key;
    at = close + 1;
  }
  return out;
}

bool KeyHint::KeysShown() {
  if (const GameControl* control = GameControl::Instance()) return control->controlMode == GameControl::Keyboard;
  return Input::Current().desktop();
}

void KeyHint::Update() {
  Text* t = label ? label.get() : GetComponent<Text>();
  if (!t) return;
  const bool keys = KeysShown();
  const int generation = Input::Current().bindings().generation();
  if (t == filled_.get() && keys == keysShown_ && generation == bindingsGeneration_) return;
  filled_ = t;
  keysShown_ = keys;
  bindingsGeneration_ = generation;
  const std::string wanted = keys ? Fill(text) : touchText;
  if (t->text != wanted) t->text = wanted;
}

}  // namespace cape
