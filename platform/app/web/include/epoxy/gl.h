#pragma once
// The web build's stand-in for the GL loader's header: the browser's WebGL 2 is OpenGL ES 3.0,
// linked directly, so the renderer's sources compile unchanged against the ES 3.0 headers.
#ifndef __EMSCRIPTEN__
#error "this header is only for the web build"
#endif
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
