#pragma once
// Shared by the drawing benchmarks: Mesa's software renderer on an offscreen context, and the
// first frame drawn before timing (shaders compiled, meshes and the shadow map made).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/OffscreenContext.h"
#include "platform/render/RenderSystem.h"

namespace cape::bench {

// False (the benchmark skipped with the reason) when there is no offscreen GL context.
inline bool StartOffscreenGl(benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  std::string why;
  if (MakeOffscreenContextCurrent(&why)) return true;
  state.SkipWithError(("no offscreen GL context: " + why).c_str());
  return false;
}

// Draws one 960 x 540 frame untimed; false (the benchmark skipped) when it cannot.
inline bool WarmUp(RenderSystem& rs, benchmark::State& state) {
  std::string why;
  std::vector<std::uint8_t> pixels;
  if (rs.DrawToPixels(960, 540, pixels, &why)) return true;
  state.SkipWithError(why.c_str());
  return false;
}

}  // namespace cape::bench
