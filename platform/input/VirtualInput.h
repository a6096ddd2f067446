#pragma once
// The virtual-input layers: named buttons and axes that on-screen controls (and scripts)
// press, release and move. Every engine has two, layer 1 and layer 2 (the "second virtual-input
// layer"), owned by its Input system.
//
// A button that goes down (or up) reads "down" (or "up") for the rest of the frame in which it
// happened and is cleared when that frame ends; a press applied between two frames therefore
// reads down during the next frame's fixed steps, Update and LateUpdate. A second down while
// held, or an up while released, changes nothing. Axes hold the value last set.
#include <map>
#include <string>
#include <string_view>

namespace cape {

class VirtualInput {
public:
  // Layer 1 or 2 of the current engine; throws std::out_of_range for another number.
  static VirtualInput& Layer(int n);

  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  // 0 for an axis never set (or, with engine fallback, the engine axis of that name).
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const { return GetAxis(name); }

  void SetButtonDown(const std::string& name);
  void SetButtonUp(const std::string& name);
  void SetAxis(const std::string& name, float value);
  void SetAxisZero(const std::string& name) { SetAxis(name, 0); }
  bool ButtonExists(std::string_view name) const { return buttons_.find(name) != buttons_.end(); }
  bool AxisExists(std::string_view name) const { return axes_.find(name) != axes_.end(); }

  // With engine fallback on, a name never used on this layer reads the engine's button or
  // axis of the same name (Input::GetButton / GetAxis): keyboard and mouse then drive code
  // that reads only the virtual layer. Off by default.
  void SetEngineFallback(bool on) { engineFallback_ = on; }
  bool engineFallback() const { return engineFallback_; }

  // Ends the frame: clears every down and up flag (Input::FrameEnd).
  void EndFrame();
  // Releases every button and zeroes every axis, without up flags (a new world).
  void Reset();

private:
  struct Button {
    bool held = false, down = false, up = false;
  };
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, float, std::less<>> axes_;
  bool engineFallback_ = false;
  bool anyFlag_ = false;
};

}  // namespace cape
