// A libFuzzer target for every data file the game reads. The first byte of an input picks the
// kind of file, the rest is its text: 's' scene, 't' template, 'a' animator controller,
// 'p' project.json, 'i' runner input file (any other byte: its value modulo 5, in that order).
// Each input is written into a copy of the game's assets folder and loaded the way the game
// loads it; a scene that loads runs a few frames and is dumped. Bad data must end in a
// DataError: any other exception, a crash, a hang, a sanitizer report or an object whose
// position is not a finite number after the frames is a finding.
//
// Run through scripts/fuzz.sh, which builds this with clang and runs it on tests/fuzz/corpus.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/InputScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/Dump.h"
#include "platform/input/Input.h"
#include "platform/physics/LayerCollisionMatrix.h"

namespace fs = std::filesystem;

namespace {

enum Kind { kScene, kTemplate, kAnimator, kProject, kInput, kKinds };

Kind KindOf(std::uint8_t b) {
  switch (b) {
    case 's': return kScene;
    case 't': return kTemplate;
    case 'a': return kAnimator;
    case 'p': return kProject;
    case 'i': return kInput;
    default: return static_cast<Kind>(b % kKinds);
  }
}

// The folders an input is written into, made once per process.
struct Workspace {
  std::string assets;   // a copy of the game's assets; scene 0 is the file under test
  std::string project;  // a folder of its own for project.json
  std::string scene, templ, animator, input;

  Workspace() {
    char tmpl[] = "/tmp/cape-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    const fs::path root = tmpl;
    assets = (root / "assets").string();
    project = (root / "project").string();
    fs::copy(fs::path(CAPE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    fs::create_directories(project);
    // Build index 0 of the game's project is the scene under test.
    scene = AssetsPathOfScene0();
    templ = assets + "/templates/Fuzz.json";
    animator = assets + "/animators/Fuzz.json";
    input = (root / "input.json").string();
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(fs::path(assets).parent_path(), ec);
  }

  std::string AssetsPathOfScene0() const {
    cape::Engine engine;
    engine.MakeCurrent();
    cape::AssetDatabase::Current().SetRoot(assets);
    return engine.scenes().FindBuildScene(0)->file;
  }
};

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
void Write(const std::string& path, const std::string& text) {
  Write(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Loads build scene 0 of the engine's assets, runs a few frames and dumps every object.
void LoadAndRun(cape::Engine& engine) {
  engine.scenes().LoadSceneNow(*engine.scenes().FindBuildScene(0));
  for (int i = 0; i < 3; ++i) engine.Frame(0.05f);
  (void)cape::DumpObjects(engine);
  // Data the loader accepts must keep every object somewhere: a position that went NaN or
  // infinite means a value out of any sound range got through.
  engine.ForEachLiveObject([](cape::GameObject& o) {
    const cape::Vec3 p = o.transform().position();
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) return;
    std::fprintf(stderr, "data fuzzer: %s is at (%g, %g, %g) after the frames\n", o.path().c_str(), p.x, p.y, p.z);
    std::abort();
  });
}

void RunOne(Workspace& ws, Kind kind, const std::uint8_t* data, std::size_t size) {
  cape::Engine engine;
  engine.MakeCurrent();
  cape::AssetDatabase& db = cape::AssetDatabase::Current();
  switch (kind) {
    case kScene:
      db.SetRoot(ws.assets);
      Write(ws.scene, data, size);
      LoadAndRun(engine);
      break;
    case kTemplate:
      db.SetRoot(ws.assets);
      Write(ws.templ, data, size);
      Write(ws.scene, R"({"objects": [{"template": "templates/Fuzz.json"}, {"template": "templates/Fuzz.json", "name": "Copy"}]})");
      LoadAndRun(engine);
      break;
    case kAnimator:
      db.SetRoot(ws.assets);
      Write(ws.animator, data, size);
      Write(ws.scene, R"({"objects": [{"name": "A", "components": [
        {"type": "Animator", "fields": {"controller": "animators/Fuzz.json"}}]}]})");
      LoadAndRun(engine);
      break;
    case kProject:
      Write(ws.project + "/project.json", data, size);
      db.SetRoot(ws.project);
      cape::Input::Current().ReloadAxes();
      cape::LayerCollisionMatrix::FromProject(db.project());
      break;
    case kInput:
      Write(ws.input, data, size);
      (void)cape::InputScript::Load(ws.input);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace* ws = [] {
    cape::AudioSystem::SetHeadless(true);
    return new Workspace();
  }();
  if (size == 0) return 0;
  const Kind kind = KindOf(data[0]);
  try {
    RunOne(*ws, kind, data + 1, size - 1);
  } catch (const cape::DataError&) {
    // The expected end of bad data: one message naming the file and the place.
  } catch (const std::exception& e) {
    std::fprintf(stderr, "data fuzzer: kind %d ended in an exception that is not a data error: %s\n", static_cast<int>(kind), e.what());
    std::abort();
  }
  return 0;
}
