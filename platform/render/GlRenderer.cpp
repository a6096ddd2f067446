/*
 * Draws a frame plan with OpenGL 3.3 or ES 3.0. A frame runs in a fixed order: shadow map, then
 * each view (opaque meshes, sky, blended meshes, lines, sprites), then scaling or FXAA to the
 * target, then the UI. GPU copies of meshes, textures and targets are made when first needed and
 * refreshed when their version or size changes. GL state carries over from one step to the next,
 * so each pass sets what it relies on, and the GL context must be current for every call,
 * destruction included.
 */
#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Shaders.h"

namespace cape {

// The vertex attribute pointers rely on these layouts. An instance is a matrix of 16 floats and
// three Vec4, so 28 floats or 112 bytes; a field added or padded without changing the pointers
// would shift what the shaders read.
static_assert(sizeof(MeshInstance) == 112, "MeshInstance is uploaded as 28 packed floats");
static_assert(sizeof(ColorVertex) == 28, "ColorVertex is uploaded as 7 packed floats");
static_assert(sizeof(SpriteVertex) == 36, "SpriteVertex is uploaded as 9 packed floats");
static_assert(sizeof(UiVertex) == 32, "UiVertex is uploaded as 8 packed floats");

namespace {

// Keeps uniform locations by name so that each is asked of the driver once. A name the program
// does not use is cached as -1, which the glUniform calls ignore. The cache belongs to one id, so
// a Program must not be linked again under a new id while it holds entries.
struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> locations;
  GLint U(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint l = glGetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

// Returns 0 on failure, with the shader's name, the stage and the driver's log in the error; the
// shader object is already deleted then.
GLuint CompileStage(GLenum stage, const std::string& source, const char* name, std::string* error) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("the ") + name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader does not compile: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds both stages and joins them. On failure p.id is left at 0, which LitProgram relies on to
// recognise a variant that cannot be drawn.
bool Link(Program& p, const shaders::Program& src, shaders::Dialect dialect, std::string* error, const std::string& defines = {}) {
  GLuint vs = CompileStage(GL_VERTEX_SHADER, shaders::Shader(src.vertex, dialect, defines), src.name, error);
  if (!vs) return false;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, shaders::Shader(src.fragment, dialect, defines), src.name, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("the ") + src.name + " program does not link: " + log;
    glDeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  return true;
}

// Filtering of the bound 2D texture, clamped at its edges.
void SetSampling(GLint filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// glm keeps matrices in column order as GL expects, hence no transpose.
void SetMat4(GLint loc, const glm::mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }
void SetVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
// Colours in the plan are display colours; the shaders light in linear light.
Vec3 Linear(Vec3 c) { return glm::pow(glm::max(c, Vec3(0)), Vec3(2.2f)); }
// A light's colour times intensity: the colour to linear, the intensity kept as a factor.
Vec3 LinearLight(Vec3 c) {
  // Only the hue goes through the curve when a channel exceeds 1. For (2, 1, 0), k is 2 and the
  // result about (2, 0.44, 0); the curve applied directly would raise the 2 to about 4.6.
  const float k = std::max({c.x, c.y, c.z});
  return k > 1 ? Linear(c / k) * k : Linear(c);
}

// The GPU copy of one mesh. The weak pointer lets PruneMeshes see that the mesh is gone without
// this copy keeping it alive, and the version tells whether the buffers are behind the data.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  std::uint64_t version = 0;
  std::weak_ptr<const MeshData> source;
};

struct GpuTexture {
  GLuint id = 0;
  std::uint64_t version = 0;
};

// The colour name is either a texture or a renderbuffer; colorIsRenderbuffer decides which delete
// call FreeTarget uses, so the two must be set together.
struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  bool colorIsRenderbuffer = false;  // offscreen frames: read back, never sampled
  int width = 0, height = 0;
};

}  // namespace

// Texture units have fixed roles: 0 for the UI's and the final pass's picture, 1 for the shadow
// map, 2 for the skin texels, 3 for the depth copy. Code that switches to another unit goes back
// to unit 0, because the texture uploads bind to whichever unit is active.
struct GlRenderer::Impl {
  std::string description;
  Program depth, sky, color, sprite, ui, depthSkinned, post;
  // The lit programs by LitVariant::Key(), compiled when first drawn with; a variant that
  // does not compile draws nothing (its error in variantError).
  std::map<int, Program> litVariants, skinnedVariants;
  std::string variantError;
  shaders::Dialect dialect = shaders::Dialect::Desktop330;
  RenderTarget scene;  // the cameras' picture before it is scaled to the frame
  GLuint depthCopyFbo = 0, depthCopy = 0;  // the scene's depth, copied for soft particles
  int depthCopyW = 0, depthCopyH = 0;
  GLuint emptyVao = 0;
  // Shared by all mesh draws and refilled by each DrawBatches call.
  GLuint instanceVbo = 0;
  GLuint lineVao = 0, lineVbo = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiEbo = 0;
  GLuint whiteTexture = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  // The figures' palettes and bones: one texture for the shadow pass and one per view of the
  // frame, so that filling one never waits for draws still reading another.
  std::vector<GLuint> skinTextures;
  std::size_t skinUsed = 0;  // textures filled this frame
  std::vector<Vec4> skinStaging;
  static constexpr int kSkinTextureWidth = 1024;
  int shadowResolution = 0;
  RenderTarget offscreen;
  // By the mesh's id rather than its address, since an address can be reused by another mesh.
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::map<TextureHandle, GpuTexture> textures;
  std::map<TextureHandle, RenderTarget> targets;
  std::vector<MeshInstance> staging;
  GLsync inFlight = nullptr;  // the offscreen frame submitted and not waited for
  int drawsSincePrune = 0;
  RenderStats stats;

