// The desktop game played from the first screen to the last with the real pointer and keys: the
// X server's test extension moves the pointer, presses its buttons and the keys, the window
// receives them as from a mouse and a keyboard (the test command starts Xvfb where there is no
// display). Every click is at the button's place on screen; nothing is pressed by an engine call.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigation.h"
#include "tests/support/WindowGame.h"
#include "ui/PauseMenu.h"

// Last: Xlib's macros (None, Status, ...) would clash with names of the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace cape {
namespace {

// Real input through the X server.
class RealInput {
public:
  RealInput() : display_(XOpenDisplay(nullptr)) {
    // A connection refused for a moment (a server busy with the clients of other tests) is tried
    // again before the test gives up on it.
    for (int tries = 0; !display_ && tries < 20; ++tries) {
      SDL_Delay(100);
      display_ = XOpenDisplay(nullptr);
    }
    int event = 0, error = 0, major = 0, minor = 0;
    ok_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  ~RealInput() {
    if (display_) XCloseDisplay(display_);
  }
  bool ok() const { return ok_; }
  bool connected() const { return display_ != nullptr; }
  // Window points (origin top left of the game's window) to the screen's.
  void MoveTo(SDL_Point p) {
    // Where the window is now, as the X server has it (after a change to full screen SDL's own
    // idea of the position can be stale).
    int wx = 0, wy = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_Window* w = SDL_GL_GetCurrentWindow(); w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
      ::Window child = 0;
      XTranslateCoordinates(display_, info.info.x11.window, DefaultRootWindow(display_), 0, 0, &wx, &wy, &child);
    }
    XTestFakeMotionEvent(display_, -1, wx + p.x, wy + p.y, CurrentTime);
    XFlush(display_);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XFlush(display_);
  }
  void Key(KeySym key, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down ? True : False, CurrentTime);
    XFlush(display_);
  }

private:
  Display* display_;
  bool ok_ = false;
};

// A player's session as steps: each waits (frame by frame) until its condition holds, then acts;
// a step that waits longer than its frames fails the test with its name.
struct Step {
  std::string name;
  std::function<bool()> ready;
  std::function<void()> act;
  int maxFrames = 600;
};

class Session {
public:
  Session(Engine& engine, RealInput& input) : engine_(engine), input_(input) {}

  // Active and laid out on screen (so a click can find it).
  bool Shown(const std::string& path) const {
    GameObject* o = engine_.FindObject(path);
    const RectTransform* r = o ? o->GetComponent<RectTransform>() : nullptr;
    return o && o->activeInHierarchy() && (!r || r->screenRect().size.x > 0);
  }
  bool Scene(const std::string& name) const {
    const cape::Scene* s = engine_.scenes().activeScene();
    return s && s->name() == name && !engine_.scenes().loading();
  }
  bool PointerFree() const { return !SDL_GetRelativeMouseMode(); }

  // A click with the real mouse at the object's place: over it, press, release a frame later.
  void Click(const std::string& path) {
    const SDL_Point at = test::CentreOf(engine_, path);
    ASSERT_GE(at.x, 0) << path << " is not on screen";
    clicked_.push_back(path);
    input_.MoveTo(at);
    pending_.push_back({1, [this] { input_.Button(true); }});
    pending_.push_back({3, [this] { input_.Button(false); }});
  }
  void Tap(KeySym key) {
    input_.Key(key, true);
    pending_.push_back({2, [this, key] { input_.Key(key, false); }});
  }

  void Add(Step s) { steps_.push_back(std::move(s)); }

  // Runs the window until every step has acted (or a step times out).
  void Run(int maxFrames) {
    WindowOptions o;
    o.width = 960;
    o.height = 540;
    o.maxFrames = maxFrames;
    o.fixedDeltaTime = 0.05f;
    o.atFrameStart = [&](int) { Tick(); };
    ASSERT_EQ(RunWindowed(engine_, o), 0);
    EXPECT_EQ(next_, steps_.size()) << "stopped at \"" << (next_ < steps_.size() ? steps_[next_].name : "") << "\"";
  }

private:
  void Tick() {
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (--it->first <= 0) {
        auto fn = std::move(it->second);
        it = pending_.erase(it);
        fn();
      } else {
        ++it;
      }
    }
    if (!pending_.empty()) return;  // a click still under way
    if (next_ >= steps_.size()) {
      engine_.app().quitRequested = true;
      return;
    }
    // A step acts once its condition has held for a few frames: a scene that just came up may
    // still change the window's size, and its layout follows a frame later.
    Step& s = steps_[next_];
    held_ = s.ready() ? held_ + 1 : 0;
    if (held_ >= kSettleFrames) {
      s.act();
      ++next_;
      waited_ = held_ = 0;
    } else if (++waited_ > s.maxFrames) {
      ADD_FAILURE() << "step \"" << s.name << "\" waited " << s.maxFrames << " frames";
      engine_.app().quitRequested = true;
    }
  }

  Engine& engine_;
  RealInput& input_;
  std::vector<Step> steps_;
  static constexpr int kSettleFrames = 4;
  std::size_t next_ = 0;
  int waited_ = 0, held_ = 0;
  std::vector<std::pair<int, std::function<void()>>> pending_;
  std::vector<std::string> clicked_;
};

