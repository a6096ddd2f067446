// The virtual-input layers: button edges last exactly the frame they happen in, in every
// phase of it; axes hold; layers and engines are separate.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "tests/input/InputTestKit.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

using test::ButtonSample;

TEST(VirtualInput, ButtonEdgesLastTheWholeFrameTheyHappenIn) {
  // 0.05 s frames: two or three fixed steps each, then Update and LateUpdate.
  test::SceneTestContext world(0.05f);
  auto* reader = world.SpawnWith<test::VirtualButtonReader>();
  VirtualInput& v = VirtualInput::Layer(1);

  struct Frame {
    const char* before;  // "down", "up" or ""
    bool down, held, up;
  } frames[] = {
      {"down", true, true, false},
      {"", false, true, false},
      {"down", false, true, false},  // pressing a held button changes nothing
      {"up", false, false, true},
      {"", false, false, false},
      {"up", false, false, false},   // nor releasing a released one
  };
  int i = 0;
  for (const Frame& f : frames) {
    if (std::string(f.before) == "down") v.SetButtonDown("Jump");
    if (std::string(f.before) == "up") v.SetButtonUp("Jump");
    world.Step();
    const std::vector<ButtonSample> got = reader->Take();
    int fixed = 0;
    for (const ButtonSample& s : got) {
      fixed += std::string(s.phase) == "fixed";
      EXPECT_EQ(s.down, f.down) << "frame " << i << " " << s.phase;
      EXPECT_EQ(s.held, f.held) << "frame " << i << " " << s.phase;
      EXPECT_EQ(s.up, f.up) << "frame " << i << " " << s.phase;
    }
    EXPECT_GE(fixed, 2) << "frame " << i;
    ASSERT_EQ(got.size(), static_cast<std::size_t>(fixed + 2)) << "frame " << i;
    EXPECT_STREQ(got[got.size() - 2].phase, "update");
    EXPECT_STREQ(got.back().phase, "late");
    ++i;
  }
  // Between frames the edge of the last frame is gone.
  v.SetButtonDown("Jump");
  world.Step();
  EXPECT_FALSE(v.GetButtonDown("Jump"));
  EXPECT_TRUE(v.GetButton("Jump"));
}

TEST(VirtualInput, AxesHoldTheirValueAndLayersAreSeparate) {
  test::SceneTestContext world;
  VirtualInput& one = VirtualInput::Layer(1);
  VirtualInput& two = VirtualInput::Layer(2);
  two.SetAxis("HorizontalJoystick", 0.5f);
  two.SetButtonDown("Jump");
  world.Step(3);
  EXPECT_FLOAT_EQ(two.GetAxis("HorizontalJoystick"), 0.5f);
  EXPECT_FLOAT_EQ(one.GetAxis("HorizontalJoystick"), 0);
  EXPECT_TRUE(two.GetButton("Jump"));
  EXPECT_FALSE(one.GetButton("Jump"));
  two.SetAxisZero("HorizontalJoystick");
  EXPECT_FLOAT_EQ(two.GetAxis("HorizontalJoystick"), 0);
  EXPECT_THROW(VirtualInput::Layer(3), std::out_of_range);
  EXPECT_THROW(VirtualInput::Layer(0), std::out_of_range);
}

TEST(VirtualInput, EachEngineHasItsOwnLayers) {
  test::SceneTestContext first;
  VirtualInput::Layer(1).SetButtonDown("Fire1");
  test::SceneTestContext second;  // now the current engine
  EXPECT_FALSE(VirtualInput::Layer(1).GetButton("Fire1"));
  first.engine.MakeCurrent();
  EXPECT_TRUE(VirtualInput::Layer(1).GetButton("Fire1"));
}

TEST(VirtualInput, EngineFallbackReadsTheEngineUntilTheNameIsUsed) {
  test::SceneTestContext world;
  VirtualInput& v = VirtualInput::Layer(1);
  Input::Current().QueueKey("Space", true);
  Input::Current().QueueKey("RightArrow", true);
  world.Step();
  EXPECT_FALSE(v.GetButton("Jump"));
  EXPECT_FLOAT_EQ(v.GetAxis("Horizontal"), 0);

  v.SetEngineFallback(true);
  EXPECT_TRUE(v.GetButton("Jump"));
  EXPECT_GT(v.GetAxis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(v.GetAxis("NoSuchAxis"), 0);

  v.SetAxis("Horizontal", -0.25f);
  EXPECT_FLOAT_EQ(v.GetAxis("Horizontal"), -0.25f);
}

}  // namespace
}  // namespace cape
