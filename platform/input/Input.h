#pragma once
// The engine's device input for the current frame: keys by name (platform/input/KeyNames.h),
// the mouse, the touch list, gamepad axes, the engine axes and buttons of project.json
// (platform/input/InputAxes.h), the two virtual-input layers, and the screen size.
//
// Devices (the desktop window, the runner's timed events, tests) queue changes with the
// Queue* calls; they take effect at the start of the next frame (FrameBegin, before the other
// systems and every component), so a whole frame sees one state. "Down/up this frame" flags
// and ended touches last for the frame in which they happen: flags are cleared in FrameEnd,
// ended touches leave the list at the next FrameBegin.
//
// A press always lasts at least one frame: a release queued in the same batch as the press of
// the same key, mouse button or finger is held back to the following frame (so a held-button
// reads held for a frame and the UI sees a down, then an up).
//
// Positions are screen pixels with the origin at the bottom left; headless, the screen is
// 960 x 540, the reference resolution of the UI.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputAxes.h"
#include "platform/input/InputBindings.h"
#include "platform/input/VirtualInput.h"
#include "platform/math/Math.h"

namespace cape {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // screen pixels
  Vec2 deltaPosition{0, 0};  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// The kind of device a player last used (the window's real devices; scripted input and tests
// feed no device).
enum class InputDevice { None = 0, KeyboardMouse = 1, Touch = 2, Gamepad = 3 };

// How the look input of each device turns the view: a factor on its speed and an upside-down
// vertical. The player's settings.
struct LookSettings {
  float mouseSensitivity = 1, stickSensitivity = 1, touchSensitivity = 1;
  bool mouseInvertY = false, stickInvertY = false, touchInvertY = false;
};

class Input : public EngineSystem {
public:
  static constexpr int kMouseButtons = 3;
  static constexpr int kDefaultScreenWidth = 960, kDefaultScreenHeight = 540;

  Input();
  ~Input() override;
  // The current engine's input; throws std::logic_error when the engine has none.
  static Input& Current();

  // ---- Reading (static facades on the current engine) --------------------------------------
  // Unknown key names read false.
  static bool GetKey(std::string_view key);
  static bool GetKeyDown(std::string_view key);
  static bool GetKeyUp(std::string_view key);
  static Vec2 mousePosition();
  // Mouse movement since the previous frame, in pixels.
  static Vec2 mouseDelta();
  // Wheel steps this frame (y: away from the user positive).
  static Vec2 mouseScrollDelta();
  // Buttons 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static int touchCount();
  // Touches in the order they began; throws std::out_of_range for a bad index.
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();
  // Engine axes by name; an axis the project does not define reads 0 (logged once).
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  // Engine buttons: axes of keys, held while one of their positive keys is held.
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static float GetGamepadAxis(int axis);

  // ---- Feeding: devices, the runner, tests (applied at the next FrameBegin) ----------------
  // Returns false (and queues nothing) for an unknown key name.
  bool QueueKey(std::string_view key, bool down);
  void QueueMouseMove(Vec2 position);
  // A press or release of mouse button 0..6, optionally moving the pointer there first.
  void QueueMouseButton(int button, bool down, std::optional<Vec2> position = std::nullopt);
  void QueueScroll(Vec2 steps);
  void QueueTouch(int fingerId, TouchPhase phase, Vec2 position);
  // Movement of a captured pointer (relative mouse mode), screen pixels, up and right
  // positive: adds to this frame's mouse delta without moving the pointer.
  void QueueMouseDelta(Vec2 delta);
  // Gamepad axes are levels, set directly (-1..1, up and right positive).
  void SetGamepadAxis(int axis, float value);
  // Lets go of everything held: keys, mouse buttons (with up flags), touches (ended), gamepad
  // levels, the virtual layers' buttons and axes, and input still queued (focus lost or
  // regained: nothing stays held that the player let go of elsewhere).
  void ClearState();
  // Holds an engine axis at `value` (GetAxis and GetAxisRaw) until changed or cleared.
  void SetAxisOverride(const std::string& name, float value);
  void ClearAxisOverride(const std::string& name);

  // ---- Axes -----------------------------------------------------------------------------
  // Uses these definitions from now on (tests; the project's are read by ReloadAxes).
  void SetAxes(std::vector<AxisDefinition> axes);
  // Reads the current project's "inputAxes" (the built-in set when it has none) if it changed
  // since the last read. Runs at first use and at every FrameBegin. Throws DataError naming
  // project.json and the place in it.
  void ReloadAxes();
  bool HasAxis(std::string_view name);
  const std::vector<AxisDefinition>& axes() const { return axes_; }

