/*
 * Provides one OpenGL context without a window, and one GlRenderer on it, for the whole process.
 * CreateContext tries the EGL platforms in turn, and TryDisplay attempts desktop GL and then GLES
 * on each display. The outcome is kept in a single Offscreen state, so a failure is remembered and
 * reported again, not retried. Callers go through MakeOffscreenContextCurrent, which
 * OffscreenRenderer also does before it touches the renderer. The state has no lock.
 */
#include "platform/render/OffscreenContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/render/GlRenderer.h"

namespace cape {

namespace {

// `tried` and `rendererFailed` record that an attempt was made, which tells "not yet" apart from
// "failed".
struct Offscreen {
  bool tried = false;
  bool ok = false;
  std::string error;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  std::unique_ptr<GlRenderer> renderer;
  bool rendererFailed = false;
  std::string rendererError;
};

// Kept to the end of the process: the driver may already be unloaded when static objects die.
Offscreen& State() {
  static Offscreen* s = new Offscreen;
  return *s;
}

bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  // Matches whole names only: a hit must start the list or follow a space, and end at a space or
  // the end of the list. Otherwise a name would also be found inside a longer one that begins with
  // it.
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

std::string EglErrorText(EGLint e) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "EGL error 0x%04x", static_cast<unsigned>(e));
  return buf;
}

// Initialises `display` and makes a context on it current: desktop GL 3.3 core, else GLES 3.0.
bool TryDisplay(Offscreen& s, EGLDisplay display, std::string& why) {
  if (display == EGL_NO_DISPLAY) {
    why = "no display";
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    why = "eglInitialize failed (" + EglErrorText(eglGetError()) + ")";
    return false;
  }
  const char* ext = eglQueryString(display, EGL_EXTENSIONS);
  // With this extension a context can be current with no surface at all; without it a small
  // pbuffer is made below.
  const bool surfaceless = HasExtension(ext, "EGL_KHR_surfaceless_context");
  struct Api {
    EGLenum api;
    EGLint renderable;
    EGLint attribs[7];
  };
  const Api apis[] = {
      {EGL_OPENGL_API, EGL_OPENGL_BIT,
       {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE}},
      {EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT, {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE}},
  };
  for (const Api& a : apis) {
    if (!eglBindAPI(a.api)) continue;
    // A surface type of 0 accepts any config. Leaving the attribute out would make EGL ask for
    // window support, which an offscreen display may not offer.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, a.renderable,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
    // Without a config, a context can be created only if the display allows contexts that have
    // none.
    if (!config && !HasExtension(ext, "EGL_KHR_no_config_context")) continue;
    EGLContext ctx = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, a.attribs);
    if (ctx == EGL_NO_CONTEXT) continue;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless && config) {
      // The size hardly matters: the surface exists so that the context has something to be bound
      // to.
      const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
      surface = eglCreatePbufferSurface(display, config, pb);
    }
    if (eglMakeCurrent(display, surface, surface, ctx)) {
      s.display = display;
      s.context = ctx;
      s.surface = surface;
      return true;
    }
    // Undoes this attempt before the next API is tried.
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglDestroyContext(display, ctx);
  }
  why = "no OpenGL 3.3 or OpenGL ES 3.0 context could be made";
  eglTerminate(display);
  return false;
}

bool CreateContext(Offscreen& s) {
  // Without a GPU render node Mesa's hardware paths fail; its software rasteriser still works.
  bool renderNode = false;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) renderNode = true;
  // Must run before a display is initialised, as Mesa reads the variable when it loads a driver.
  // The final 0 keeps a value the user has already set.
  if (!renderNode) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  // Asking without a display returns the client extensions, which tell which platforms can be
  // opened. The result is null where EGL does not support this query, and HasExtension then
  // answers false.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  std::string tried;
  std::string why;
  if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
    if (TryDisplay(s, eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), why)) return true;
    tried += "surfaceless: " + why + "; ";
  }
  if (HasExtension(client, "EGL_EXT_platform_device")) {
    EGLDeviceEXT devices[8];
    EGLint n = 0;
    if (eglQueryDevicesEXT(8, devices, &n))
      for (EGLint i = 0; i < n; ++i) {
        if (TryDisplay(s, eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr), why)) return true;
        tried += "device " + std::to_string(i) + ": " + why + "; ";
      }
  }
  if (TryDisplay(s, eglGetDisplay(EGL_DEFAULT_DISPLAY), why)) return true;
  tried += "default display: " + why;
  // Gathers the reason from each route tried, so one message explains the whole failure.
  s.error = "no offscreen OpenGL context (" + tried + ")";
  return false;
}

}  // namespace

bool MakeOffscreenContextCurrent(std::string* error) {
  Offscreen& s = State();
  if (!s.tried) {
    s.tried = true;
    // On success TryDisplay leaves the context current, so the first call needs no further
    // eglMakeCurrent.
    s.ok = CreateContext(s);
  } else if (s.ok && eglGetCurrentContext() != s.context) {
    if (!eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
      if (error) *error = "the offscreen context cannot be made current (" + EglErrorText(eglGetError()) + ")";
      return false;
    }
  }
  if (!s.ok && error) *error = s.error;
  return s.ok;
}

// Unbinds the context from the calling thread but destroys nothing. A context can be current on
// only one thread at a time, so another thread can take it over only after this.
void ReleaseOffscreenContext() {
  Offscreen& s = State();
  if (s.ok && eglGetCurrentContext() == s.context) eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// The renderer stays owned by the state, so callers must not delete it. It is created on first
// use, after the context is current because its GL calls need one.
GlRenderer* OffscreenRenderer(std::string* error) {
  if (!MakeOffscreenContextCurrent(error)) return nullptr;
  Offscreen& s = State();
  if (!s.renderer && !s.rendererFailed) {
    s.renderer = GlRenderer::Create(&s.rendererError);
    s.rendererFailed = !s.renderer;
  }
  if (!s.renderer && error) *error = s.rendererError;
  return s.renderer.get();
}

}  // namespace cape