  // Names still at 0 are skipped here or ignored by GL. The frame in flight is waited for first,
  // so its fence is released too.
  ~Impl() {
    WaitForFrameInFlight();
    for (auto& [id, m] : meshes) FreeMesh(m);
    for (auto& [h, t] : textures) glDeleteTextures(1, &t.id);
    for (auto& [h, t] : targets) FreeTarget(t);
    FreeTarget(offscreen);
    FreeTarget(scene);
    if (depthCopyFbo) glDeleteFramebuffers(1, &depthCopyFbo);
    if (depthCopy) glDeleteTextures(1, &depthCopy);
    for (Program* p : {&depth, &sky, &color, &sprite, &ui, &depthSkinned, &post})
      if (p->id) glDeleteProgram(p->id);
    for (auto* variants : {&litVariants, &skinnedVariants})
      for (auto& [key, p] : *variants)
        if (p.id) glDeleteProgram(p.id);
    GLuint vaos[] = {emptyVao, lineVao, spriteVao, uiVao};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[] = {instanceVbo, lineVbo, spriteVbo, uiVbo, uiEbo};
    glDeleteBuffers(5, buffers);
    glDeleteTextures(1, &whiteTexture);
    glDeleteTextures(1, &shadowTexture);
    if (!skinTextures.empty()) glDeleteTextures(static_cast<GLsizei>(skinTextures.size()), skinTextures.data());
    glDeleteFramebuffers(1, &shadowFbo);
  }

  // Waits up to 60 seconds, the timeout being in nanoseconds. The flush bit makes sure that the
  // fence itself reaches the driver; otherwise the wait could last for commands never sent.
  void WaitForFrameInFlight() {
    if (!inFlight) return;
    glClientWaitSync(inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{60} * 1000000000);
    glDeleteSync(inFlight);
    inFlight = nullptr;
  }

  // Draws the plan into the offscreen target; `wait`: until it is drawn, else it is only
  // handed to the rasteriser (after the frame handed over before is drawn).
  bool Offscreen(const FramePlan& plan, const UiDrawList* overlay, RenderStats* out, std::string* error, bool wait) {
    if (plan.width <= 0 || plan.height <= 0) {
      if (error) *error = "the picture has no pixels";
      return false;
    }
    // Keeps at most one submitted frame outstanding, and lets the target below be resized only
    // after the earlier picture is done.
    WaitForFrameInFlight();
    // Drops errors left from before, so that the check in DrawToPixels sees those of this frame.
    // The loop is bounded because a broken context may go on reporting errors.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (offscreen.width != plan.width || offscreen.height != plan.height || !offscreen.fbo) {
      if (!MakeTarget(offscreen, plan.width, plan.height, false)) {
        if (error) *error = "the offscreen framebuffer is incomplete";
        return false;
      }
    }
    // The target is kept between frames and remade only when the size changes.
    RenderStats s = Draw(plan, offscreen.fbo, overlay);
    if (out) *out = s;
    if (wait) {
      glFinish();
    } else {
      // The fence comes after all of the frame's commands, and the flush hands them over so that
      // drawing starts while the caller goes on.
      inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      glFlush();
    }
    // The frame is already drawn and its stats are filled at this point; the copies whose lit
    // variant did not build are missing from it. The message stays set, so later offscreen frames
    // report it as well.
    if (!variantError.empty()) {
      if (error) *error = variantError;
      return false;
    }
    return true;
  }

