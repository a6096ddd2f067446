#pragma once
// A label that names the player's keys. On a desktop played with the keyboard and mouse it
// shows `text` with each "{Action}" replaced by the first keyboard or mouse key of that binding
// ("Pause ({Pause})" reads "Pause (Esc)", and follows a rebinding); otherwise, on a touch screen
// or with touch controls, it shows `touchText`. `label` is the Text it writes (the Text on its
// own object when empty).
#include <string>

#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace cape {

class KeyHint : public Component {
  CAPE_COMPONENT(KeyHint)
public:
  std::string text;       // with "{Action}" places for keys
  std::string touchText;  // without keys
  Ref<Text> label;

  // `text` with its places filled from the current bindings.
  static std::string Fill(const std::string& text);
  // Whether keys are shown now: the keyboard mode of the scene's control object, or a desktop
  // window when the scene has none.
  static bool KeysShown();

  void Update() override;

private:
  // What the label was last filled for: the text changes only with these.
  bool keysShown_ = false;
  int bindingsGeneration_ = -1;
  Ref<Text> filled_;
};

}  // namespace cape
