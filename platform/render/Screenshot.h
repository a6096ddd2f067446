#pragma once
// Pictures of the current frame as PNG files.
#include <string>

namespace cape {

// Draws the current engine's frame (every camera and the UI, as they stand now) at width x
// height and writes it to `pngPath`. Uses the window's GL context when one is attached, else
// the process's offscreen context (OffscreenContext.h), so it works without a display. False,
// with the reason in `error`, when nothing could be drawn or written.
bool SaveScreenshot(const std::string& pngPath, int width, int height, std::string* error);

// PNG bytes of an RGBA picture given bottom row first (as OpenGL reads it back); alpha is
// written opaque.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rgbaBottomUp, std::string* error);

}  // namespace cape
