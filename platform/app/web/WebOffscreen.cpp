// The browser has one GL context, the page's canvas: there is no offscreen one to make.
#ifdef __EMSCRIPTEN__

#include "platform/render/OffscreenContext.h"

namespace cape {

namespace {
constexpr const char* kWhy = "the browser build draws only into the page's canvas";
}

bool MakeOffscreenContextCurrent(std::string* error) {
  if (error) *error = kWhy;
  return false;
}

GlRenderer* OffscreenRenderer(std::string* error) {
  if (error) *error = kWhy;
  return nullptr;
}

void ReleaseOffscreenContext() {}

}  // namespace cape

#endif  // __EMSCRIPTEN__
