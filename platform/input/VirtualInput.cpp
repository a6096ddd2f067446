/*
 * Keeps a layer's buttons and axes by name and answers reads from them before looking at the
 * engine. Pressing a button or setting an axis creates its entry, and from then on that entry
 * hides the engine's input of the same name, even when released or zero. EndFrame drops the down
 * and up flags but keeps the entries and what is held.
 */
#include "platform/input/VirtualInput.h"

#include "platform/input/Input.h"

namespace cape {

VirtualInput& VirtualInput::Layer(int n) { return Input::Current().virtualLayer(n); }

bool VirtualInput::GetButton(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it != buttons_.end()) return it->second.held;
  return engineFallback_ && Input::GetButton(name);
}

bool VirtualInput::GetButtonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it != buttons_.end()) return it->second.down;
  return engineFallback_ && Input::GetButtonDown(name);
}

bool VirtualInput::GetButtonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it != buttons_.end()) return it->second.up;
  return engineFallback_ && Input::GetButtonUp(name);
}

float VirtualInput::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  if (it != axes_.end()) return it->second;
  if (engineFallback_ && Input::Current().HasAxis(name)) return Input::GetAxis(name);
  return 0;
}

void VirtualInput::SetButtonDown(const std::string& name) {
  Button& b = buttons_[name];
  if (b.held) return;
  b.held = b.down = true;
  anyFlag_ = true;
}

void VirtualInput::SetButtonUp(const std::string& name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end() || !it->second.held) return;
  Button& b = it->second;
  b.held = false;
  // The down flag stays, so a press and release within one frame reads both down and up.
  b.up = anyFlag_ = true;
}

void VirtualInput::SetAxis(const std::string& name, float value) { axes_[name] = value; }

void VirtualInput::EndFrame() {
  if (!anyFlag_) return;
  for (auto& [name, b] : buttons_) b.down = b.up = false;
  anyFlag_ = false;
}

// The engine fallback setting survives.
void VirtualInput::Reset() {
  buttons_.clear();
  axes_.clear();
  anyFlag_ = false;
}

}  // namespace cape
