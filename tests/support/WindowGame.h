#pragma once
// What the window tests share: the game as the runner makes it, a scratch folder for its saved
// values, and where a UI object sits in the window.
#include <SDL2/SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/app/Window.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/storage/SavedValues.h"
#include "platform/ui/RectTransform.h"

namespace cape::test {

// The centre of a UI object in window points (origin top left), from its last layout;
// {-1, -1} when there is no such object.
inline SDL_Point CentreOf(Engine& engine, const std::string& path) {
  GameObject* o = engine.FindObject(path);
  RectTransform* r = o ? o->GetComponent<RectTransform>() : nullptr;
  if (!r) return {-1, -1};
  // The layout is in the engine's screen pixels, which the window scales to its own size.
  const Rect& s = r->screenRect();
  const WindowMetrics m = CurrentWindowMetrics();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float cx = s.center().x, cy = s.center().y;
  const float sx = w > 0 ? static_cast<float>(m.width) / w : 1;
  const float sy = h > 0 ? static_cast<float>(m.height) / h : 1;
  return {static_cast<int>(cx * sx), static_cast<int>((h - cy) * sy)};
}

// A game engine as the runner makes one: the project's assets, a store of saved values, the
// scene of the build list named `scene` (the first one when empty), sound off.
struct WindowGame {
  explicit WindowGame(const std::string& saveDir, const std::string& scene = "Gameplay") {
    AudioSystem::SetHeadless(true);
    engine.MakeCurrent();
    AssetDatabase::Current().SetRoot(std::string(CAPE_SOURCE_DIR) + "/assets");
    Input::Current().ReloadAxes();
    SavedValues::Current().Open(saveDir);
    const BuildScene* first = scene.empty() ? engine.scenes().FindBuildScene(0) : engine.scenes().FindBuildScene(scene);
    if (!first) throw std::runtime_error("no scene " + scene);
    engine.scenes().LoadSceneNow(*first);
  }
  Engine engine;
};

struct TempDir {
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "cape-window-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("no temp dir");
    path = t;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace cape::test
