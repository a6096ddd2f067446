/*
 * Maps points between world, viewport and screen, and lists enabled cameras in the current render
 * system, where main() and allCameras() find them. World points pass through the view matrix, the
 * projection and the perspective divide to viewport coordinates, which the camera's rectangle then
 * places on the target; the way back casts a ray through the inverted matrices. The matrices are
 * computed afresh on each call, so a result holds only until the transform, the fields or the
 * target size change. Without a render system no camera is listed, but the projections still work.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextureStore.h"

namespace cape {

CAPE_REGISTER(Camera) {
  b.field("fieldOfView", &Camera::fieldOfView);
  b.field("nearClipPlane", &Camera::nearClipPlane);
  b.field("farClipPlane", &Camera::farClipPlane);
  b.field("orthographic", &Camera::orthographic);
  b.field("orthographicSize", &Camera::orthographicSize);
  b.field("clearFlags", &Camera::clearFlags);
  b.field("clearColor", &Camera::clearColor);
  b.field("depth", &Camera::depth);
  b.field("cullingMask", &Camera::cullingMask);
  b.field("rect", &Camera::rect);
  b.field("targetTexture", &Camera::targetTexture);
  b.field("targetTextureWidth", &Camera::targetTextureWidth);
  b.field("targetTextureHeight", &Camera::targetTextureHeight);
}

glm::mat4 EngineToViewMatrix(Vec3 position, Quat rotation) {
  // The inverse of the eye's placement gives eye space in the engine's own (left-handed,
  // +z ahead) axes; mirroring z turns that into OpenGL's right-handed eye space, -z ahead.
  const glm::mat4 eyeToWorld = TRS(position, rotation, One);
  glm::mat4 mirror(1);
  mirror[2][2] = -1;
  return mirror * glm::inverse(eyeToWorld);
}

void Camera::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->cameras.Add(*this);
}

void Camera::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->cameras.Remove(*this);
}

Camera* Camera::main() {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) return nullptr;
  for (Camera* c : rs->cameras.Live())
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->cameras.Live() : std::vector<Camera*>{};
}

namespace {
// The screen of the current engine (the reference resolution when it has no input system).
void ScreenSize(int& w, int& h) {
  w = Input::kDefaultScreenWidth;
  h = Input::kDefaultScreenHeight;
  if (Engine* e = Engine::CurrentOrNull())
    if (Input* in = e->GetSystem<Input>()) {
      w = in->screenWidth();
      h = in->screenHeight();
    }
}
}  // namespace

int Camera::targetWidth() const {
  // A named texture fixes the size by itself, so the screen does not matter then; the floor of 1
  // keeps the divisions by this size valid.
  if (!targetTexture.empty()) return std::max(1, targetTextureWidth.value);
  int w, h;
  ScreenSize(w, h);
  return w;
}

int Camera::targetHeight() const {
  if (!targetTexture.empty()) return std::max(1, targetTextureHeight.value);
  int w, h;
  ScreenSize(w, h);
  return h;
}

// The floor keeps aspect() from dividing by zero when the rectangle has no area.
float Camera::pixelWidth() const { return std::max(1e-3f, rect.z * targetWidth()); }
float Camera::pixelHeight() const { return std::max(1e-3f, rect.w * targetHeight()); }
float Camera::aspect() const { return pixelWidth() / pixelHeight(); }

glm::mat4 Camera::worldToCameraMatrix() const {
  return EngineToViewMatrix(transform().position(), transform().rotation());
}

glm::mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  const float n = std::max(1e-4f, nearClipPlane.value);
  // Far is kept beyond near, since equal planes would make the projection divide by zero.
  const float f = std::max(n + 1e-3f, farClipPlane.value);
  if (orthographic) {
    // A negative size flips the sign of both w and h, which mirrors x and y together and so gives
    // a half turn, not a mirror image.
    const float h = orthographicSize, w = orthographicSize * aspectRatio;
    return glm::ortho(-w, w, -h, h, n, f);
  }
  return glm::perspective(Clamp(fieldOfView, 1e-2f, 179.9f) * Deg2Rad, aspectRatio, n, f);
}

glm::mat4 Camera::projectionMatrix() const { return ProjectionMatrix(aspect()); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec4 clip = projectionMatrix() * worldToCameraMatrix() * Vec4(world, 1);
  const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  const Vec3 ndc = Vec3(clip) / w;
  // Depth is taken in metres along the forward axis, not from the non-linear ndc.z; it is negative
  // for points behind the camera.
  const float z = Dot(world - transform().position(), transform().forward());
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  // With rect (0.5, 0, 0.5, 1) on a target 800 wide, viewport x 0.5 gives (0.5 + 0.25) * 800 =
  // 600.
  return {(rect.x + v.x * rect.z) * targetWidth(), (rect.y + v.y * rect.w) * targetHeight(), v.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  return {(s.x / targetWidth() - rect.x) / std::max(1e-6f, rect.z), (s.y / targetHeight() - rect.y) / std::max(1e-6f, rect.w), s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Ray Camera::ViewportPointToRay(Vec3 v) const {
  const glm::mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  const float x = v.x * 2 - 1, y = v.y * 2 - 1;
  // Unprojecting the same x, y at both clip depths, -1 near and 1 far, serves perspective and
  // orthographic cameras alike; v.z plays no part.
  Vec4 nearP = inv * Vec4(x, y, -1, 1);
  Vec4 farP = inv * Vec4(x, y, 1, 1);
  const Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
  return Ray{a, Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  const Ray r = ViewportPointToRay(v);
  const Vec3 eye = transform().position(), fwd = transform().forward();
  const float along = Dot(r.direction, fwd);
  // A ray square to the forward axis never changes its depth, so no point on it can be solved for.
  if (std::abs(along) < 1e-9f) return r.origin;
  // The point of the ray whose distance ahead of the camera is v.z.
  const float t = (v.z - Dot(r.origin - eye, fwd)) / along;
  // The ray starts on the near plane, so its depth there is subtracted first: at the view's centre
  // with near 0.3, v.z = 10 gives t = 9.7.
  return r.GetPoint(t);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

}  // namespace cape
