#pragma once
// The process's offscreen GL context, for drawing without a window (screenshots headless, in
// CI, benchmarks). Made once, on first use, with EGL: Mesa's surfaceless platform first, then
// EGL's device platform, then the default display with a small pbuffer; a desktop OpenGL 3.3
// core context where it can, else OpenGL ES 3.0. With no GPU, Mesa's software rasteriser
// (llvmpipe) serves; LIBGL_ALWAYS_SOFTWARE is set when the caller has not chosen.
#include <string>

namespace cape {

class GlRenderer;

// Makes the offscreen context current on this thread; false (with the reason) when no EGL
// context can be made. Later calls after a failure fail at once with the same reason.
bool MakeOffscreenContextCurrent(std::string* error);
// The renderer of the offscreen context (made current), or nullptr with the reason.
GlRenderer* OffscreenRenderer(std::string* error);
// Leaves no offscreen context current on this thread (before a window makes its own current:
// a thread must not hold an EGL and a GLX context at once).
void ReleaseOffscreenContext();

}  // namespace cape
