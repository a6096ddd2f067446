// The player's settings: kept with the saved values under their own keys, written only when
// changed, read back across runs, out-of-range values used clamped but never overwritten, and put
// in force at once.
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/SavedValues.h"
#include "shell/GameSettings.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/TempAssets.h"
#include "ui/TouchControls.h"

namespace cape {
namespace {

// The text starts with a comma because it is added after other members of the project's JSON
// object. Fire1 has two key slots, Mouse1 in slot 0 and E in slot 1; Jump has only slot 0.
const char* const kBindings = R"(, "bindings": [
    {"action": "Jump", "keys": ["Space"], "virtual": true},
    {"action": "Fire1", "label": "Grapple", "keys": ["Mouse1", "E"], "virtual": true}
  ])";

// Returns a copy of the whole store, so a test can see which keys were written at all, not only
// their values.
std::map<std::string, std::int32_t> Saved() { return SavedValues::Current().All(); }

// Adds 1 for each log line that contains the phrase, however often it occurs in that line.
int Warnings(Engine& engine) {
  int n = 0;
  for (const std::string& l : engine.log().lines()) n += l.find("saved setting") != std::string::npos;
  return n;
}

TEST(GameSettingsTest, AFreshStoreReadsTheDefaultsAndSavingThemWritesNothing) {
  test::SceneTestContext world;
  const GameSettings s = GameSettings::Load();
  const GameSettings defaults;
  EXPECT_EQ(s.masterVolume, defaults.masterVolume);
  EXPECT_EQ(s.frameCap, defaults.frameCap);
  EXPECT_TRUE(s.bindings.empty());
  s.Save();
  EXPECT_TRUE(Saved().empty()) << "nothing changed, nothing written";
}

TEST(GameSettingsTest, ChangesAreSavedUnderTheirKeysAndReadBack) {
  test::SceneTestContext world;
  GameSettings s;
  s.masterVolume = 40;
  s.mouseInvertY = true;
  s.frameCap = 0;
  s.Save();
  // The whole map is compared, so a key written for an unchanged setting would fail the test. A
  // frame cap of 0 is a real choice and must be stored, not taken for a missing value.
  EXPECT_EQ(Saved(), (std::map<std::string, std::int32_t>{
                         {"SettingsFrameCap", 0}, {"SettingsMasterVolume", 40}, {"SettingsMouseInvertY", 1}}));
  const GameSettings back = GameSettings::Load();
  EXPECT_EQ(back.masterVolume, 40);
  EXPECT_TRUE(back.mouseInvertY);
  EXPECT_EQ(back.frameCap, 0);
  // Back to a default: the stored key follows (it is not left at the old value).
  GameSettings again = back;
  // Being equal to the default is not enough to skip the write. The store holds 40, so 100 is a
  // change and must replace it, or the next run would read 40 again.
  again.masterVolume = 100;
  again.Save();
  EXPECT_EQ(Saved().at("SettingsMasterVolume"), 100);
}

TEST(GameSettingsTest, AValueOutOfRangeIsUsedClampedAndKeptUntilThePlayerChangesIt) {
  test::SceneTestContext world;
  // Both values are outside their ranges: 500 is read as the upper limit 100, and 7 as a switch
  // that is on.
  SavedValues::Current().Set("SettingsFieldOfView", 500);
  SavedValues::Current().Set("SettingsVsync", 7);
  GameSettings s = GameSettings::Load();
  EXPECT_EQ(s.fieldOfView, 100);
  EXPECT_TRUE(s.vsync);
  EXPECT_EQ(Warnings(world.engine), 2) << "one warning per value";
  s.masterVolume = 10;
  s.Save();
  // The stored 500 reads as 100, which s still holds, so it does not count as a change and stays.
  // The 90 set below differs from that reading and replaces it.
  EXPECT_EQ(Saved().at("SettingsFieldOfView"), 500) << "saving other settings leaves it";
  EXPECT_EQ(Saved().at("SettingsVsync"), 7);
  s.fieldOfView = 90;
  s.Save();
  EXPECT_EQ(Saved().at("SettingsFieldOfView"), 90);
}

