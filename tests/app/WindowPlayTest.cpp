// The gameplay scene played in a real window with real SDL events, as a desktop player plays it:
// keys, captured mouse motion, a touch, a virtual game controller, Escape and the pause menu's
// buttons clicked with the mouse, F12, and a setting that is still there after a restart. Runs
// where a display is (the test command starts Xvfb when there is none).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/app/Window.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/storage/SavedValues.h"
#include "player/PlayerCamera.h"
#include "shell/GameSettings.h"
#include "ui/PauseMenu.h"
#include "ui/TouchControls.h"
#include "tests/support/WindowGame.h"

namespace cape {
namespace {

namespace fs = std::filesystem;

void Push(SDL_Event e) { SDL_PushEvent(&e); }

void Key(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  Push(e);
}

void MouseMotion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  Push(e);
}

void MouseButton(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void Focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
}

void Finger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 77;
  e.tfinger.fingerId = 1;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  Push(e);
}

using test::CentreOf;
using test::TempDir;
using Game = test::WindowGame;

// Frame-numbered steps of a window run: each runs at the start of its frame.
using Script = std::map<int, std::function<void()>>;

// Runs the window until the game quits (or `frames`); every step of the script must have run.
int RunScript(Engine& engine, Script& script, int frames) {
  std::size_t ran = 0;
  WindowOptions o;
  o.width = 960;
  o.height = 540;
  o.maxFrames = frames;
  // Each frame is 1/20 s of game time, however slowly it draws (sanitizer builds, a loaded
  // machine), so the walks and turns below cover the same ground on every run.
  o.fixedDeltaTime = 0.05f;
  o.atFrameStart = [&](int frame) {
    auto it = script.find(frame);
    if (it != script.end()) {
      it->second();
      ++ran;
    }
  };
  const int status = RunWindowed(engine, o);
  EXPECT_EQ(ran, script.size()) << "steps run";
  return status;
}

