#pragma once
// One frame as the GL renderer draws it, gathered from the scene by RenderSystem: plain data,
// made without a GL context. Matrices are OpenGL's (see Camera.h for the one conversion).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/TextureStore.h"

namespace cape {

// One drawn copy of a mesh.
struct MeshInstance {
  glm::mat4 model{1};
  Vec4 color{1, 1, 1, 1};
  Vec4 emission{0, 0, 0, 0};
  Vec4 params{0, 0, 0, 1};  // smoothness, pattern, burnt (0/1), receives shadows (0/1)
};

// Every instance of one mesh in a pass: a single instanced draw call.
struct MeshBatch {
  std::shared_ptr<const MeshData> mesh;
  std::vector<MeshInstance> instances;
};

// Skinned figures: each instance's color.x is the first texel of its block in the view's
// skin texels, a block of kFigureTexels: the palette (two texels a slot: albedo + smoothness,
// emission + metalness), then three rows of the 3x4 skin matrix per bone.
inline constexpr int kFigurePaletteTexels = 16;
inline constexpr int kFigureTexels = kFigurePaletteTexels + 3 * 28;

struct ColorVertex {
  Vec3 position;
  Vec4 color;
};

struct SpriteVertex {
  Vec3 position;
  Vec2 uv;  // 0..1 across the sprite
  Vec4 color;
};

struct PointLightData {
  Vec3 position;
  float range = 10;
  Vec3 color;  // colour times intensity
};

inline constexpr int kMaxPointLights = 8;

// What one camera draws.
struct ViewPlan {
  const Camera* camera = nullptr;
  glm::mat4 view{1}, projection{1};
  Vec3 eye{0, 0, 0};
  TextureHandle target = 0;  // a render texture, or 0 for the frame's own target
  int targetWidth = 0, targetHeight = 0;
  int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;  // pixels
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Color clearColor;
  std::vector<MeshBatch> opaque;
  std::vector<MeshBatch> transparent;  // far to near by batch
  std::vector<MeshBatch> skinned;      // figures, one batch per body cut
  std::vector<Vec4> skinTexels;        // their palettes and bones
  std::vector<ColorVertex> lines;      // triangle list
  std::vector<SpriteVertex> alphaSprites, additiveSprites;  // triangle lists
  std::vector<PointLightData> pointLights;  // nearest first, at most kMaxPointLights
};

struct ShadowPlan {
  bool enabled = false;
  bool soft = true;
  float strength = 1;
  int resolution = 2048;
  glm::mat4 viewProjection{1};  // world to the light's clip space
  std::vector<MeshBatch> casters;
  std::vector<MeshBatch> skinnedCasters;
  std::vector<Vec4> skinTexels;
};

struct FramePlan {
  int width = 0, height = 0;  // pixels of the frame's own target
  Vec3 sunDirection{0, -1, 0};  // unit, the way the light travels
  Vec3 sunColor{0, 0, 0};       // colour times intensity (black: no sun)
  Vec3 ambientSky{0, 0, 0}, ambientGround{0, 0, 0};
  bool fog = false;
  Vec3 fogColor{0, 0, 0};
  float fogStart = 0, fogEnd = 1;
  Vec3 skyColor{0, 0, 0}, horizonColor{0, 0, 0};
  float cloudCover = 0;   // 0 clear .. 1 overcast
  float lightsOn = 0;     // 0 day .. 1 night: lit windows, signs and lamps
  float exposure = 1;     // scale on the light before tone mapping
  float renderScale = 1;  // share of the frame's pixels the cameras draw (then scaled up)
  bool fxaa = true;       // edge smoothing when scaling up
  int maxPointLights = kMaxPointLights;
  ShadowPlan shadow;
  std::vector<ViewPlan> views;  // in drawing order: render textures first, then by depth
};

// What the last drawn frame cost.
struct RenderStats {
  int drawCalls = 0;
  std::int64_t triangles = 0;
  int instances = 0;  // mesh copies drawn, the shadow pass included
  int views = 0;
};

}  // namespace cape
