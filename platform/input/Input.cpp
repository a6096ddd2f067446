/*
 * Turns queued device events into one fixed input state per frame and answers key, mouse, touch,
 * axis and button queries from it. The queue calls only append to pending_; FrameBegin then
 * applies that list, works out the mouse delta, recomputes the axes and, if the keyboard mode is
 * on, feeds virtual layer 1 from the results. Each of those steps reads what the one before it
 * wrote, so their order matters. FrameEnd drops the one-frame key flags. Axis definitions come
 * from the project plus the player's bindings, and are rebuilt when either changes.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/data/AssetDatabase.h"
#include "platform/input/KeyNames.h"

namespace cape {

namespace {
// After the asset database (-100) and the saved values (-90), before the UI event system.
[[maybe_unused]] const bool kRegistered = [] {
  // Registration is a side effect of initialising this constant; its value is not read here.
  RegisterSystemFactory(-80, typeid(Input), [] { return std::make_unique<Input>(); });
  return true;
}();

bool IsEnd(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// Look input that the keyboard mode hands to layer 1's "Mouse X" / "Mouse Y": per pixel of
// captured mouse movement, and per second at full deflection of the right stick (the view turns
// 0.02 x 150 = 3 degrees per unit, so 60 units per second are 180 degrees per second).
constexpr float kMouseLookPerPixel = 0.1f;
constexpr float kStickLookPerSecond = 60.0f;
// Layer 1's "Mouse ScrollWheel" per wheel step.
constexpr float kWheelStep = 0.1f;
// ReleaseDrivenButtons sets these back to zero, so the list has to name the same axes that
// DriveVirtual writes.
const char* const kLookAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
}  // namespace

// The table is sized once and ApplyPending indexes it unchecked, which is why the queue calls turn
// negative key indexes away.
Input::Input() : keys_(static_cast<std::size_t>(KeyCount())) {}
Input::~Input() = default;

Input& Input::Current() {
  auto* in = Engine::Current().GetSystem<Input>();
  if (!in) throw std::logic_error("the engine has no input system");
  return *in;
}

// ---- Reading --------------------------------------------------------------------------------

const Input::KeyState& Input::Key(int index) const {
  // A shared "nothing pressed" state for indexes outside the table, so an unknown name or an unset
  // key of an axis reads as not held without a check at each caller.
  static const KeyState none;
  return index >= 0 && index < static_cast<int>(keys_.size()) ? keys_[index] : none;
}
const Input::KeyState& Input::Key(std::string_view name) const { return Key(KeyIndex(name)); }

bool Input::GetKey(std::string_view key) { return Current().Key(key).held; }
bool Input::GetKeyDown(std::string_view key) { return Current().Key(key).down; }
bool Input::GetKeyUp(std::string_view key) { return Current().Key(key).up; }
Vec2 Input::mousePosition() { return Current().mousePosition_; }
Vec2 Input::mouseDelta() { return Current().mouseDelta_; }
Vec2 Input::mouseScrollDelta() { return Current().scroll_; }
bool Input::GetMouseButton(int b) { return Current().Key(MouseButtonKey(b)).held; }
bool Input::GetMouseButtonDown(int b) { return Current().Key(MouseButtonKey(b)).down; }
bool Input::GetMouseButtonUp(int b) { return Current().Key(MouseButtonKey(b)).up; }
int Input::touchCount() { return static_cast<int>(Current().touches_.size()); }
const std::vector<Touch>& Input::touches() { return Current().touches_; }

// The reference points into the live list, which FrameBegin changes, so copy the touch to keep it
// beyond the frame.
const Touch& Input::GetTouch(int index) {
  const auto& t = Current().touches_;
  if (index < 0 || index >= static_cast<int>(t.size()))
    throw std::out_of_range("touch index " + std::to_string(index) + " with " + std::to_string(t.size()) + " touches");
  return t[index];
}

// The level as the device set it, with no dead zone or sensitivity; an axis outside the array
// reads 0.
float Input::GetGamepadAxis(int axis) {
  const auto& g = Current().gamepad_;
  return axis >= 0 && axis < static_cast<int>(g.size()) ? g[axis] : 0.0f;
}

float Input::GetAxis(std::string_view name) { return Current().AxisValue(name, false); }
float Input::GetAxisRaw(std::string_view name) { return Current().AxisValue(name, true); }
bool Input::GetButton(std::string_view name) { return Current().ButtonState(name, 0); }
bool Input::GetButtonDown(std::string_view name) { return Current().ButtonState(name, 1); }
bool Input::GetButtonUp(std::string_view name) { return Current().ButtonState(name, 2); }

float Input::AxisValue(std::string_view name, bool raw) {
  ReloadAxes();
  auto o = overrides_.find(name);
  // Overrides come before the lookup, so they also work for a name with no definition, and without
  // a warning.
  if (o != overrides_.end()) return o->second;
  auto it = axisIndex_.find(name);
  if (it == axisIndex_.end()) {
    // One warning per name, or a component polling each frame would flood the log. InstallAxes
    // empties the list, so a new set of axes warns afresh.
    if (std::find(warnedAxes_.begin(), warnedAxes_.end(), name) == warnedAxes_.end()) {
      warnedAxes_.emplace_back(name);
      Log::Warning("input axis \"" + std::string(name) + "\" is not set up (project.json inputAxes)");
    }
    return 0;
  }
  // The source with the largest magnitude wins (keys and a stick on one axis).
  float best = 0;
  for (int i : it->second) {
    const float v = raw ? axisRaw_[i] : axisValue_[i];
    // Compares sizes but keeps the sign: 0.3 from keys and -0.8 from a stick give -0.8. On a tie
    // the earlier definition stays, and the project's own come before those made from bindings.
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

// Looks at the keys themselves and not at axis values, so axis overrides, smoothing and inversion
// have no effect on buttons. Sources that are not keys are skipped, and negative keys don't count.
bool Input::ButtonState(std::string_view name, int which) {
  ReloadAxes();
  auto it = axisIndex_.find(name);
  if (it == axisIndex_.end()) return false;
  for (int i : it->second) {
    const AxisDefinition& d = axes_[i];
    if (d.kind != AxisDefinition::Kind::Keys) continue;
    for (int k : {d.positive, d.altPositive}) {
      const KeyState& s = Key(k);
      if (which == 0 ? s.held : which == 1 ? s.down : s.up) return true;
    }
  }
  return false;
}

bool Input::HasAxis(std::string_view name) {
  ReloadAxes();
  return axisIndex_.count(name) > 0;
}

// ---- Feeding --------------------------------------------------------------------------------

bool Input::QueueKey(std::string_view key, bool down) {
  const int k = KeyIndex(key);
  if (k < 0) return false;
  Pending p{Pending::Kind::Key};
  p.key = k;
  p.down = down;
  pending_.push_back(p);
  return true;
}

void Input::QueueMouseMove(Vec2 position) {
  Pending p{Pending::Kind::MouseMove};
  p.position = position;
  pending_.push_back(p);
}

// The position travels in the same entry as the button, so a click and its place are applied or
// held back together.
void Input::QueueMouseButton(int button, bool down, std::optional<Vec2> position) {
  const int k = MouseButtonKey(button);
  if (k < 0) return;
  Pending p{Pending::Kind::Key};
  p.key = k;
  p.down = down;
  p.hasPosition = position.has_value();
  if (position) p.position = *position;
  pending_.push_back(p);
}

void Input::QueueScroll(Vec2 steps) {
  Pending p{Pending::Kind::Scroll};
  p.position = steps;
  pending_.push_back(p);
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position) {
  Pending p{Pending::Kind::Touch};
  p.finger = fingerId;
  p.phase = phase;
  p.position = position;
  pending_.push_back(p);
}

void Input::QueueMouseDelta(Vec2 delta) {
  Pending p{Pending::Kind::MouseDelta};
  p.position = delta;
  pending_.push_back(p);
}

// Keys and touches are let go through the queue, so readers still see an up flag or a Canceled
// touch in the next frame. Gamepad levels, overrides and the virtual layers change at once.
void Input::ClearState() {
  // Where the pointer is is not something held: a move still queued stays, or the next move
  // would read as a jump from the old place (the view would spin when the window gets the focus).
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const Pending& p) { return p.kind != Pending::Kind::MouseMove; }),
                 pending_.end());
  for (int k = 0; k < static_cast<int>(keys_.size()); ++k)
    if (keys_[k].held) {
      Pending p{Pending::Kind::Key};
      p.key = k;
      p.down = false;
      pending_.push_back(p);
    }
  for (const Touch& t : touches_)
    if (!IsEnd(t.phase)) QueueTouch(t.fingerId, TouchPhase::Canceled, t.position);
  gamepad_.fill(0.0f);
  overrides_.clear();
  for (auto& l : layers_) l.Reset();
  // The layers have just been reset, so this list must be emptied with them; a leftover entry
  // would make DriveVirtual take the button as already pressed and skip its next SetButtonDown.
  drivenButtons_.clear();
}

// Loads the project's bindings before handing them out; otherwise the first ReloadAxes afterwards
// could install them over the caller's changes.
InputBindings& Input::bindings() {
  ReloadAxes();
  return bindings_;
}

void Input::NoteDevice(InputDevice device) {
  if (device == lastDevice_ || device == InputDevice::None) return;
  lastDevice_ = device;
  ++deviceGeneration_;
}

// Counts up even if the device stays the same, so that a reader comparing generations looks again
// after the desktop setting changed.
void Input::SetDesktop(bool desktop, bool touchScreen) {
  desktop_ = desktop;
  lastDevice_ = !desktop ? InputDevice::None : touchScreen ? InputDevice::Touch : InputDevice::KeyboardMouse;
  ++deviceGeneration_;
}

void Input::SetKeyboardDrivesVirtual(bool on) {
  if (on == keyboardDrivesVirtual_) return;
  keyboardDrivesVirtual_ = on;
  // DriveVirtual stops running once the mode is off, so nothing else here would release its
  // buttons or zero its look axes.
  if (!on) ReleaseDrivenButtons();
}

void Input::ReleaseDrivenButtons() {
  VirtualInput& v = layers_[0];
  for (const std::string& b : drivenButtons_) v.SetButtonUp(b);
  drivenButtons_.clear();
  for (const char* a : kLookAxes) v.SetAxis(a, 0);
}

// Must run after UpdateAxes, since the stick values it reads are this frame's. Buttons are sent to
// the layer only when they change, with drivenButtons_ remembering which ones are down.
void Input::DriveVirtual(float dt) {
  VirtualInput& v = layers_[0];
  for (const BindingAction& a : bindings_.actions()) {
    if (!a.virtualButton || !a.axis.empty()) continue;
    const bool held = ButtonState(a.action, 0);
    for (const std::string& button : a.presses) {
      auto it = std::find(drivenButtons_.begin(), drivenButtons_.end(), button);
      if (held && it == drivenButtons_.end()) {
        v.SetButtonDown(button);
        drivenButtons_.push_back(button);
      } else if (!held && it != drivenButtons_.end()) {
        v.SetButtonUp(button);
        drivenButtons_.erase(it);
      }
    }
  }
  // The check keeps a project without the look axes from logging a warning through AxisValue.
  auto stick = [&](const char* name) { return axisIndex_.count(name) ? AxisValue(name, false) : 0.0f; };
  const float mouse = kMouseLookPerPixel * look.mouseSensitivity;
  // The stick is a level and needs the frame time, while mouse movement is already a distance. At
  // sensitivity 1 and a frame of 0.02 s, full deflection gives 60 x 0.02 = 1.2, the same as 12
  // pixels of mouse.
  const float pad = kStickLookPerSecond * dt * look.stickSensitivity;
  // A free pointer on a desktop is for the UI: only captured motion turns the view.
  const Vec2 pointer = desktop_ && !pointerCaptured_ ? capturedDelta_ : mouseDelta_;
  v.SetAxis("Mouse X", pointer.x * mouse + stick("Look X") * pad);
  v.SetAxis("Mouse Y", pointer.y * mouse * (look.mouseInvertY ? -1.0f : 1.0f) +
                           stick("Look Y") * pad * (look.stickInvertY ? -1.0f : 1.0f));
  float wheel = scroll_.y * kWheelStep;
  // Adds a full unit only in the frame of the press. Three wheel steps give 0.3; with the press
  // that makes 1.3, which is clamped to 1.
  if (ButtonState("SwitchWeapon", 1)) wheel += 1;
  v.SetAxis("Mouse ScrollWheel", Clamp(wheel, -1, 1));
}

// The clamp keeps the dead zone scaling in UpdateAxes within -1..1; an axis outside the array is
// ignored.
void Input::SetGamepadAxis(int axis, float value) {
  if (axis >= 0 && axis < static_cast<int>(gamepad_.size())) gamepad_[axis] = Clamp(value, -1, 1);
}

void Input::SetAxisOverride(const std::string& name, float value) { overrides_[name] = value; }
void Input::ClearAxisOverride(const std::string& name) { overrides_.erase(name); }

VirtualInput& Input::virtualLayer(int n) {
  if (n != 1 && n != 2) throw std::out_of_range("virtual input layer " + std::to_string(n) + " (there are layers 1 and 2)");
  return layers_[n - 1];
}

void Input::SetScreenSize(int width, int height) {
  // At least one pixel each way, so a 0 x 0 window can't cause a division by zero in a ratio of
  // the two sides.
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

// ---- The frame --------------------------------------------------------------------------

Touch* Input::FindTouch(int fingerId) {
  for (auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// Returns true when the event is used up, which includes the ignored end of an unknown finger, and
// false when it has to wait for the next frame.
bool Input::ApplyTouch(const Pending& p) {
  Touch* t = FindTouch(p.finger);
  if (t && IsEnd(t->phase)) return false;  // the finger ended this frame; a new touch waits
  if (!t) {
    if (IsEnd(p.phase)) return true;  // the end of a touch never seen
    // Any other event for an unknown finger starts a touch, even if it was queued as Moved.
    touches_.push_back(Touch{p.finger, p.position, Vec2(0, 0), TouchPhase::Began});
    return true;
  }
  if (IsEnd(p.phase) && t->phase == TouchPhase::Began) return false;  // began this frame
  // Adds up over several events in one frame: moves from 10 to 15 to 22 give 5 + 7 = 12. It has to
  // come before the position is overwritten.
  if (t->phase != TouchPhase::Began) t->deltaPosition += p.position - t->position;  // a new touch has no delta
  t->position = p.position;
  if (IsEnd(p.phase)) t->phase = p.phase;
  else if (t->phase != TouchPhase::Began && p.phase != TouchPhase::Stationary) t->phase = TouchPhase::Moved;
  return true;
}

// Applies the queue in order and collects what must wait in later. Once one event of a key or
// finger waits, its following ones wait too, or a press could overtake the release queued before
// it.
void Input::ApplyPending() {
  std::vector<Pending> later;
  std::set<int> heldBackKeys, heldBackFingers;
  bool mouseHeldBack = false;
  // The mouse buttons are taken to be one unbroken run of key indexes, from button 0 to button 6.
  const int mouse0 = MouseButtonKey(0), mouseLast = MouseButtonKey(6);
  for (const Pending& p : pending_) {
    switch (p.kind) {
      case Pending::Kind::Key: {
        const bool isMouse = p.key >= mouse0 && p.key <= mouseLast;
        if (heldBackKeys.count(p.key) || (isMouse && mouseHeldBack)) {
          later.push_back(p);
          break;
        }
        KeyState& k = keys_[p.key];
        if (p.down) {
          if (p.hasPosition) mousePosition_ = p.position;
          // A repeated press of a held key sets no new down flag, though its position still
          // counts.
          if (!k.held) {
            k.held = k.down = true;
            anyKeyFlag_ = true;
            if (firstKeyDown_ < 0) firstKeyDown_ = p.key;
          }
        } else if (k.held && k.down) {
          // Relies on FrameEnd having cleared down from earlier frames; otherwise this release
          // would be held back again.
          later.push_back(p);
          heldBackKeys.insert(p.key);
          // Other buttons and pointer moves now wait as well, so the pointer stays at the place of
          // the press for this frame and the release later happens at its own place.
          if (isMouse) mouseHeldBack = true;
        } else {
          if (p.hasPosition) mousePosition_ = p.position;
          // A release of a key that isn't held raises no up flag.
          if (k.held) {
            k.held = false;
            k.up = anyKeyFlag_ = true;
          }
        }
        break;
      }
      case Pending::Kind::MouseMove:
        if (mouseHeldBack) later.push_back(p);
        else mousePosition_ = p.position;
        break;
      case Pending::Kind::MouseDelta:
        capturedDelta_ += p.position;
        break;
      case Pending::Kind::Scroll:
        scroll_ += p.position;
        break;
      case Pending::Kind::Touch:
        if (heldBackFingers.count(p.finger) || !ApplyTouch(p)) {
          later.push_back(p);
          heldBackFingers.insert(p.finger);
        }
        break;
    }
  }
  pending_ = std::move(later);
}

// The old pointer position is saved and the sums are zeroed before ApplyPending adds to them. A
// pointer that goes from 100 to 110 with 3 pixels of captured motion gives a delta of 13.
void Input::FrameBegin() {
  ReloadAxes();
  // Touches that ended last frame leave; the rest stand still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return IsEnd(t.phase); });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0, 0);
  }
  scroll_ = Vec2(0, 0);
  mouseAtFrameStart_ = mousePosition_;
  capturedDelta_ = Vec2(0, 0);
  ApplyPending();
  mouseDelta_ = mousePosition_ - mouseAtFrameStart_ + capturedDelta_;
  const float dt = Engine::Current().time().unscaledDeltaTime;
  UpdateAxes(dt);
  if (keyboardDrivesVirtual_) DriveVirtual(dt);
}

void Input::FrameEnd() {
  firstKeyDown_ = -1;
  // The flag saves walking the whole key table in frames where no key changed, so whatever sets
  // down or up must set it too.
  if (anyKeyFlag_) {
    for (auto& k : keys_) k.down = k.up = false;
    anyKeyFlag_ = false;
  }
  for (auto& l : layers_) l.EndFrame();
}

// ---- Axes -----------------------------------------------------------------------------------

void Input::InstallAxes(std::vector<AxisDefinition> axes) {
  // Kept apart from the bindings' axes, so that a changed binding can be merged again without
  // reading the project anew.
  baseAxes_ = std::move(axes);
  axes_ = baseAxes_;
  for (AxisDefinition& d : bindings_.AxisDefinitions()) axes_.push_back(std::move(d));
  bindingsGeneration_ = bindings_.generation();
  axisValue_.assign(axes_.size(), 0.0f);
  axisRaw_.assign(axes_.size(), 0.0f);
  axisIndex_.clear();
  // One name can have several definitions, for example keys and a stick, and AxisValue picks among
  // them.
  for (int i = 0; i < static_cast<int>(axes_.size()); ++i) axisIndex_[axes_[i].name].push_back(i);
  warnedAxes_.clear();
  axesRead_ = true;
  // Remember which project these belong to: they stay until the project changes.
  if (auto* db = Engine::Current().GetSystem<AssetDatabase>()) {
    axesFile_ = db->project().file;
    axesJson_ = db->project().inputAxes;
  }
}

void Input::SetAxes(std::vector<AxisDefinition> axes) { InstallAxes(std::move(axes)); }

// Called before axis reads as well as at each frame, so it only compares and returns when nothing
// changed. Bindings are handled first because InstallAxes merges their axes into the result.
void Input::ReloadAxes() {
  auto* db = Engine::Current().GetSystem<AssetDatabase>();
  if (!db) {
    if (!axesRead_) InstallAxes(DefaultAxisDefinitions());
    else if (bindingsGeneration_ != bindings_.generation()) InstallAxes(std::move(baseAxes_));
    return;
  }
  const ProjectSettings& p = db->project();
  const std::string file = p.file.empty() ? "project.json" : p.file;
  if (bindingsFile_ != p.file || bindingsJson_ != p.bindings) {
    // A new project: its bindings as the data gives them (the player's changes are applied
    // on top by whoever keeps them).
    bindingsFile_ = p.file;
    bindingsJson_ = p.bindings;
    bindings_.Install(p.bindings.is_null() ? std::vector<BindingAction>{} : InputBindings::Read(p.bindings, file));
  }
  if (!axesRead_ || axesFile_ != p.file || axesJson_ != p.inputAxes)
    InstallAxes(p.inputAxes.is_null() ? DefaultAxisDefinitions() : ReadAxisDefinitions(p.inputAxes, file));
  else if (bindingsGeneration_ != bindings_.generation())
    InstallAxes(std::move(baseAxes_));
}

void Input::UpdateAxes(float dt) {
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    const AxisDefinition& d = axes_[i];
    float& value = axisValue_[i];
    float& raw = axisRaw_[i];
    const float sign = d.invert ? -1.0f : 1.0f;
    switch (d.kind) {
      case AxisDefinition::Kind::Keys: {
        const bool pos = Key(d.positive).held || Key(d.altPositive).held;
        const bool neg = Key(d.negative).held || Key(d.altNegative).held;
        const float target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
        // The smoothed value is kept uninverted; invert applies to what is read.
        float v = value * sign;
        if (target != 0) {
          // With snap, a reversal starts from 0. At 0.6, with the opposite key held, sensitivity 3
          // and a frame of 0.1 s, the value becomes -0.3; without snap it would be 0.3.
          if (d.snap && v != 0 && (v > 0) != (target > 0)) v = 0;
          v = MoveTowards(v, target, d.sensitivity * dt);
        } else {
          // Also the case when both directions are held, since they cancel to a target of 0.
          v = MoveTowards(v, 0, d.gravity * dt);
        }
        value = v * sign;
        raw = target * sign;
        break;
      }
      case AxisDefinition::Kind::Mouse: {
        const float delta = d.axis == AxisDefinition::MouseX   ? mouseDelta_.x
                            : d.axis == AxisDefinition::MouseY ? mouseDelta_.y
                                                               : scroll_.y;
        // No frame time here, because the delta is already the distance moved in this frame.
        value = raw = delta * d.sensitivity * sign;
        break;
      }
      case AxisDefinition::Kind::Gamepad: {
        const float g = gamepad_[d.axis];
        const float m = std::fabs(g);
        // Rescales what lies beyond the dead zone so the value rises from 0 without a jump: with
        // dead 0.2, a level of -0.6 gives 0.4 / 0.8 = 0.5, so -0.5. A dead zone of 1 never reaches
        // the division, as levels stop at 1.
        const float v = m <= d.dead ? 0.0f : (m - d.dead) / (1 - d.dead) * (g < 0 ? -1.0f : 1.0f);
        value = v * d.sensitivity * sign;
        raw = (v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f) * sign;
        break;
      }
    }
  }
}

// ---- Screen ---------------------------------------------------------------------------------

namespace Screen {
int width() { return Input::Current().screenWidth(); }
int height() { return Input::Current().screenHeight(); }
void SetSize(int w, int h) { Input::Current().SetScreenSize(w, h); }
}  // namespace Screen

}  // namespace cape