  // ---- Bindings and devices ----------------------------------------------------------------
  // The player's bindings (project.json "bindings"); changes apply at the next FrameBegin.
  InputBindings& bindings();
  // A real device was used (the window's events call this).
  void NoteDevice(InputDevice device);
  InputDevice lastDevice() const { return lastDevice_; }
  // Bumped by every NoteDevice that changes lastDevice, and by SetDesktop.
  int deviceGeneration() const { return deviceGeneration_; }
  // A game controller was unplugged (the window's events call this); counted, so a reader can
  // tell whether one went since it last looked.
  void NotePadRemoved() { ++padsRemoved_; }
  int padsRemoved() const { return padsRemoved_; }
  // A desktop window feeds this input; `touchScreen` says whether a touch screen is there (the
  // device the player starts on: touch with one, keyboard and mouse without).
  void SetDesktop(bool desktop, bool touchScreen = false);
  bool desktop() const { return desktop_; }
  // While the keyboard drives the game (on a desktop): the "virtual" bindings press their
  // virtual buttons on layer 1, and layer 1's "Mouse X", "Mouse Y" and "Mouse ScrollWheel"
  // follow the mouse, the right stick ("Look X", "Look Y") and the "SwitchWeapon" binding.
  void SetKeyboardDrivesVirtual(bool on);
  bool keyboardDrivesVirtual() const { return keyboardDrivesVirtual_; }
  // True for one frame when any key, mouse button or gamepad button went down; the first of
  // them (a key index), -1 otherwise. For "press a key" prompts.
  int firstKeyDown() const { return firstKeyDown_; }
  // The pointer is captured (relative mouse mode): it stands still, moves only the view, and
  // clicks reach no UI. The desktop window sets it, and in the browser the page's pointer lock
  // (taken by a press on the canvas while the game wants the pointer captured).
  bool pointerCaptured() const { return pointerCaptured_; }
  void SetPointerCaptured(bool captured) { pointerCaptured_ = captured; }
  LookSettings look;

  // ---- Virtual input and screen ----------------------------------------------------------
  // n is 1 or 2; throws std::out_of_range otherwise.
  VirtualInput& virtualLayer(int n);
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  void FrameBegin() override;
  void FrameEnd() override;

private:
  struct Pending {
    enum class Kind { Key, MouseMove, MouseDelta, Scroll, Touch } kind;
    int key = -1;
    bool down = false;
    bool hasPosition = false;
    Vec2 position{0, 0};
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
  };
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  void ApplyPending();
  bool ApplyTouch(const Pending& p);  // false: hold back to the next frame
  void UpdateAxes(float dt);
  void DriveVirtual(float dt);
  void ReleaseDrivenButtons();
  void InstallAxes(std::vector<AxisDefinition> axes);
  float AxisValue(std::string_view name, bool raw);
  bool ButtonState(std::string_view name, int which);  // 0 held, 1 down, 2 up
  const KeyState& Key(std::string_view name) const;
  const KeyState& Key(int index) const;
  Touch* FindTouch(int fingerId);

  std::vector<KeyState> keys_;
  bool anyKeyFlag_ = false;
  Vec2 mousePosition_{0, 0}, mouseDelta_{0, 0}, scroll_{0, 0};
  Vec2 mouseAtFrameStart_{0, 0}, capturedDelta_{0, 0};
  std::vector<Touch> touches_;
  std::array<float, AxisDefinition::kGamepadAxes> gamepad_{};
  std::vector<Pending> pending_;

  std::vector<AxisDefinition> axes_;
  std::vector<float> axisValue_, axisRaw_;
  std::map<std::string, std::vector<int>, std::less<>> axisIndex_;
  std::map<std::string, float, std::less<>> overrides_;
  std::vector<std::string> warnedAxes_;
  bool axesRead_ = false;
  std::string axesFile_;
  Json axesJson_;

  InputBindings bindings_;
  int bindingsGeneration_ = -1;
  std::vector<AxisDefinition> baseAxes_;  // the project's (or a test's) before the bindings
  std::string bindingsFile_;
  Json bindingsJson_;
  std::vector<std::string> drivenButtons_;  // virtual buttons the keys hold down
  InputDevice lastDevice_ = InputDevice::None;
  int deviceGeneration_ = 0;
  bool desktop_ = false, keyboardDrivesVirtual_ = false, pointerCaptured_ = false;
  int firstKeyDown_ = -1;
  int padsRemoved_ = 0;

  VirtualInput layers_[2];
  int screenWidth_ = kDefaultScreenWidth, screenHeight_ = kDefaultScreenHeight;
};

// The screen the UI lays out on (the current engine's), in pixels.
namespace Screen {
int width();
int height();
void SetSize(int width, int height);
}  // namespace Screen

}  // namespace cape