TEST(GameSettingsTest, ApplyPutsEverySettingInForce) {
  test::SceneTestContext world;
  GameObject* cam = world.Spawn("Camera");
  // Camera::main() finds the camera by this tag, and the field of view is checked through it.
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  auto* touch = world.SpawnWith<TouchControls>("Touch");
  GameSettings s;
  // Volumes, sensitivity, touch size and opacity are whole percentages here and fractions in the
  // systems: 50 becomes 0.5 and 150 becomes 1.5. Field of view and frame cap pass through
  // unscaled.
  s.masterVolume = 50;
  s.musicVolume = 20;
  s.effectsVolume = 70;
  s.stickSensitivity = 150;
  s.touchInvertY = true;
  s.fieldOfView = 75;
  s.fullScreen = true;
  s.frameCap = 144;
  s.vsync = false;
  s.touchSize = 120;
  s.touchOpacity = 40;
  s.UsePreset(0);
  s.Apply();
  AudioSystem& audio = *world.engine.GetSystem<AudioSystem>();
  EXPECT_FLOAT_EQ(audio.volume, 0.5f);
  EXPECT_FLOAT_EQ(audio.musicVolume, 0.2f);
  EXPECT_FLOAT_EQ(audio.effectsVolume, 0.7f);
  EXPECT_FLOAT_EQ(Input::Current().look.stickSensitivity, 1.5f);
  EXPECT_TRUE(Input::Current().look.touchInvertY);
  EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 75);
  const DisplaySettings& d = world.engine.app().display;
  EXPECT_TRUE(d.set && d.fullScreen && !d.vsync);
  EXPECT_EQ(d.frameCap, 144);
  EXPECT_FLOAT_EQ(touch->size, 1.2f);
  EXPECT_FLOAT_EQ(touch->opacity, 0.4f);
  RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
  EXPECT_FALSE(rs.quality.shadows) << "the low preset has no shadows";
  EXPECT_FALSE(rs.shadowsEnabled);
  // Compared with the preset itself, so the test holds if the preset's numbers are retuned.
  EXPECT_EQ(rs.quality.shadowResolution, RenderQuality::Preset(0).shadowResolution);

  // Custom values of their own.
  s.graphicsPreset = GameSettings::kCustomQuality;
  // With the custom preset chosen, these separate fields decide the quality. The render scale is a
  // percentage (60 gives 0.6), while the draw distance is taken as it is.
  s.shadows = true;
  s.shadowResolution = 4096;
  s.renderScale = 60;
  s.drawDistance = 900;
  s.Apply();
  EXPECT_TRUE(rs.shadowsEnabled);
  EXPECT_EQ(rs.quality.shadowResolution, 4096);
  EXPECT_FLOAT_EQ(rs.quality.renderScale, 0.6f);
  EXPECT_FLOAT_EQ(rs.quality.drawDistance, 900);
}

// Two actions swap keys; the next run (a new engine on the same store) starts with them swapped.
TEST(GameSettingsTest, ReboundKeysSurviveARestart) {
  // Both folders outlive the inner block, so the second engine opens the same store that the first
  // one wrote.
  test::TempAssets assets, store;
  assets.WriteProject({"A"}, kBindings);
  const int e = KeyIndex("E"), space = KeyIndex("Space");
  {
    test::SceneTestContext world;
    world.UseAssets(assets.dir);
    SavedValues::Current().Open(store.dir);
    InputBindings& b = Input::Current().bindings();
    // The swap goes through an empty slot: Fire1 gives up E (-1 means no key), Jump takes E and
    // thereby frees Space, and Fire1 then takes Space. Each key is free when it is assigned, and
    // an empty string reports success.
    ASSERT_EQ(b.Rebind("Fire1", 1, -1), "");
    ASSERT_EQ(b.Rebind("Jump", 0, e), "");
    ASSERT_EQ(b.Rebind("Fire1", 1, space), "");
    GameSettings s = GameSettings::Load();
    s.bindings = GameSettings::CurrentBindings();
    s.Save();
    EXPECT_EQ(Saved().count(GameSettings::BindingKey("Jump", 0)), 1u);
    EXPECT_EQ(Saved().count(GameSettings::BindingKey("Fire1", 0)), 0u) << "an unchanged slot is not written";
  }
  test::SceneTestContext world;
  // The project's bindings are loaded and the store opened before Apply, which puts the saved keys
  // over the project's own. Fire1's slot 0 was not saved, so it must still be Mouse1 from the
  // project.
  world.UseAssets(assets.dir);
  SavedValues::Current().Open(store.dir);
  GameSettings::Load().Apply();
  const InputBindings& b = Input::Current().bindings();
  EXPECT_EQ(b.Find("Jump")->keys[0], e);
  EXPECT_EQ(b.Find("Fire1")->keys[1], space);
  EXPECT_EQ(b.Find("Fire1")->keys[0], KeyIndex("Mouse1"));
}

TEST(GameSettingsTest, KeyCodesNameKeysWhateverTheirIndex) {
  // Code 0 stands for an empty slot and maps to index -1 in both directions. An unknown code gives
  // -2, so that it can be told apart from a slot left empty on purpose.
  EXPECT_EQ(GameSettings::KeyCode(-1), 0);
  EXPECT_EQ(GameSettings::KeyOfCode(0), -1);
  // Codes are what the store keeps, so turning an index into a code and back must give the same
  // key for keyboard, mouse and joystick alike.
  for (const char* k : {"A", "Space", "Mouse1", "JoystickButton16", "Escape"})
    EXPECT_EQ(GameSettings::KeyOfCode(GameSettings::KeyCode(KeyIndex(k))), KeyIndex(k)) << k;
  EXPECT_EQ(GameSettings::KeyOfCode(2), -2) << "a code of no key";
}

}  // namespace
}  // namespace cape
