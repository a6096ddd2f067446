#pragma once
// The controls page: every binding of project.json with its keys, mouse buttons and gamepad
// buttons. Clicking a key slot waits for the next key, mouse button or pad button and binds it
// there (Escape cancels the wait); a key that another action holds is refused with a message
// naming it. Changes apply at once and are saved with the settings. Rows are made in code the
// first time the page is shown, inside the page's own object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/Reflection.h"

namespace cape {

class Text;
class Button;

class ControlsScreen : public Component {
  CAPE_COMPONENT(ControlsScreen)
public:
  // The line under the rows: the prompt while waiting, then what happened.
  const std::string& message() const { return message_; }
  // Waiting for a key for slot `slot` of `action` (what clicking that slot does).
  void BeginRebind(std::string action, int slot);
  bool waiting() const { return !waitAction_.empty(); }
  // Waiting, or a key was taken for a binding in this frame (so it means nothing else).
  bool busy() const;
  // The bindings as the data gives them, saved.
  void ResetToDefaults();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  struct Slot {
    std::string action;
    int slot;
    Button* button;
  };
  void Build();
  void Refresh();
  void Finish(int key);
  std::vector<Slot> slots_;
  Text* messageText_ = nullptr;
  std::string message_;
  std::string waitAction_;
  int waitSlot_ = 0;
  int waitFrames_ = 0;
  std::uint64_t tookKeyFrame_ = ~std::uint64_t{0};  // frames since the wait began (the click that began it is no key)
  bool built_ = false;
};

}  // namespace cape