  static void FreeMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  static void FreeTarget(RenderTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color && t.colorIsRenderbuffer) glDeleteRenderbuffers(1, &t.color);
    else if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    // Back to names of 0 and no size, which the callers' checks read as a target still to be made.
    t = {};
  }

  // Checks the version, then links the programs, then makes the shared buffers and vertex arrays.
  // It stops at the first failure and leaves what was made so far to the destructor.
  bool Init(std::string* error) {
    const bool desktop = epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    // epoxy gives the version as ten times the major plus the minor: 33 is 3.3, and 45 prints as
    // 4.5.
    if ((desktop && version < 33) || (!desktop && version < 30)) {
      if (error) *error = "the GL context offers version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                          (desktop ? ", the renderer needs OpenGL 3.3" : ", the renderer needs OpenGL ES 3.0");
      return false;
    }
    description = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " / " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    dialect = desktop ? shaders::Dialect::Desktop330 : shaders::Dialect::Es300;
    // The plain lit variants up front: a broken shader shows at once, not at the first draw.
    if (!LitProgram(false, {}, error) || !LitProgram(true, {}, error) || !Link(depth, shaders::kDepth, dialect, error) ||
        !Link(sky, shaders::kSky, dialect, error) || !Link(color, shaders::kColor, dialect, error) ||
        !Link(sprite, shaders::kSprite, dialect, error) || !Link(ui, shaders::kUi, dialect, error) ||
        !Link(depthSkinned, shaders::kDepthSkinned, dialect, error) ||
        !Link(post, shaders::kPost, dialect, error))
      return false;

    // The sky and the final pass draw three vertices without any attributes, but a core profile
    // still wants a vertex array bound.
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);

    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    // The vertex array remembers the buffer bound at the time of each pointer call. Later draws
    // only refill that buffer under the same name, so the pointers are set once here.
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<void*>(offsetof(ColorVertex, color)));

    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, color)));

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiEbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // The index buffer binding is part of the vertex array, so it has to be made while uiVao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    // Stands in wherever a texture is missing, so that a sampler has something complete to read.
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // A one-texel shadow map until the first shadowed frame, so the shadow sampler is always
    // bound to a depth texture.
    if (!EnsureShadowMap(1, error)) return false;
    return true;
  }

  Program* LitProgram(bool skinned, const shaders::LitVariant& variant, std::string* error = nullptr) {
    // Skinned and plain programs with the same key differ, hence two maps. A variant that fails is
    // stored with id 0, so it is not compiled again at every draw. The returned pointer stays good
    // while other variants are added, since map nodes do not move; DrawLit compares such pointers.
    auto& variants = skinned ? skinnedVariants : litVariants;
    auto it = variants.find(variant.Key());
    if (it == variants.end()) {
      Program p;
      std::string why;
      if (!Link(p, skinned ? shaders::kLitSkinned : shaders::kLit, dialect, &why, shaders::LitDefines(variant))) {
        variantError = why;
        if (error) *error = why;
      }
      it = variants.emplace(variant.Key(), std::move(p)).first;
    }
    return it->second.id ? &it->second : nullptr;
  }

  // The lit variant that draws `inst` (its pattern, burnt look, shadow lookup) in a view lit by
  // `pointLights` lamps.
  static shaders::LitVariant VariantOf(const MeshInstance& inst, const ShadowPlan& shadow, int pointLights) {
    shaders::LitVariant v;
    // The pattern travels as a float and is rounded to the nearest whole number, 1.6 becoming 2,
    // then held within the known patterns.
    v.pattern = std::clamp(static_cast<int>(inst.params.y + 0.5f), 0, kMaterialPatterns - 1);
    v.burnt = inst.params.z > 0.5f;
    v.shadows = shadow.enabled && inst.params.w > 0.5f;
    v.softShadows = shadow.soft;
    // The light count is part of the key, so views lit by different numbers of lamps use different
    // programs.
    v.pointLights = pointLights;
    return v;
  }

  bool EnsureShadowMap(int resolution, std::string* error) {
    // Nothing is rebound in this case, so callers must bind the framebuffer or texture themselves.
    if (shadowTexture && shadowResolution == resolution) return true;
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // Giving the same texture name new storage resizes the map without changing the name the lit
    // shaders are handed.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    SetSampling(GL_LINEAR);
    // Lookups return the result of a depth comparison instead of the depth, and with linear
    // filtering they blend the comparisons of neighbouring texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // A framebuffer with depth alone has to say that it neither draws nor reads colour.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowResolution = resolution;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      if (error) *error = "the shadow map framebuffer is incomplete";
      return false;
    }
    return true;
  }

  // A target can be made in the middle of another pass (the UI draws a render texture that no
  // camera has drawn yet), so the framebuffer bound before is bound again afterwards. A new
  // target starts transparent black rather than with whatever the memory held.
  static bool MakeTarget(RenderTarget& t, int w, int h, bool sampled) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // The old contents are lost, whatever the new size is.
    FreeTarget(t);
    t.width = w;
    t.height = h;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (sampled) {
      glGenTextures(1, &t.color);
      glBindTexture(GL_TEXTURE_2D, t.color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      SetSampling(GL_LINEAR);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    } else {
      GLuint rb = 0;
      glGenRenderbuffers(1, &rb);
      glBindRenderbuffer(GL_RENDERBUFFER, rb);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
      t.color = rb;
      t.colorIsRenderbuffer = true;
    }
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // Same format as the copy made in CopySceneDepth; a depth blit needs both sides to match.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
      // glClear obeys the scissor, so a small rectangle left by the UI would leave the rest of the
      // new target unset. The clear colour and the scissor switch are put back for the pass that
      // was interrupted.
      const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
      GLfloat clear[4] = {0, 0, 0, 0};
      glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      glClearColor(clear[0], clear[1], clear[2], clear[3]);
      if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return ok;
  }

  // Vertex data: position, normal, uv, and for skinned meshes bone indices and weights.
  static void Upload(GpuMesh& g, const MeshData& mesh) {
    const bool skin = mesh.skinned();
    const std::size_t stride = skin ? 16 : 8;
    std::vector<float> interleaved;
    interleaved.reserve(mesh.vertexCount() * stride);
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
      const Vec3 p = mesh.positions[i], n = mesh.normals[i];
      const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
      interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
      if (skin) {
        const Vec4 b = mesh.boneIndices[i], w = mesh.boneWeights[i];
        interleaved.insert(interleaved.end(), {b.x, b.y, b.z, b.w, w.x, w.y, w.z, w.w});
      }
    }
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    g.version = mesh.version;
    // The mesh's own vertex array must be bound before the index buffer, or the binding would land
    // in another one.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // A version above 0 means that the mesh has changed since it was made and may well change
    // again, so the driver is told to expect rewrites.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 mesh.version ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), mesh.version ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  }

  // Returns null for a missing mesh or one without indices, and DrawBatches then skips the batch.
  // The pointer remains valid when other meshes are added; only PruneMeshes removes entries, and
  // it runs before a frame's drawing starts.
  GpuMesh* EnsureMesh(const std::shared_ptr<const MeshData>& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    auto it = meshes.find(mesh->id);
    if (it != meshes.end()) {
      // The buffer names stay the same, so the attribute pointers need no change. Whoever alters a
      // mesh has to raise its version, or the old picture stays.
      if (it->second.version != mesh->version) Upload(it->second, *mesh);
      return &it->second;
    }
    GpuMesh g;
    g.source = mesh;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    Upload(g, *mesh);
    const bool skin = mesh->skinned();
    const GLsizei stride = static_cast<GLsizei>((skin ? 16 : 8) * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    if (skin) {
      glEnableVertexAttribArray(10);
      glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
      glEnableVertexAttribArray(11);
      glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12 * sizeof(float)));
    }
    // Attributes 3 to 9 advance once per copy instead of once per vertex: four matrix columns,
    // colour, emission, params. Their pointers are set at each draw in DrawBatches, since the
    // place in the instance buffer differs.
    for (GLuint a = 3; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return &meshes.emplace(mesh->id, g).first->second;
  }

  // The figures' palettes and bones as a float texture (kSkinTextureWidth texels a row).
  void UploadSkin(const std::vector<Vec4>& texels) {
    // The list grows to the largest number of uploads seen in one frame and is then reused, as
    // Draw sets skinUsed back to 0.
    if (skinUsed == skinTextures.size()) {
      GLuint t = 0;
      glGenTextures(1, &t);
      glBindTexture(GL_TEXTURE_2D, t);
      SetSampling(GL_NEAREST);
      skinTextures.push_back(t);
    }
    const GLuint skinTexture = skinTextures[skinUsed++];
    // Rounded up to whole rows: 1500 texels need 2 rows, so 2048 are staged. The zero padding
    // matters because the upload reads complete rows.
    const int rows = static_cast<int>((texels.size() + kSkinTextureWidth - 1) / kSkinTextureWidth);
    skinStaging.assign(static_cast<std::size_t>(rows) * kSkinTextureWidth, Vec4(0));
    std::copy(texels.begin(), texels.end(), skinStaging.begin());
    // The palettes (albedo, emission) in linear light, as the lit shaders take them.
    for (std::size_t block = 0; block + kFigureTexels <= texels.size(); block += kFigureTexels)
      for (int i = 0; i < kFigurePaletteTexels; ++i) {
        Vec4& t = skinStaging[block + static_cast<std::size_t>(i)];
        t = Vec4(Linear(Vec3(t)), t.w);
      }
    // Left bound to unit 2, where the skinned programs look, so this must come right before the
    // draws that use these texels.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, skinTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kSkinTextureWidth, std::max(1, rows), 0, GL_RGBA, GL_FLOAT, skinStaging.data());
    glActiveTexture(GL_TEXTURE0);
  }

  // Drops the GPU copies of meshes nobody holds any more.
  void PruneMeshes() {
    // Looks through the meshes on every 300th frame only.
    if (++drawsSincePrune < 300) return;
    drawsSincePrune = 0;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        FreeMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Gives the texture's name, uploading it first if it is new or its version has changed. It may
  // leave another texture bound, so the caller binds the result itself. Handle 0 and unknown
  // handles give the white texel.
  GLuint Texture(TextureHandle handle) {
    const TextureInfo* info = handle ? TextureStore::Find(handle) : nullptr;
    if (!info) return whiteTexture;
    if (info->renderTarget) {
      // A render texture that no camera has drawn yet is made here, and reads as transparent
      // black.
      RenderTarget* t = Target(handle, *info);
      return t ? t->color : whiteTexture;
    }
    GpuTexture& g = textures[handle];
    if (g.id && g.version == info->version) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // The else closing this branch joins the test after the #endif, so the RGBA case below serves
    // both builds.
    if (info->format == TextureFormat::Alpha8) {
      // WebGL 2 has no texture swizzles: white texels with the coverage as their alpha read
      // the same.
      std::vector<std::uint8_t> rgba(info->pixels.size() * 4, 255);
      for (std::size_t i = 0; i < info->pixels.size(); ++i) rgba[i * 4 + 3] = info->pixels[i];
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, info->width, info->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else
#endif
    if (info->format == TextureFormat::Alpha8) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, info->width, info->height, 0, GL_RED, GL_UNSIGNED_BYTE, info->pixels.data());
      // The single stored channel is read as alpha and the colour channels as 1, so glyph coverage
      // acts as opacity.
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, info->width, info->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, info->pixels.data());
    }
    const GLint filter = info->smooth ? GL_LINEAR : GL_NEAREST;
    // Built from the level just uploaded, so this has to follow the upload.
    if (info->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, info->mipmaps ? (info->smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = info->version;
    return g.id;
  }

  // Remakes the target when the texture's size has changed, which clears its picture. On failure
  // the target is emptied again and null returned: a view into it is then skipped, and a draw
  // reading it gets white.
  RenderTarget* Target(TextureHandle handle, const TextureInfo& info) {
    RenderTarget& t = targets[handle];
    if (t.fbo && t.width == info.width && t.height == info.height) return &t;
    if (!MakeTarget(t, info.width, info.height, true)) {
      FreeTarget(t);
      return nullptr;
    }
    return &t;
  }

  // `use` (lit draws) binds the program for a copy and says whether it can be drawn; copies in
  // a row that take the same program share a draw call.
  // `linear`: the copies' colours and emissions go to linear light (plain lit meshes; the
  // lit shaders take them so: a pow per channel per copy here instead of per pixel).
  // `perBatch` is called before each batch's first draw (the shadow pass sets its culling).
  void DrawBatches(const std::vector<MeshBatch>& batches, const std::function<bool(const MeshInstance&)>& use = {},
                   const std::function<int(const MeshInstance&)>& keyOf = {}, bool linear = false,
                   const std::function<void(const MeshBatch&)>& perBatch = {}) {
    staging.clear();
    // All copies of all batches go into one buffer, uploaded once; the variable first below tracks
    // where the current batch begins in it.
    for (auto& b : batches) staging.insert(staging.end(), b.instances.begin(), b.instances.end());
    // Only the staged copies are changed, so the plan can be drawn again without its colours being
    // converted twice.
    if (linear)
      for (MeshInstance& i : staging) {
        i.color = Vec4(Linear(Vec3(i.color)), i.color.w);
        i.emission = Vec4(Linear(Vec3(i.emission)), i.emission.w);
      }
    if (staging.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // New storage each time lets the driver keep the old contents for draws that still read them
    // instead of waiting.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging.size() * sizeof(MeshInstance)), staging.data(), GL_STREAM_DRAW);
    std::size_t first = 0;
    for (auto& b : batches) {
      const std::size_t n = b.instances.size();
      GpuMesh* g = n ? EnsureMesh(b.mesh) : nullptr;
      if (g && perBatch) perBatch(b);
      for (std::size_t i = 0; g && i < n;) {
        std::size_t end = i + 1;
        // Copies with keys 5, 5, 7 give two draws, the first of 2 copies and the second of 1. Only
        // neighbours are joined, so the order of the copies is kept, which blending depends on.
        if (keyOf) {
          const int key = keyOf(b.instances[i]);
          while (end < n && keyOf(b.instances[end]) == key) ++end;
        } else {
          end = n;
        }
        if (!use || use(b.instances[i])) {
          // Bound again for each run, because EnsureMesh may have uploaded a mesh and changed both
          // bindings, and use may have switched programs.
          glBindVertexArray(g->vao);
          glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
          // GL 3.3 and ES 3.0 cannot start a draw at a later instance, so the pointers are moved
          // instead. With first = 10 and i = 2 the run starts at byte 12 * 112 = 1344.
          const std::size_t base = (first + i) * sizeof(MeshInstance);
          for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(base + c * sizeof(Vec4)));
          glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
          glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(base + offsetof(MeshInstance, emission)));
          glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(base + offsetof(MeshInstance, params)));
          glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - i));
          const std::int64_t triangles = static_cast<std::int64_t>(g->indexCount / 3) * static_cast<std::int64_t>(end - i);
          stats.drawCalls++;
          stats.triangles += triangles;
          stats.instances += static_cast<int>(end - i);
          FlushNowAndThen(triangles);
        }
        i = end;
      }
      // Also counts the copies of a skipped batch, since they take up room in the buffer all the
      // same.
      first += n;
    }
    glBindVertexArray(0);
  }

  // A software rasteriser (llvmpipe) sorts a frame's triangles into screen tiles on this thread
  // and shades them on its own threads only once the commands are flushed: flushing every few
  // thousand triangles lets the shading of what is sorted run beside the sorting of the rest
  // (a fifth to a quarter less time per frame in the city). A hardware driver takes it as a hint.
  static constexpr std::int64_t kTrianglesPerFlush = 4000;
  std::int64_t trianglesSinceFlush = 0;
  void FlushNowAndThen(std::int64_t triangles) {
    // Adds up across batches and passes: after draws of 1500 triangles each, the third brings it
    // to 4500, flushes, and the count starts over.
    trianglesSinceFlush += triangles;
    if (trianglesSinceFlush < kTrianglesPerFlush) return;
    glFlush();
    trianglesSinceFlush = 0;
  }

  void ShadowPass(const ShadowPlan& s) {
    // Held to at least 64 texels a side, which also leaves room inside the border cut off below.
    if (!EnsureShadowMap(std::max(64, s.resolution), nullptr)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowResolution, shadowResolution);
    // Both matter for the clear: a scissor would spare part of the map, and a depth mask left off
    // would make the clear do nothing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The map's border texels stay clear, so that lookups outside it (clamped to its edge) read
    // lit without a test in the lit shader.
    glEnable(GL_SCISSOR_TEST);
    // One texel is left out on every side; a 2048 map is drawn in the 2046 by 2046 square inside
    // it.
    glScissor(1, 1, shadowResolution - 2, shadowResolution - 2);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes, so that surfaces do not
    // shade themselves through rounding.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth.id);
    SetMat4(depth.U("uViewProj"), s.viewProjection);
    // Closed solids cast with their back faces only (half the pixels of the map, and no
    // self-shadowing of their lit sides); open and one-sided casters (planes, cloth) with both.
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    // The culling is set per batch by the mesh's own flag. Neither a use nor a key function is
    // given, so each batch goes out in one draw.
    DrawBatches(s.casters, {}, {}, false, [](const MeshBatch& b) {
      if (b.mesh->closed) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
    });
    // Skinned casters are drawn with both faces, whatever the last batch left set.
    glDisable(GL_CULL_FACE);
    if (!s.skinnedCasters.empty()) {
      // Needed although the views upload their own texels, because the shadow pass carries a
      // separate set of casters.
      UploadSkin(s.skinTexels);
      glUseProgram(depthSkinned.id);
      SetMat4(depthSkinned.U("uViewProj"), s.viewProjection);
      glUniform1i(depthSkinned.U("uSkin"), 2);
      DrawBatches(s.skinnedCasters);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
  }

  // The point lights that light view `v`: its nearest, as many as the quality allows.
  static int PointLightsOf(const FramePlan& plan, const ViewPlan& v) {
    // Two limits apply, the plan's setting and the size of the shader's arrays. The view's lights
    // are expected with the nearest first, since the list is cut off at the end.
    return static_cast<int>(std::min<std::size_t>(v.pointLights.size(), static_cast<std::size_t>(std::clamp(plan.maxPointLights, 0, kMaxPointLights))));
  }

  // Sets everything that a lit program needs for one view. Uniforms belong to the program, so this
  // has to be repeated for each variant and each view.
  void SetLitUniforms(Program& lit, const FramePlan& plan, const ViewPlan& v) {
    glUseProgram(lit.id);
    SetMat4(lit.U("uViewProj"), v.projection * v.view);
    SetVec3(lit.U("uEye"), v.eye);
    SetVec3(lit.U("uSunDir"), plan.sunDirection);
    SetVec3(lit.U("uSunColor"), LinearLight(plan.sunColor));
    SetVec3(lit.U("uAmbientSky"), LinearLight(plan.ambientSky));
    SetVec3(lit.U("uAmbientGround"), LinearLight(plan.ambientGround));
    // Kept above zero, as the fog's start and end may coincide. A fog from 100 to 300 m sends 1 /
    // 200 = 0.005 as its factor.
    const float span = std::max(1e-3f, plan.fogEnd - plan.fogStart);
    glUniform4f(lit.U("uFog"), plan.fogStart, 1.0f / span, plan.fog ? 1.0f : 0.0f, plan.lightsOn);
    SetVec3(lit.U("uFogColor"), Linear(plan.fogColor));
    glUniform1f(lit.U("uExposure"), plan.exposure);
    const ShadowPlan& s = plan.shadow;
    SetMat4(lit.U("uShadowMatrix"), s.viewProjection);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(lit.U("uShadowMap"), 1);
    // Taken from the map's real size, which is 1 until the first shadowed frame.
    const float texel = 1.0f / static_cast<float>(std::max(1, shadowResolution));
    glUniform4f(lit.U("uShadowParams"), 0, s.strength, texel, 0);
    // One texel of the map in metres, from the width of the light's box.
    const float boxWidth = 2.0f / std::max(1e-6f, Magnitude(Vec3(s.viewProjection[0][0], s.viewProjection[1][0], s.viewProjection[2][0])));
    glUniform1f(lit.U("uShadowNormalOffset"), boxWidth * texel * 1.5f);
    const int count = PointLightsOf(plan, v);
    // The slots past the view's lights stay blank: black, far below the city, reaching 1 m.
    float pos[4 * kMaxPointLights] = {}, col[4 * kMaxPointLights] = {};
    // The range of 1 keeps a shader that divides by it from dividing by 0.
    for (int i = count; i < kMaxPointLights; ++i) pos[4 * i + 1] = -1e6f, pos[4 * i + 3] = 1;
    for (int i = 0; i < count; ++i) {
      const PointLightData& p = v.pointLights[static_cast<std::size_t>(i)];
      pos[4 * i] = p.position.x, pos[4 * i + 1] = p.position.y, pos[4 * i + 2] = p.position.z, pos[4 * i + 3] = std::max(1e-3f, p.range);
      const Vec3 c = LinearLight(p.color);
      col[4 * i] = c.x, col[4 * i + 1] = c.y, col[4 * i + 2] = c.z;
    }
    // The full arrays are sent each time, so no lamp of an earlier view stays behind in the
    // program.
    glUniform4fv(lit.U("uPointPos"), kMaxPointLights, pos);
    glUniform4fv(lit.U("uPointColor"), kMaxPointLights, col);
  }

  void DrawSky(const FramePlan& plan, const ViewPlan& v) {
    glEnable(GL_DEPTH_TEST);
    // The sky lies at the far plane, as deep as the cleared buffer, so the strict test used for
    // the meshes would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(sky.id);
    SetMat4(sky.U("uInvViewProj"), glm::inverse(v.projection * v.view));
    SetVec3(sky.U("uEye"), v.eye);
    SetVec3(sky.U("uSky"), Linear(plan.skyColor));
    SetVec3(sky.U("uHorizon"), Linear(plan.horizonColor));
    SetVec3(sky.U("uSunDir"), plan.sunDirection);
    SetVec3(sky.U("uSunColor"), LinearLight(plan.sunColor));
    glUniform4f(sky.U("uFog"), 0, 0, plan.fog ? 1.0f : 0.0f, Clamp01(plan.cloudCover));
    SetVec3(sky.U("uFogColor"), Linear(plan.fogColor));
    glUniform1f(sky.U("uExposure"), plan.exposure);
    // One triangle of three vertices covers the view; no vertex buffer is read.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    stats.drawCalls++;
    stats.triangles += 1;
  }

  // Draws a plain list, three vertices a triangle, from a vertex array set up in Init for the type
  // V. Program, blending and depth state are the caller's.
  template <class V> void DrawTriangles(GLuint vao, GLuint vbo, const std::vector<V>& verts) {
    if (verts.empty()) return;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    glBindVertexArray(0);
    stats.drawCalls++;
    stats.triangles += static_cast<std::int64_t>(verts.size() / 3);
  }

  // Copies the depth of the scaled picture into a texture the sprites read; false if it cannot.
  bool CopySceneDepth() {
    if (!scene.fbo) return false;
    if (!depthCopy || depthCopyW != scene.width || depthCopyH != scene.height) {
      if (!depthCopy) glGenTextures(1, &depthCopy);
      glBindTexture(GL_TEXTURE_2D, depthCopy);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, scene.width, scene.height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
      // Neighbouring depths must not be mixed, as a value between a near edge and a far wall
      // belongs to neither.
      SetSampling(GL_NEAREST);
      if (!depthCopyFbo) glGenFramebuffers(1, &depthCopyFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, depthCopyFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthCopy, 0);
      const GLenum none = GL_NONE;
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
      depthCopyW = scene.width;
      depthCopyH = scene.height;
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthCopyFbo);
    // A blit is cut by the scissor, and DrawView has it on; the binding and the scissor are put
    // back below because that view is still being drawn.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, scene.width, scene.height, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glEnable(GL_SCISSOR_TEST);
    return true;
  }

  // Lit batches, each copy with the variant it needs; a program's uniforms are set when the
  // draws switch to it.
  void DrawLit(const FramePlan& plan, const ViewPlan& v, const std::vector<MeshBatch>& batches, bool skinned) {
    // Drops to null at the start of each call, so the first drawn copy always sets the uniforms,
    // even if the same program served the view before.
    const ShadowPlan& shadow = plan.shadow;
    const int lights = PointLightsOf(plan, v);
    Program* current = nullptr;
    DrawBatches(
        batches,
        [&](const MeshInstance& inst) {
          Program* p = LitProgram(skinned, VariantOf(inst, shadow, lights));
          // These copies are left out and the rest of the batch is still drawn.
          if (!p) return false;
          if (p != current) {
            SetLitUniforms(*p, plan, v);
            if (skinned) glUniform1i(p->U("uSkin"), 2);
            current = p;
          }
          return true;
        },
        [&shadow, lights](const MeshInstance& inst) { return VariantOf(inst, shadow, lights).Key(); }, !skinned);
  }

  // `scale`: the share of the target's pixels drawn (the scaled-down picture of the frame).
  void DrawView(const FramePlan& plan, const ViewPlan& v, unsigned mainFbo, float scale) {
    GLuint fbo = mainFbo;
    if (v.target) {
      const TextureInfo* info = TextureStore::Find(v.target);
      RenderTarget* t = info ? Target(v.target, *info) : nullptr;
      if (!t) return;
      fbo = t->fbo;
      scale = 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    auto px = [scale](int x) { return static_cast<int>(std::lround(static_cast<float>(x) * scale)); };
    const int vx = px(v.viewportX), vy = px(v.viewportY);
    // Both edges are rounded and the width is their difference, so that neighbouring views meet
    // without a gap or an overlap. At scale 0.5 a view from 101 to 202 covers 51 to 101, 50
    // pixels; rounding its width of 101 alone would give 51 and spill over.
    const int vw = std::max(1, px(v.viewportX + v.viewportWidth) - vx), vh = std::max(1, px(v.viewportY + v.viewportHeight) - vy);
    glViewport(vx, vy, vw, vh);
    // A clear ignores the viewport, so the scissor is what keeps it inside this view.
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    // Clears obey the write masks, which the pass before may have left off.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (v.clear) {
      // No colour clear is needed, since the sky covers each pixel that the meshes leave.
      case CameraClearFlags::Skybox: glClear(GL_DEPTH_BUFFER_BIT); break;  // the sky comes after the opaque meshes
      case CameraClearFlags::SolidColor:
        glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
      case CameraClearFlags::Nothing: break;
    }

    // Opaque meshes. Fronts appear clockwise on screen (see the winding rule in Mesh.h).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawLit(plan, v, v.opaque, false);
    if (!v.skinned.empty()) {
      // Each view takes its own skin texture, after the shadow pass has taken one.
      UploadSkin(v.skinTexels);
      DrawLit(plan, v, v.skinned, true);
    }
    // The sky only where no mesh is: drawn at the far plane, tested against the depth.
    if (v.clear == CameraClearFlags::Skybox) DrawSky(plan, v);

    // Blended meshes, lines and particles: tested against depth, not writing it. Alpha is
    // accumulated so that the target stays opaque.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (!v.transparent.empty()) {
      // Without separate alpha factors a half transparent copy over an opaque pixel would leave
      // alpha 0.75; with them it is 0.5 + 1 * 0.5 = 1.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      DrawLit(plan, v, v.transparent, false);
    }
    // Lines and sprites show from either side.
    glDisable(GL_CULL_FACE);
    const glm::mat4 viewProj = v.projection * v.view;
    if (!v.lines.empty()) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glUseProgram(color.id);
      SetMat4(color.U("uViewProj"), viewProj);
      DrawTriangles(lineVao, lineVbo, v.lines);
    }
    if (!v.alphaSprites.empty() || !v.additiveSprites.empty()) {
      // This entry is -1 in a GL perspective matrix and 0 in an orthographic one.
      const bool perspective = v.projection[2][3] < -0.5f;
      // Soft edges need the depth of the scaled picture, so they are off when the view draws
      // straight to the frame or to a render texture. The copy is tested last because the call
      // does the copying and should run only when it will be used.
      const bool soft = perspective && fbo == scene.fbo && scene.fbo && !v.target && CopySceneDepth();
      glUseProgram(sprite.id);
      SetMat4(sprite.U("uViewProj"), viewProj);
      glActiveTexture(GL_TEXTURE3);
      glBindTexture(GL_TEXTURE_2D, soft ? depthCopy : whiteTexture);
      glActiveTexture(GL_TEXTURE0);
      glUniform1i(sprite.U("uDepth"), 3);
      glUniform4f(sprite.U("uSoft"), 1.0f / static_cast<float>(std::max(1, scene.width)), 1.0f / static_cast<float>(std::max(1, scene.height)),
                  soft ? 1.0f : 0.0f, 0.6f);
      // In a perspective projection these two entries tie the stored depth to the distance from
      // the camera.
      glUniform2f(sprite.U("uProj"), v.projection[2][2], v.projection[3][2]);
      // The sprite colours are taken as already multiplied by their alpha, hence the factor of
      // one.
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      DrawTriangles(spriteVao, spriteVbo, v.alphaSprites);
      // Adds the colour and keeps the target's alpha as it was.
      glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
      DrawTriangles(spriteVao, spriteVbo, v.additiveSprites);
    }
    // The depth mask in particular must go back on, or later depth clears would have no effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }

  // Uploads the whole list once and then draws it batch by batch, in order, since later items
  // cover earlier ones. Depth plays no part.
  void DrawOverlay(const UiDrawList& list, unsigned fbo, int width, int height) {
    if (list.indices().empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui.id);
    glUniform2f(ui.U("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(ui.U("uTexture"), 0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(UiVertex)), list.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices().size() * sizeof(std::uint32_t)), list.indices().data(),
                 GL_STREAM_DRAW);
    for (const UiDrawList::Batch& b : list.batches()) {
      if (b.indexCount == 0) continue;
      if (b.clipped) {
        // Rounded outwards so that no partly covered pixel is cut: a clip from 10.3 to 20.2 gives
        // 10 to 21, a width of 11. A crossed rectangle becomes size 0, as GL refuses a negative
        // one.
        const int x0 = static_cast<int>(std::floor(b.clip.min.x)), y0 = static_cast<int>(std::floor(b.clip.min.y));
        const int x1 = static_cast<int>(std::ceil(b.clip.max.x)), y1 = static_cast<int>(std::ceil(b.clip.max.y));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glActiveTexture(GL_TEXTURE0);
      // Texture may upload or even make a target here; it runs before the bind, and MakeTarget
      // puts the framebuffer back, so the pass can go on.
      glBindTexture(GL_TEXTURE_2D, Texture(b.texture));
      // The offset is in bytes: a first index of 6 starts at byte 24.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::size_t>(b.firstIndex) * sizeof(std::uint32_t)));
      stats.drawCalls++;
      stats.triangles += b.indexCount / 3;
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // Runs a whole frame into fbo. The per-frame counters go back to zero first; skinUsed in
  // particular must, or every frame would take new skin textures.
  RenderStats Draw(const FramePlan& plan, unsigned fbo, const UiDrawList* overlay) {
    stats = {};
    skinUsed = 0;
    trianglesSinceFlush = 0;
    PruneMeshes();
    // The cameras draw into a picture of renderScale times the frame's size, which is then
    // scaled up (with FXAA when asked for); the UI goes on top at the full size.
    const float scale = std::clamp(plan.renderScale, 0.25f, 1.0f);
    // FXAA reads the picture as a texture, so it needs the extra target even at full scale.
    const bool scaled = plan.fxaa || scale < 0.999f;
    // At scale 0.75 a frame of 1280 by 720 is drawn at 960 by 540.
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(plan.width) * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(plan.height) * scale)));
    if (scaled && (scene.width != sw || scene.height != sh || !scene.fbo)) {
      // If the target cannot be made its fbo is 0, usePost is false, and the views go straight to
      // the frame at full size.
      if (!MakeTarget(scene, sw, sh, true)) FreeTarget(scene);
    }
    const bool usePost = scaled && scene.fbo;
    // Whatever no camera covers is black (the scaled picture covers the whole frame).
    glBindFramebuffer(GL_FRAMEBUFFER, usePost ? scene.fbo : fbo);
    glViewport(0, 0, usePost ? sw : plan.width, usePost ? sh : plan.height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With no caster in reach the pass still clears the map, which would otherwise keep the
    // shadows of the frame before.
    if (plan.shadow.enabled) ShadowPass(plan.shadow);
    // The scale comes from the rounded width rather than from the setting, so the viewports fit
    // the picture that was really made.
    for (const ViewPlan& v : plan.views) DrawView(plan, v, usePost ? scene.fbo : fbo, usePost ? static_cast<float>(sw) / static_cast<float>(plan.width) : 1.0f);
    if (usePost && !plan.fxaa) {
      // Scaling alone: a filtered blit, which software renderers do much faster than a pass.
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, plan.width, plan.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      stats.drawCalls++;
    } else if (usePost) {
      // Redraws the picture over the full frame with one triangle; depth test and culling are off
      // so that nothing can reject it.
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glViewport(0, 0, plan.width, plan.height);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glUseProgram(post.id);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, scene.color);
      glUniform1i(post.U("uScene"), 0);
      glUniform2f(post.U("uTexel"), 1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh));
      glUniform1f(post.U("uFxaa"), plan.fxaa ? 1.0f : 0.0f);
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindVertexArray(0);
      stats.drawCalls++;
      stats.triangles += 1;
    }
    // Drawn after the scaling, into the frame itself, so text stays sharp at any render scale.
    if (overlay) DrawOverlay(*overlay, fbo, plan.width, plan.height);
    // Left bound for the caller, whichever passes ran.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    stats.views = static_cast<int>(plan.views.size());
    return stats;
  }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Has to stand here, where Impl is a complete type that can be deleted.
