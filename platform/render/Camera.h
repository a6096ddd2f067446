#pragma once
// Cameras: where the world is seen from and how it maps to the screen.
//
// A camera looks along its object's +Z with its +Y up. Screen points are pixels with the
// origin at the bottom left of the screen (or of the camera's target texture); viewport points
// run 0..1 across the camera's own rectangle. In both, z is the distance in metres in front of
// the camera, measured along its forward axis.
//
// The engine's space is left-handed; OpenGL's eye space is right-handed. The one conversion
// between them is in EngineToViewMatrix (a mirror of z): every view matrix, the cameras' and
// the shadow map's, comes from it, and every projection matrix is OpenGL's own.
//
// All of this works without a GL context (gameplay code projects and casts rays headless).
#include <string>
#include <vector>

#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/render/Ray.h"

namespace cape {

// World to OpenGL eye space for an eye at `position` turned by `rotation` (scale ignored).
glm::mat4 EngineToViewMatrix(Vec3 position, Quat rotation);

enum class CameraClearFlags {
  Skybox = 1,      // the sky gradient of the render settings
  SolidColor = 2,  // clearColor
  Depth = 3,       // keep the colour below, clear depth (overlays)
  Nothing = 4,
};
CAPE_ENUM_RANGE(CameraClearFlags, CameraClearFlags::Skybox, CameraClearFlags::Nothing);

class Camera : public Component {
  CAPE_COMPONENT(Camera)
public:
  FloatIn<1, 179> fieldOfView{60};  // vertical, degrees (perspective)
  PositiveFloat nearClipPlane{0.3f};  // metres
  PositiveFloat farClipPlane{1000};  // metres
  bool orthographic = false;
  // Half the view height in metres (orthographic); a negative size turns the picture half a
  // turn (map cameras use it to put north at the top).
  float orthographicSize = 5;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;  // drawing order: lower first, so higher depths draw on top
  LayerMask cullingMask = LayerMask::Everything();
  Vec4 rect{0, 0, 1, 1};  // viewport x, y, width, height as fractions of the target
  // Draws into a texture of this name instead of the screen (a UI raw image shows it through
  // TextureStore::RenderTexture(name)); empty: the screen.
  std::string targetTexture;
  IntIn<1, 8192> targetTextureWidth{256}, targetTextureHeight{256};  // pixels

  void OnEnable() override;
  void OnDisable() override;

  // The first enabled camera, in the order cameras were enabled, on an active object tagged
  // "MainCamera"; nullptr when there is none.
  static Camera* main();
  // Every enabled camera on an active object, in the order they were enabled.
  static std::vector<Camera*> allCameras();

  // Size in pixels of what the camera draws into (the screen or its texture).
  int targetWidth() const;
  int targetHeight() const;
  // Size in pixels of the camera's own rectangle of it.
  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;

  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;
  // Projection with an explicit aspect (the renderer draws into targets of other sizes).
  glm::mat4 ProjectionMatrix(float aspectRatio) const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  // The world point at viewport (x, y) and distance z in front of the camera.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the point (z ignored), direction unit length.
  Ray ViewportPointToRay(Vec3 viewport) const;
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3(screen, 0)); }
};

}  // namespace cape
