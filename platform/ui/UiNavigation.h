#pragma once
// Panels and their keys: an engine system (one per engine) that knows which panel of the UI
// waits for the player and lets the keyboard and a gamepad work it.
//
// The panel rule, the one place the game asks "does the UI want the pointer now?": a panel is
// up when a graphic that takes the pointer (raycast target, under no canvas group that lets the
// pointer through) covers the middle of the screen, where a captured pointer aims, and is not a
// control of play itself (the touch HUD's look area acts on the pointer; a backdrop or a button
// does not count as one). The panel is
// that graphic's branch directly under its root canvas (/MissionCanvas/Briefing, the pause
// menu, the full map, a full-screen ad's page). Play-time HUD pieces stay off the middle of the
// screen; any dialog a scene adds covers it with its backdrop and so takes the pointer too.
//
// While a panel is up, each FrameBegin (after the UI events):
//   Return, keypad Enter, the pad's south button (A)    press the focused button
//   Tab, Right / Down arrows, the pad's d-pad right/down  focus the next button
//   Shift+Tab, Left / Up arrows, d-pad left/up            focus the previous one
//   Backspace, the pad's east button (B), and Escape      press the panel's cancel button
//                                                          (Button::isCancel), when it has one
// The panel's buttons are its active, interactable Buttons in hierarchy order (for a backdrop
// without buttons of its own, such as the cinematic bars, those of its whole canvas). Focus starts on
// the panel's default button (Button::isDefault), else on its first, and is drawn as a ring.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace cape {

class UiNavigation : public EngineSystem {
public:
  UiNavigation();
  ~UiNavigation() override;
  // The current engine's (nullptr when it has none).
  static UiNavigation* Current();

  // The panel that waits for the player now (nullptr while nothing covers the screen's middle).
  // Computed from the current layout on each call.
  GameObject* OpenPanel();
  // Shorthand for the current engine: is a panel up?
  static bool PanelOpen();
  // The buttons of a panel, as navigation sees them.
  static std::vector<Button*> ButtonsOf(GameObject& panel);

  Button* focused() const;
  // True for the frame in which a cancel key pressed a panel's cancel button (so the pause
  // binding on the same key does not act as well).
  bool cancelConsumed() const { return cancelConsumed_; }

  void FrameBegin() override;

private:
  void Focus(Button* b);
  Ref<GameObject> panel_;
  Ref<Button> focus_;
  bool cancelConsumed_ = false;
};

}  // namespace cape
