#pragma once
// A component that samples a virtual button in every phase of the frame, so tests can see
// what game code would have read there.
#include <functional>
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/input/VirtualInput.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

struct ButtonSample {
  const char* phase;  // "fixed", "update", "late"
  bool down, held, up;
  bool operator==(const ButtonSample& o) const {
    return std::string(phase) == o.phase && down == o.down && held == o.held && up == o.up;
  }
};

class VirtualButtonReader : public Component {
  CAPE_COMPONENT(VirtualButtonReader)
public:
  std::string button = "Jump";
  int layer = 1;
  std::vector<ButtonSample> samples;  // since the last Take()

  void FixedUpdate() override { Sample("fixed"); }
  void Update() override { Sample("update"); }
  void LateUpdate() override { Sample("late"); }
  std::vector<ButtonSample> Take() { return std::exchange(samples, {}); }

private:
  void Sample(const char* phase) {
    const VirtualInput& v = VirtualInput::Layer(layer);
    samples.push_back({phase, v.GetButtonDown(button), v.GetButton(button), v.GetButtonUp(button)});
  }
};

// Runs a function in its Update: "down this frame" flags are cleared when a frame ends, so a
// test reads them from inside the frame.
class UpdateHook : public Component {
  CAPE_COMPONENT(UpdateHook)
public:
  std::function<void()> fn;
  void Update() override {
    if (fn) fn();
  }
};

// Runs one frame and returns what `read` gave during its Update.
template <class F> auto StepReading(SceneTestContext& world, F read) {
  decltype(read()) out{};
  auto* hook = world.engine.FindObjectOfType<UpdateHook>();
  if (!hook) hook = world.SpawnWith<UpdateHook>("UpdateHook");
  hook->fn = [&] { out = read(); };
  world.Step();
  hook->fn = nullptr;
  return out;
}

}  // namespace cape::test
