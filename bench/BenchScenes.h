#pragma once
// Scenes of the real assets for benchmarks: a headless engine (silent audio) made current and
// pointed at assets/, with a build scene loaded and settled for a few frames.
#include <benchmark/benchmark.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"

namespace cape {

// Loads the build scene `name` into `engine` and runs `settleFrames` frames of `frame` seconds.
// False (and the benchmark skipped) when the build list has no such scene.
inline bool LoadBenchScene(Engine& engine, benchmark::State& state, const char* name, float frame = 0.05f,
                           int settleFrames = 10) {
  AudioSystem::SetHeadless(true);
  engine.MakeCurrent();
  AssetDatabase::Current().SetRoot(CAPE_SOURCE_DIR "/assets");
  const BuildScene* scene = engine.scenes().FindBuildScene(name);
  if (!scene) {
    state.SkipWithError((std::string("no ") + name + " scene in the build list").c_str());
    return false;
  }
  engine.scenes().LoadSceneNow(*scene);
  for (int i = 0; i < settleFrames; ++i) engine.Frame(frame);
  return true;
}

}  // namespace cape