GlRenderer::~GlRenderer() = default;

// Needs a current GL context. If Init fails, the half-built Impl is destroyed, null is returned
// and the error tells why.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (!impl->Init(error)) return nullptr;
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

RenderStats GlRenderer::Draw(const FramePlan& plan, unsigned framebuffer, const UiDrawList* overlay) {
  return impl_->Draw(plan, framebuffer, overlay);
}

void GlRenderer::Flush() { glFlush(); }

// Returns once the picture is complete, so it can be read or timed.
bool GlRenderer::DrawOffscreen(const FramePlan& plan, const UiDrawList* overlay, RenderStats* stats, std::string* error) {
  return impl_->Offscreen(plan, overlay, stats, error, true);
}

// Returns while the picture may still be in the making; the next offscreen call waits for it
// first.
bool GlRenderer::SubmitOffscreen(const FramePlan& plan, const UiDrawList* overlay, RenderStats* stats, std::string* error) {
  return impl_->Offscreen(plan, overlay, stats, error, false);
}

bool GlRenderer::DrawToPixels(const FramePlan& plan, const UiDrawList* overlay, std::vector<std::uint8_t>& rgba,
                              RenderStats* stats, std::string* error) {
  Impl& g = *impl_;
  if (!DrawOffscreen(plan, overlay, stats, error)) return false;
  // Four bytes a pixel, so 640 by 360 takes 921600. The size was checked as positive by the
  // offscreen draw.
  rgba.assign(static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height) * 4, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, g.offscreen.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL hands the rows over from the bottom up.
  glReadPixels(0, 0, plan.width, plan.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Catches errors of the drawing as well as of the read, since GL keeps them until they are asked
  // for.
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    if (error) *error = "OpenGL reported error " + std::to_string(err) + " while drawing";
    return false;
  }
  return true;
}

const std::string& GlRenderer::description() const { return impl_->description; }

}  // namespace cape