TEST(WindowPlay, KeysMouseTouchPadPauseAndSettingsAsADesktopPlayerUsesThem) {
  if (!HasDisplay()) GTEST_SKIP() << "no display here";
  TempDir save, pictures;
  setenv("XDG_PICTURES_DIR", pictures.path.c_str(), 1);

  {
    Engine first;
    first.MakeCurrent();
    SavedValues::Current().Open(save.path);
    SavedValues::Current().Set("CurrentLevel", 2);
    SavedValues::Current().Flush(1000);
  }
  Game game(save.path);
  Engine& engine = game.engine;
  GameObject* hero = engine.FindWithTag("Player");
  ASSERT_NE(hero, nullptr);
  auto control = [] { return GameControl::Instance()->controlMode; };
  auto touchShown = [&] { return engine.FindObjectOfType<TouchControls>()->shown(); };
  auto camera = [&] { return engine.FindObjectOfType<PlayerCamera>(); };
  auto flatForward = [] {
    const Vec3 f = Camera::main()->transform().forward();
    return Normalized(Vec3(f.x, 0, f.z));
  };

  Script s;
  Vec3 start{0}, forward{0};
  float yawBefore = 0;
  SDL_Joystick* pad = nullptr;
  int padIndex = -1;
  // The briefing of the tower climb (a mission that the walks below do not end) is up with the
  // pointer free: Enter starts it, and Enter again would skip an intro.
  s[2] = [] { Key(SDLK_RETURN, true); };
  s[3] = [&] {
    Key(SDLK_RETURN, false);
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the briefing frees the pointer";
  };
  s[8] = [] { Key(SDLK_RETURN, true); };
  s[9] = [] { Key(SDLK_RETURN, false); };
  // Playing: no touch screen here, so the keyboard and mouse play, the pointer captured.
  s[20] = [&] {
    EXPECT_FALSE(engine.FindObjectOfType<PauseMenu>()->isOpen());
    EXPECT_EQ(control(), GameControl::Keyboard);
    EXPECT_FALSE(touchShown());
    EXPECT_TRUE(SDL_GetRelativeMouseMode()) << "the pointer is captured";
    start = hero->transform().position();
    forward = flatForward();
    Key(SDLK_w, true);
  };
  // W walks the hero along the camera's forward.
  s[70] = [&] {
    Key(SDLK_w, false);
    const Vec3 moved = hero->transform().position() - start;
    const Vec3 flat(moved.x, 0, moved.z);
    EXPECT_GT(Dot(flat, forward), 0.5f) << "moved " << moved.x << ", " << moved.z;
    EXPECT_LT(Magnitude(flat - forward * Dot(flat, forward)), 0.35f * Magnitude(flat)) << "and along the camera";
    yawBefore = camera()->wantedYaw();
  };
  // The captured mouse turns the view: 5 frames of 40 points to the right.
  for (int f = 72; f < 77; ++f) s[f] = [] { MouseMotion(480, 270, 40, 0); };
  s[80] = [&] { EXPECT_GT(camera()->wantedYaw() - yawBefore, 30.0f) << "the mouse turns the view right"; };
  // The first touch shows the touch controls; a key press hides them again.
  s[82] = [] { Finger(SDL_FINGERDOWN, 0.7f, 0.5f); };
  s[84] = [] { Finger(SDL_FINGERUP, 0.7f, 0.5f); };
  s[88] = [&] {
    EXPECT_EQ(control(), GameControl::Touch);
    EXPECT_TRUE(touchShown());
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "touch play frees the pointer";
    Key(SDLK_LSHIFT, true);
  };
  s[90] = [&] { Key(SDLK_LSHIFT, false); };
  s[94] = [&] {
    EXPECT_EQ(control(), GameControl::Keyboard);
    EXPECT_FALSE(touchShown());
    // A game controller arrives: a virtual one, through SDL's own device path.
    padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(padIndex, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(padIndex);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
  };
  // The left stick pushed forward walks the hero (beyond the dead zone).
  s[100] = [&] {
    start = hero->transform().position();
    forward = flatForward();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);
  };
  s[150] = [&] {
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    const Vec3 moved = hero->transform().position() - start;
    EXPECT_GT(Dot(Vec3(moved.x, 0, moved.z), forward), 0.5f) << "the stick walks the hero";
    EXPECT_EQ(control(), GameControl::Keyboard) << "a gamepad plays in the keyboard mode";
    // Start on the pad pauses.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
  };
  s[152] = [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0); };
  s[156] = [&] {
    EXPECT_TRUE(engine.FindObjectOfType<PauseMenu>()->isOpen()) << "Start opens the pause menu";
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Key(SDLK_ESCAPE, true);  // Escape resumes
  };
  s[157] = [] { Key(SDLK_ESCAPE, false); };
  s[160] = [&] {
    EXPECT_FALSE(engine.FindObjectOfType<PauseMenu>()->isOpen());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(padIndex);
    Key(SDLK_ESCAPE, true);  // and pauses again
  };
  s[161] = [] { Key(SDLK_ESCAPE, false); };
  // Esc pauses and frees the pointer; the mouse clicks Settings, then the field of view's ">".
  SDL_Point at{};
  s[165] = [&] {
    EXPECT_TRUE(engine.FindObjectOfType<PauseMenu>()->isOpen());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "Escape frees the pointer";
    at = CentreOf(engine, "/Canvas/PauseMenu/Buttons/Settings");
    MouseMotion(at.x, at.y, 0, 0);
    MouseButton(at.x, at.y, true);
  };
  s[167] = [&] { MouseButton(at.x, at.y, false); };
  s[171] = [&] {
    at = CentreOf(engine, "/Canvas/PauseMenu/Settings/Field of view/More");
    ASSERT_GE(at.x, 0) << "the settings screen is up";
    MouseMotion(at.x, at.y, 0, 0);
    MouseButton(at.x, at.y, true);
  };
  s[173] = [&] { MouseButton(at.x, at.y, false); };
  s[177] = [&] {
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 65.0f) << "applied at once";
    Key(SDLK_F12, true);
  };
  s[178] = [] { Key(SDLK_F12, false); };
  // Playing again, the window loses the focus with W held: the game pauses, frees the pointer
  // and lets go of W; with the focus back it plays on, W still let go.
  s[180] = [&] {
    engine.FindObjectOfType<PauseMenu>()->Resume();
    Key(SDLK_w, true);
  };
  s[183] = [&] {
    EXPECT_TRUE(Input::GetKey("W"));
    Focus(false);
  };
  s[186] = [&] {
    EXPECT_EQ(Time::timeScale(), 0.0f) << "away: paused";
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "away: the pointer is free";
    EXPECT_FALSE(Input::GetKey("W")) << "away: nothing stays held";
    Focus(true);
  };
  s[189] = [&] {
    EXPECT_EQ(Time::timeScale(), 1.0f) << "back: playing again";
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    EXPECT_FALSE(Input::GetKey("W"));
    Key(SDLK_w, false);
  };
  s[192] = [&] { engine.app().quitRequested = true; };
  ASSERT_EQ(RunScript(engine, s, 400), 0);

  int shots = 0;
  for (const auto& f : fs::directory_iterator(pictures.path)) shots += f.path().extension() == ".png";
  EXPECT_EQ(shots, 1) << "F12 writes into the pictures folder";

  // A new run on the same saved values starts with the changed setting.
  Game again(save.path);
  Script later;
  later[3] = [&] {
    EXPECT_EQ(GameSettings::Load().fieldOfView, 65);
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 65.0f);
    again.engine.app().quitRequested = true;
  };
  ASSERT_EQ(RunScript(again.engine, later, 50), 0);
  unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
}  // namespace cape