TEST(WindowPlay, AFreshInstallPlaysMissionOneWithTheRealMouseAndOpensMissionTwo) {
  if (!HasDisplay()) GTEST_SKIP() << "no display here";
  RealInput input;
  if (!input.ok()) GTEST_SKIP() << (input.connected() ? "the X server has no test extension" : "no connection to the X server");
  test::TempDir save;
  test::WindowGame game(save.path, "");
  Engine& engine = game.engine;
  Session s(engine, input);
  const auto shown = [&](const char* path) { return [&s, path] { return s.Shown(path); }; };
  const auto click = [&](const char* path) { return [&s, path] { s.Click(path); }; };
  const auto adUp = [&] { return s.Shown("/AdFullScreen/Page/Close"); };
  // A full-screen ad in the way is closed with its X, as a player does, before the step's own.
  const auto past = [&](std::function<bool()> ready) {
    return [&s, ready, adUp] {
      if (adUp()) {
        s.Click("/AdFullScreen/Page/Close");
        return false;
      }
      return !s.Shown("/AdFullScreen") && ready();
    };
  };

  s.Add({"consent", shown("/Canvas/Privacy/Accept"), click("/Canvas/Privacy/Accept")});
  s.Add({"main menu: heroes", past([&] { return s.Scene("MainMenu") && s.Shown("/Canvas/Home/Characters"); }),
         click("/Canvas/Home/Characters"), 900});
  s.Add({"the heroes, then back", past(shown("/Canvas/CharacterPage/Back")), click("/Canvas/CharacterPage/Back")});
  s.Add({"play", past(shown("/Canvas/Home/Play")), click("/Canvas/Home/Play")});
  s.Add({"mission 1", past([&] { return s.Scene("LevelSelection") && s.Shown("/Canvas/Buttons/Level1"); }),
         click("/Canvas/Buttons/Level1"), 400});
  s.Add({"the briefing frees the pointer",
         past([&] { return s.Scene("Gameplay") && s.Shown("/MissionCanvas/Briefing/Start") && s.PointerFree(); }),
         click("/MissionCanvas/Briefing/Start"), 600});
  s.Add({"the intro's skip", past(shown("/CutsceneCanvas/Skip")), click("/CutsceneCanvas/Skip"), 100});
  // Playing: the pointer is captured again; W walks the hero to the marker and the cash.
  s.Add({"playing captures the pointer",
         [&] { return !s.Shown("/CutsceneCanvas/Skip") && !s.PointerFree() && !UiNavigation::PanelOpen(); },
         [&] { input.Key(XK_w, true); }, 60});
  s.Add({"the mission passes", past([&] { return s.Shown("/MissionCanvas/Complete/Next") && s.PointerFree(); }),
         [&] {
           input.Key(XK_w, false);
           s.Click("/MissionCanvas/Complete/Next");
         },
         400});
  s.Add({"mission 2 is open", past([&] {
           GameObject* lock = engine.FindObject("/Canvas/Buttons/Level2/Lock");
           GameObject* level2 = engine.FindObject("/Canvas/Buttons/Level2");
           return s.Scene("LevelSelection") && lock && !lock->activeSelf() && level2 &&
                  level2->GetComponent<Button>()->interactable && s.PointerFree();
         }),
         [] {}, 400});
  s.Run(4000);
}

TEST(WindowPlay, EscapePausesAndTheRealMouseWorksTheSettingsThenResumes) {
  if (!HasDisplay()) GTEST_SKIP() << "no display here";
  RealInput input;
  if (!input.ok()) GTEST_SKIP() << (input.connected() ? "the X server has no test extension" : "no connection to the X server");
  test::TempDir save;
  test::WindowGame game(save.path);
  Engine& engine = game.engine;
  Session s(engine, input);
  auto* menu = engine.FindObjectOfType<PauseMenu>();
  ASSERT_NE(menu, nullptr);
  const float fov = Camera::main()->fieldOfView;

  // The briefing waits with the pointer free; Enter presses its Start, Escape skips the intro.
  s.Add({"briefing", [&] { return s.Shown("/MissionCanvas/Briefing/Start") && s.PointerFree(); },
         [&] { s.Tap(XK_Return); }});
  s.Add({"intro", [&] { return s.Shown("/CutsceneCanvas/Skip"); }, [&] { s.Tap(XK_Escape); }, 100});
  s.Add({"playing", [&] { return !s.Shown("/CutsceneCanvas/Skip") && !s.PointerFree(); },
         [&] {
           EXPECT_FALSE(menu->isOpen()) << "the Escape that skipped opened no pause menu";
           // On a desktop the HUD's buttons name their keys.
           EXPECT_EQ(engine.FindObject("/Canvas/Menu/Pause/Label")->GetComponent<Text>()->text, "Pause (Esc)");
           EXPECT_EQ(engine.FindObject("/MapCanvas/MiniMap/Label")->GetComponent<Text>()->text, "MAP (M)");
           s.Tap(XK_Escape);
         },
         100});
  s.Add({"paused: settings", [&] { return menu->isOpen() && s.PointerFree() && Time::timeScale() == 0; },
         [&] { s.Click("/Canvas/PauseMenu/Buttons/Settings"); }});
  s.Add({"a wider view", [&] { return s.Shown("/Canvas/PauseMenu/Settings/Field of view/More"); },
         [&] { s.Click("/Canvas/PauseMenu/Settings/Field of view/More"); }});
  s.Add({"back", [&] { return Camera::main()->fieldOfView > fov; },
         [&] { s.Click("/Canvas/PauseMenu/Settings/Back"); }});
  s.Add({"resume", [&] { return s.Shown("/Canvas/PauseMenu/Buttons/Resume"); },
         [&] { s.Click("/Canvas/PauseMenu/Buttons/Resume"); }});
  s.Add({"playing again", [&] { return !menu->isOpen() && Time::timeScale() == 1 && !s.PointerFree(); }, [] {}, 100});
  s.Run(1200);
  EXPECT_GT(Camera::main()->fieldOfView, fov) << "the setting stays after Back and Resume";
}

}  // namespace
}  // namespace cape
