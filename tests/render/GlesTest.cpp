// The renderer on an OpenGL ES 3.0 context (what the web build gets): its shaders, written
// once, compile in the ES dialect and a frame draws.
#include <gtest/gtest.h>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// Switches the thread from the desktop context to an ES one, builds a scene, draws one small frame
// to memory and puts the desktop context back. Machines without EGL or ES 3.0 skip the test.
TEST(RenderGles, TheSameShadersRunOnOpenGlEs3) {
  std::string why;
  if (!MakeOffscreenContextCurrent(&why)) GTEST_SKIP() << "no EGL: " << why;
  EGLDisplay display = eglGetCurrentDisplay();
  // Kept so that it can be made current again at the end.
  EGLContext desktop = eglGetCurrentContext();
  // eglCreateContext makes a context for whichever API is bound to the thread, so this has to come
  // first, and the ways out below bind desktop OpenGL again.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) GTEST_SKIP() << "EGL offers no OpenGL ES";
  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
  EGLContext es = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
  if (es == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, es)) {
    eglBindAPI(EGL_OPENGL_API);
    GTEST_SKIP() << "no OpenGL ES 3.0 context";
  }
  ASSERT_FALSE(epoxy_is_desktop_gl());

  {
    // World and renderer live in this inner block so that they are destroyed while the ES context
    // is still current.
    test::SceneTestContext world;
    GameObject* cam = world.Spawn("Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 1, -5});
    cam->AddComponent<Camera>();
    world.Spawn("Sun")->AddComponent<Light>()->transform().setEulerAngles({45, 0, 0});
    GameObject* box = world.Spawn("Box");
    box->AddComponent<MeshFilter>();
    box->AddComponent<MeshRenderer>();
    // A box of every pattern, burnt and not: each takes a program variant of its own.
    for (int p = 0; p < kMaterialPatterns * 2; ++p) {
      GameObject* o = world.Spawn("Patterned");
      // Two rows of boxes: the plain ones at z = 2 and the burnt ones at z = 3, each row starting
      // at x = -3 with one unit between neighbours.
      o->transform().setPosition({static_cast<float>(p % kMaterialPatterns) - 3, 0, 2.0f + static_cast<float>(p / kMaterialPatterns)});
      o->AddComponent<MeshFilter>();
      Material m;
      m.pattern = static_cast<MaterialPattern>(p % kMaterialPatterns);
      m.burnt = p >= kMaterialPatterns;
      o->AddComponent<MeshRenderer>()->sharedMaterial = MaterialRef::Make(m);
    }
    auto* line = world.Spawn("Line")->AddComponent<LineRenderer>();
    line->positions = {{-1, 1, 0}, {1, 2, 0}};
    world.Spawn("Fire")->AddComponent<ParticleSystem>()->ApplyPreset("fire");
    world.Spawn("Hero")->AddComponent<HumanoidFigure>();  // skinned, with the cloth cape
    world.Step(3);

    std::string error;
    // Created only now, with the ES context current, since shaders compile against the current
    // context.
    std::unique_ptr<GlRenderer> gl = GlRenderer::Create(&error);
    ASSERT_NE(gl, nullptr) << error;
    RenderSystem& rs = *world.engine.GetSystem<RenderSystem>();
    const FramePlan plan = rs.BuildFramePlan(64, 36);
    std::vector<std::uint8_t> pixels;
    RenderStats stats;
    EXPECT_TRUE(gl->DrawToPixels(plan, nullptr, pixels, &stats, &error)) << error;
    // Four bytes a pixel: 64 * 36 * 4 = 9216.
    EXPECT_EQ(pixels.size(), 64u * 36 * 4);
    EXPECT_GE(stats.drawCalls, 8) << "shadows (meshes, figures), box, cape, figure, sky, line, sprites, the scaled picture";
    ASSERT_FALSE(plan.views.empty());
    // Makes sure the figure really was in the plan; otherwise the frame could succeed without
    // using the skinned path.
    EXPECT_FALSE(plan.views[0].skinned.empty());
  }
  // Released before it is destroyed, because EGL puts off destroying a context that is still
  // current. The API is bound back before the desktop context is made current.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, es);
  eglBindAPI(EGL_OPENGL_API);
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, desktop);
}

}  // namespace
}  // namespace cape
