#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/data/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace cape {

namespace {
// After every other system, so that the picture shows the finished frame.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(1000, typeid(RenderSystem), [] { return std::make_unique<RenderSystem>(); });
  return true;
}();

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }
Vec4 Rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// The six planes of a view-projection matrix, normals inwards (xyz, offset w).
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vec4& p : planes) p /= std::max(1e-12f, Magnitude(Vec3(p)));
  }
  bool Sees(Vec3 c, float r) const {
    for (const Vec4& p : planes)
      if (Dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

MeshInstance InstanceOf(const Material* material, const glm::mat4& model, bool receiveShadows, float lightsOn) {
  static const Material kDefault;
  const Material& m = material ? *material : kDefault;
  MeshInstance i;
  i.model = model;
  i.color = Rgba(m.color);
  i.emission = Vec4(Rgb(m.emission) + Rgb(m.nightEmission) * lightsOn, Clamp01(m.metalness));
  i.params = Vec4(Clamp01(m.smoothness), static_cast<float>(m.pattern), m.burnt ? 1.0f : 0.0f, receiveShadows ? 1.0f : 0.0f);
  return i;
}

// A figure's bounding sphere: around the middle of a standing 1.8 m figure, with room for
// limbs and the cape swinging out.
constexpr float kFigureRadius = 1.6f;
// Metres: casters with a smaller bounding radius are left out of the shadow map.
constexpr float kSmallestCaster = 0.45f;
// Metres: casters whose top is lower than this are floors (ground, streets, sidewalks, kerbs,
// markings) with nothing beneath them to shade; drawing them into the shadow map would fill
// most of it for no shadow.
constexpr float kFloorTop = 0.35f;
// The highest point of a mesh's box under `model`, in metres.
float WorldTop(const MeshData& mesh, const glm::mat4& model) {
  const Vec3 c = mesh.boundsCenter(), e = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
  return model[0][1] * c.x + model[1][1] * c.y + model[2][1] * c.z + model[3][1] +
         std::abs(model[0][1]) * e.x + std::abs(model[1][1]) * e.y + std::abs(model[2][1]) * e.z;
}
// Metres from the eye beyond which figures take their distant mesh.
constexpr float kFigureFarDistance = 16.0f;
Vec3 FigureCentre(const HumanoidFigure& f) { return f.transform().TransformPoint(Vec3(0, 0.9f, 0)); }

static_assert(kFigureTexels == 2 * kFigureSlots + 3 * kHumanBoneCount, "the skin block holds the palette and every bone");

// Adds a figure's pose to `texels` and its instance to the batch of its body cut.
void AppendFigure(HumanoidFigure& fig, std::vector<MeshBatch>& batches, std::vector<Vec4>& texels,
                  std::unordered_map<const MeshData*, std::size_t>& at, bool far) {
  FigurePose pose;
  fig.Pose(pose, far);
  const std::size_t base = texels.size();
  texels.resize(base + kFigureTexels);
  Vec4* t = texels.data() + base;
  for (int i = 0; i < kFigureSlots; ++i) {
    t[2 * i] = pose.palette[i].albedo;
    t[2 * i + 1] = pose.palette[i].emission;
  }
  for (int b = 0; b < kHumanBoneCount; ++b) {
    const glm::mat4& m = pose.skin[b];
    for (int r = 0; r < 3; ++r) t[kFigurePaletteTexels + 3 * b + r] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  }
  auto [it, isNew] = at.emplace(pose.mesh.get(), batches.size());
  if (isNew) batches.push_back(MeshBatch{pose.mesh, {}});
  MeshInstance inst;
  inst.color = Vec4(static_cast<float>(base), 0, 0, 1);
  inst.params = Vec4(0, 0, 0, 1);
  batches[it->second].instances.push_back(inst);
}

// Appends two triangles a-b-c, a-c-d.
template <class V> void PushQuad(std::vector<V>& out, const V& a, const V& b, const V& c, const V& d) {
  out.insert(out.end(), {a, b, c, a, c, d});
}

void LineRibbon(const LineRenderer& line, Vec3 eye, std::vector<ColorVertex>& out) {
  std::vector<Vec3> pts = line.WorldPositions();
  if (line.loop && pts.size() > 2) pts.push_back(pts.front());
  if (pts.size() < 2) return;
  std::vector<float> along(pts.size(), 0);
  for (std::size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Distance(pts[i - 1], pts[i]);
  const float total = along.back();
  // Each point's sideways offset: across its local direction, facing the eye.
  std::vector<Vec3> side(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec3 dir = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
    Vec3 s = Normalized(Cross(dir, eye - pts[i]));
    if (Dot(s, s) < 0.5f) s = Normalized(Cross(dir, Up));
    if (Dot(s, s) < 0.5f) s = Right;
    const float t = total > 0 ? along[i] / total : 0;
    side[i] = s * (line.WidthAt(t) * 0.5f);
  }
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const float t0 = total > 0 ? along[i] / total : 0, t1 = total > 0 ? along[i + 1] / total : 1;
    const Vec4 c0 = Rgba(line.ColorAt(t0)), c1 = Rgba(line.ColorAt(t1));
    PushQuad(out, ColorVertex{pts[i] - side[i], c0}, ColorVertex{pts[i] + side[i], c0}, ColorVertex{pts[i + 1] + side[i + 1], c1},
             ColorVertex{pts[i + 1] - side[i + 1], c1});
  }
}

void ParticleSprites(const ParticleSystem& ps, Vec3 camRight, Vec3 camUp, Vec3 camForward, std::vector<SpriteVertex>& out) {
  if (ps.particles().empty()) return;
  const ParticleLook look = LookOf(ps.preset);
  const glm::mat4 toWorld = ps.worldSpace ? glm::mat4(1) : ps.transform().localToWorldMatrix();
  const Color white{1, 1, 1, 1};
  for (const Particle& p : ps.particles()) {
    const float t = Clamp01(p.age / p.lifetime);
    const float mid = Clamp(look.midLife, 0.01f, 0.99f);
    const float f = t < mid ? 0.5f * t / mid : 0.5f + 0.5f * (t - mid) / (1 - mid);
    const Color k = LerpUnclamped(white, look.endColor, f);
    const Vec4 color(p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a);
    if (color.a <= 0.002f) continue;
    const float size = p.size * LerpUnclamped(1.0f, look.endSize, t);
    const Vec3 centre = Vec3(toWorld * Vec4(p.position, 1));
    Vec3 ax, ay;
    const Vec3 v = Vec3(toWorld * Vec4(p.velocity, 0));
    const Vec3 vScreen = v - camForward * Dot(v, camForward);
    if (look.stretch > 0 && Dot(vScreen, vScreen) > 1e-6f) {
      // A streak along the motion, as long as the distance covered in `stretch` seconds.
      const Vec3 d = Normalized(vScreen);
      ax = d * (0.5f * size + 0.5f * Magnitude(vScreen) * look.stretch);
      ay = Normalized(Cross(camForward, d)) * (0.5f * size);
    } else {
      const float c = std::cos(p.spin), s = std::sin(p.spin);
      ax = (camRight * c + camUp * s) * (0.5f * size);
      ay = (camUp * c - camRight * s) * (0.5f * size);
    }
    PushQuad(out, SpriteVertex{centre - ax - ay, {0, 0}, color}, SpriteVertex{centre + ax - ay, {1, 0}, color},
             SpriteVertex{centre + ax + ay, {1, 1}, color}, SpriteVertex{centre - ax + ay, {0, 1}, color});
  }
}

}  // namespace

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Current() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetSystem<RenderSystem>() : nullptr;
}

const Light* RenderSystem::sun() const {
  for (Light* l : lights.Live())
    if (l->lightType == LightType::Directional) return l;
  return nullptr;
}

MaterialRef RenderSystem::LoadMaterial(const std::string& relative, ReadContext& ctx) {
  const std::string path = AssetDatabase::Current().PathOf(relative, &ctx);
  auto it = materials_.find(path);
  if (it != materials_.end()) return it->second;
  const Json j = ReadJsonFile(path, relative);
  ReadContext inner;
  inner.file = path;
  inner.assets = ctx.assets;
  inner.project = ctx.project;
  Material m;
  ReadMaterialObject(j, m, inner);
  m.file = relative;
  MaterialRef ref = MaterialRef::Make(std::move(m));
  materials_.emplace(path, ref);
  return ref;
}

// ---- The frame ----------------------------------------------------------------------------

void RenderSystem::Render() {
  const TimeState& t = Engine::Current().time();
  for (ParticleSystem* p : particles.Live()) p->Simulate(p->useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
  if (!display_) return;
  if (drawnOnDisplay_ && presentPrevious) presentPrevious();
  Draw(*display_, displayWidth_, displayHeight_, 0);
  display_->Flush();
  drawnOnDisplay_ = true;
}

void RenderSystem::Draw(GlRenderer& gl, int width, int height, unsigned framebuffer) {
  const FramePlan plan = BuildFramePlan(width, height);
  UiDrawList overlay(width, height);
  PaintOverlay(overlay);
  stats_ = gl.Draw(plan, framebuffer, &overlay);
}

bool RenderSystem::AttachDisplay(int width, int height, std::string* error) {
  display_ = GlRenderer::Create(error);
  if (!display_) return false;
  SetDisplaySize(width, height);
  Log::Info("drawing with " + display_->description());
  return true;
}

void RenderSystem::SetDisplaySize(int width, int height) {
  displayWidth_ = std::max(1, width);
  displayHeight_ = std::max(1, height);
}

void RenderSystem::DetachDisplay() {
  display_.reset();
  drawnOnDisplay_ = false;
  presentPrevious = nullptr;
}

bool RenderSystem::DrawToPixels(int width, int height, std::vector<std::uint8_t>& rgba, std::string* error) {
  return DrawOffscreen(width, height, &rgba, error);
}

bool RenderSystem::DrawOffscreen(int width, int height, std::vector<std::uint8_t>* rgba, std::string* error) {
  return Offscreen(width, height, rgba, error, true);
}

bool RenderSystem::SubmitOffscreen(int width, int height, std::string* error) { return Offscreen(width, height, nullptr, error, false); }

bool RenderSystem::Offscreen(int width, int height, std::vector<std::uint8_t>* rgba, std::string* error, bool wait) {
  GlRenderer* gl = display_ ? display_.get() : OffscreenRenderer(error);
  if (!gl) return false;
  // Cameras and the UI lay out for the picture's size while it is drawn.
  Input* input = Engine::Current().GetSystem<Input>();
  const int oldW = input ? input->screenWidth() : 0, oldH = input ? input->screenHeight() : 0;
  if (input) input->SetScreenSize(width, height);
  const FramePlan plan = BuildFramePlan(width, height);
  UiDrawList overlay(width, height);
  PaintOverlay(overlay);
  if (input) input->SetScreenSize(oldW, oldH);
  RenderStats s;
  const bool ok = rgba   ? gl->DrawToPixels(plan, &overlay, *rgba, &s, error)
                  : wait ? gl->DrawOffscreen(plan, &overlay, &s, error)
                         : gl->SubmitOffscreen(plan, &overlay, &s, error);
  if (ok) stats_ = s;
  return ok;
}

int RenderSystem::AddOverlayPainter(int order, OverlayPainter painter) {
  const int id = nextPainter_++;
  Painter p{id, order, std::move(painter)};
  auto at = std::upper_bound(painters_.begin(), painters_.end(), order, [](int o, const Painter& q) { return o < q.order; });
  painters_.insert(at, std::move(p));
  return id;
}

void RenderSystem::RemoveOverlayPainter(int id) {
  painters_.erase(std::remove_if(painters_.begin(), painters_.end(), [id](const Painter& p) { return p.id == id; }), painters_.end());
}

void RenderSystem::PaintOverlay(UiDrawList& list) const {
  // A painter may remove itself while painting: run over a copy.
  const std::vector<Painter> painters = painters_;
  for (const Painter& p : painters)
    if (p.fn) p.fn(list);
}

ViewPlan RenderSystem::BuildView(const Camera& camera, int targetWidth, int targetHeight) const {
  ViewPlan v;
  v.camera = &camera;
  v.targetWidth = std::max(1, targetWidth);
  v.targetHeight = std::max(1, targetHeight);
  const Vec4 r = camera.rect;
  const float x0 = Clamp01(r.x), y0 = Clamp01(r.y), x1 = Clamp01(r.x + r.z), y1 = Clamp01(r.y + r.w);
  v.viewportX = static_cast<int>(std::lround(x0 * v.targetWidth));
  v.viewportY = static_cast<int>(std::lround(y0 * v.targetHeight));
  v.viewportWidth = std::max(1, static_cast<int>(std::lround(x1 * v.targetWidth)) - v.viewportX);
  v.viewportHeight = std::max(1, static_cast<int>(std::lround(y1 * v.targetHeight)) - v.viewportY);
  v.view = camera.worldToCameraMatrix();
  v.projection = camera.ProjectionMatrix(static_cast<float>(v.viewportWidth) / static_cast<float>(v.viewportHeight));
  v.eye = camera.transform().position();
  v.clear = camera.clearFlags;
  v.clearColor = camera.clearColor;
  const RenderSettings& rs = RenderSettings::Active();
  const float lightsOn = rs.LightingFor(Down, Vec3(1)).lightsOn;
  // Nothing beyond the quality's draw distance (a nearer far plane for culling).
  Frustum frustum(v.projection * v.view);
  const float reach = std::max(1.0f, quality.drawDistance);
  // Small things far off are left out: a radius under this share of the distance covers a
  // pixel or two.
  const float smallest = std::max(0.0f, quality.detailCulling);
  {
    const Vec3 f = camera.transform().forward();
    if (!camera.orthographic && reach < camera.farClipPlane) frustum.planes[5] = Vec4(-f, Dot(f, v.eye) + reach);
  }
  const LayerMask mask = camera.cullingMask;
  const Vec3 forward = camera.transform().forward();

  // Meshes, one batch per mesh and shading (pattern, burnt: the renderer's program variants) in
  // the order they are first met.
  std::map<std::pair<const MeshData*, int>, std::size_t> opaqueAt, blendAt;
  std::vector<float> blendDistance;
  // Opaque copies are drawn in order of their farthest reach (the distance to the centre plus
  // the radius): small near things first, the big floors (ground, streets, sidewalks) last, so
  // that most hidden pixels fail the depth test before they are shaded.
  std::vector<std::vector<float>> opaqueReach;
  auto add = [&](const std::shared_ptr<const MeshData>& mesh, const MeshInstance& inst, Vec3 centre, float radius = 0) {
    const bool blended = inst.color.w < 0.999f;
    auto& at = blended ? blendAt : opaqueAt;
    auto& list = blended ? v.transparent : v.opaque;
    const int shading = static_cast<int>(inst.params.y + 0.5f) * 2 + (inst.params.z > 0.5f ? 1 : 0);
    auto [it, isNew] = at.emplace(std::make_pair(mesh.get(), shading), list.size());
    if (isNew) {
      list.push_back(MeshBatch{mesh, {}});
      if (blended) blendDistance.push_back(0);
      else opaqueReach.emplace_back();
    }
    list[it->second].instances.push_back(inst);
    if (!blended) opaqueReach[it->second].push_back(Distance(centre, v.eye) + radius);
    if (blended) blendDistance[it->second] = std::max(blendDistance[it->second], Dot(centre - v.eye, forward));
  };
  for (MeshRenderer* mr : renderers.Live()) {
    if (!mask.Contains(mr->gameObject().layer)) continue;
    MeshFilter* f = mr->filter();
    if (!f) continue;
    std::shared_ptr<const MeshData> mesh = f->sharedMesh();
    if (!mesh || mesh->indices.empty()) continue;
    const glm::mat4 model = mr->transform().localToWorldMatrix();
    const Vec3 centre = Vec3(model * Vec4(mesh->boundsCenter(), 1));
    const float scale = std::max({Magnitude(Vec3(model[0])), Magnitude(Vec3(model[1])), Magnitude(Vec3(model[2]))});
    if (!frustum.Sees(centre, mesh->boundingRadius() * scale)) continue;
    if (mesh->boundingRadius() * scale < smallest * Distance(centre, v.eye)) continue;
    add(mesh, InstanceOf(mr->drawnMaterial(), model, mr->receiveShadows, lightsOn), centre, mesh->boundingRadius() * scale);
  }
  {
    std::unordered_map<const MeshData*, std::size_t> skinnedAt;
    for (HumanoidFigure* fig : figures.Live()) {
      if (!mask.Contains(fig->gameObject().layer) || !frustum.Sees(FigureCentre(*fig), kFigureRadius)) continue;
      if (Distance(FigureCentre(*fig), v.eye) > reach || kFigureRadius < smallest * Distance(FigureCentre(*fig), v.eye)) continue;
      AppendFigure(*fig, v.skinned, v.skinTexels, skinnedAt, Distance(FigureCentre(*fig), v.eye) > kFigureFarDistance);
      if (auto cape = fig->capeMesh()) add(cape, InstanceOf(fig->capeMaterial(), glm::mat4(1), true, 0), cape->boundsCenter());
    }
  }
  {
    std::vector<float> batchReach;
    for (std::size_t bi = 0; bi < v.opaque.size(); ++bi) {
      MeshBatch& b = v.opaque[bi];
      const std::vector<float>& reach = opaqueReach[bi];
      std::vector<std::size_t> order(b.instances.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t c) { return reach[a] < reach[c]; });
      std::vector<MeshInstance> sorted;
      sorted.reserve(order.size());
      for (std::size_t i : order) sorted.push_back(b.instances[i]);
      b.instances = std::move(sorted);
      batchReach.push_back(order.empty() ? 0 : reach[order.front()]);
    }
    // Batches by their nearest copy.
    std::vector<std::size_t> order(v.opaque.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t c) { return batchReach[a] < batchReach[c]; });
    std::vector<MeshBatch> sorted;
    for (std::size_t i : order) sorted.push_back(std::move(v.opaque[i]));
    v.opaque = std::move(sorted);
  }
  // Blended batches far to near, and inside each batch far to near.
  for (MeshBatch& b : v.transparent)
    std::sort(b.instances.begin(), b.instances.end(), [&](const MeshInstance& a, const MeshInstance& c) {
      return Dot(Vec3(a.model[3]) - v.eye, forward) > Dot(Vec3(c.model[3]) - v.eye, forward);
    });
  {
    std::vector<std::size_t> order(v.transparent.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return blendDistance[a] > blendDistance[b]; });
    std::vector<MeshBatch> sorted;
    for (std::size_t i : order) sorted.push_back(std::move(v.transparent[i]));
    v.transparent = std::move(sorted);
  }

  for (LineRenderer* l : lines.Live())
    if (mask.Contains(l->gameObject().layer)) LineRibbon(*l, v.eye, v.lines);

  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  for (ParticleSystem* p : particles.Live()) {
    if (!mask.Contains(p->gameObject().layer)) continue;
    ParticleSprites(*p, right, up, forward, LookOf(p->preset).additive ? v.additiveSprites : v.alphaSprites);
  }

  // The point lights that reach nearest to the eye.
  std::vector<std::pair<float, PointLightData>> points;
  for (Light* l : lights.Live()) {
    if (l->lightType == LightType::Directional || !mask.Contains(l->gameObject().layer)) continue;
    if (l->nightOnly && lightsOn <= 0) continue;
    const Vec3 p = l->transform().position();
    if (!frustum.Sees(p, l->range)) continue;
    const float k = (l->nightOnly ? lightsOn : 1.0f) * l->Fade();
    if (k <= 0) continue;
    points.push_back({Distance(p, v.eye) - l->range, PointLightData{p, l->range, Rgb(l->color) * (l->intensity * k)}});
  }
  std::stable_sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < points.size() && i < static_cast<std::size_t>(kMaxPointLights); ++i) v.pointLights.push_back(points[i].second);
  return v;
}

namespace {
// The light's box around the part of `camera`'s view that takes shadows: a sphere around the
// view up to `distance`, seen along `lightDir`, snapped to whole texels so that shadows do not
// shimmer as the camera moves.
glm::mat4 ShadowMatrix(const Camera& camera, float aspect, float distance, Vec3 lightDir, int resolution) {
  const Vec3 eye = camera.transform().position(), fwd = camera.transform().forward();
  const float d = std::max(1.0f, std::min(distance, camera.farClipPlane.value));
  Vec3 centre;
  float radius;
  if (camera.orthographic) {
    const float h = camera.orthographicSize, w = h * aspect;
    centre = eye + fwd * (d * 0.5f);
    radius = std::sqrt(w * w + h * h + 0.25f * d * d);
  } else {
    const float hf = d * std::tan(0.5f * camera.fieldOfView * Deg2Rad), wf = hf * aspect;
    const float corner2 = hf * hf + wf * wf;
    // The centre on the axis equally far from the eye and the far corners.
    const float t = std::min(d, (d * d + corner2) / (2 * d));
    centre = eye + fwd * t;
    radius = std::max(t, std::sqrt((d - t) * (d - t) + corner2));
  }
  const Vec3 upHint = std::abs(Dot(lightDir, Up)) > 0.99f ? Forward : Up;
  const glm::mat4 view = EngineToViewMatrix(Zero, LookRotation(lightDir, upHint));
  Vec3 c = Vec3(view * Vec4(centre, 1));
  const float texel = 2 * radius / static_cast<float>(std::max(1, resolution));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // Casters up to this far behind the box towards the light still shade it (tall buildings).
  const float behind = 200;
  const glm::mat4 proj = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - radius - behind, -c.z + radius);
  return proj * view;
}
}  // namespace

FramePlan RenderSystem::BuildFramePlan(int width, int height) const {
  FramePlan plan;
  plan.width = std::max(1, width);
  plan.height = std::max(1, height);
  const RenderSettings& rs = RenderSettings::Active();
  const Light* sunLight = sun();
  const RenderSettings::Lighting light = rs.LightingFor(sunLight ? Normalized(sunLight->direction()) : Vec3(0, -1, 0),
                                                        sunLight ? Rgb(sunLight->color) * sunLight->intensity.value : Vec3(0));
  plan.ambientSky = light.ambientSky;
  plan.ambientGround = light.ambientGround;
  plan.fog = rs.fog;
  plan.fogColor = light.fogColor;
  // The fog closes in before the draw distance, so the city fades out rather than ends.
  const float reach = std::max(10.0f, quality.drawDistance);
  plan.fogEnd = std::min(rs.fogEndDistance.value, reach * 0.95f);
  plan.fogStart = std::min(rs.fogStartDistance.value, plan.fogEnd * 0.5f);
  plan.skyColor = light.skyColor;
  plan.horizonColor = light.horizonColor;
  plan.cloudCover = rs.cloudCover;
  plan.exposure = rs.exposure;
  plan.lightsOn = light.lightsOn;
  plan.renderScale = Clamp(quality.renderScale, 0.25f, 1.0f);
  plan.fxaa = quality.fxaa;
  plan.maxPointLights = std::clamp(quality.pointLights, 0, kMaxPointLights);
  if (sunLight) {
    plan.sunDirection = light.sunDirection;
    plan.sunColor = light.sunColor;
  }

  // Cameras into textures first (the screen's cameras may show them), each group by depth.
  std::vector<Camera*> cams = cameras.Live();
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
    const bool ta = !a->targetTexture.empty(), tb = !b->targetTexture.empty();
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  for (Camera* c : cams) {
    if (c->targetTexture.empty()) {
      plan.views.push_back(BuildView(*c, plan.width, plan.height));
    } else {
      const TextureHandle h = TextureStore::RenderTexture(c->targetTexture);
      TextureStore::SetRenderTextureSize(h, c->targetTextureWidth, c->targetTextureHeight);
      ViewPlan v = BuildView(*c, std::max(1, c->targetTextureWidth.value), std::max(1, c->targetTextureHeight.value));
      v.target = h;
      plan.views.push_back(std::move(v));
    }
  }

  // The sun's shadows, fitted to the main camera (else the first camera on the screen).
  const Camera* fit = Camera::main();
  if (!fit)
    for (Camera* c : cams)
      if (c->targetTexture.empty()) {
        fit = c;
        break;
      }
  if (shadowsEnabled && quality.shadows && quality.shadowDistance > 0 && sunLight && sunLight->shadows != LightShadows::None && fit) {
    ShadowPlan& s = plan.shadow;
    s.enabled = true;
    // Four filtered taps for soft edges only at the high quality; one filtered tap (a 2 x 2
    // comparison) otherwise, which costs a quarter.
    s.soft = sunLight->shadows == LightShadows::Soft && quality.level >= RenderQuality::High;
    s.strength = Clamp01(sunLight->shadowStrength);
    s.resolution = std::clamp(std::min(rs.shadowResolution, quality.shadowResolution), 256, 4096);
    const float aspect = static_cast<float>(plan.width) * Clamp01(fit->rect.z) / std::max(1.0f, plan.height * Clamp01(fit->rect.w));
    const float shadowReach = std::min(rs.shadowDistance, quality.shadowDistance);
    s.viewProjection = ShadowMatrix(*fit, aspect > 0 ? aspect : 1.0f, shadowReach, plan.sunDirection, s.resolution);
    const Frustum box(s.viewProjection);
    std::unordered_map<const MeshData*, std::size_t> at;
    auto cast = [&](const std::shared_ptr<const MeshData>& mesh, const glm::mat4& model) {
      auto [it, isNew] = at.emplace(mesh.get(), s.casters.size());
      if (isNew) s.casters.push_back(MeshBatch{mesh, {}});
      MeshInstance inst;
      inst.model = model;
      s.casters[it->second].instances.push_back(inst);
    };
    for (MeshRenderer* mr : renderers.Live()) {
      if (!mr->castShadows) continue;
      MeshFilter* f = mr->filter();
      std::shared_ptr<const MeshData> mesh = f ? f->sharedMesh() : nullptr;
      if (!mesh || mesh->indices.empty()) continue;
      const Material* m = mr->drawnMaterial();
      if (m && m->color.a < 0.5f) continue;  // mostly see-through things cast nothing
      const glm::mat4 model = mr->transform().localToWorldMatrix();
      const Vec3 centre = Vec3(model * Vec4(mesh->boundsCenter(), 1));
      const float scale = std::max({Magnitude(Vec3(model[0])), Magnitude(Vec3(model[1])), Magnitude(Vec3(model[2]))});
      const float radius = mesh->boundingRadius() * scale;
      // Pieces this small throw shadows of a few texels: not worth drawing into the map.
      if (radius < kSmallestCaster || radius < quality.detailCulling * 2 * Distance(centre, fit->transform().position()) ||
          WorldTop(*mesh, model) < kFloorTop || !box.Sees(centre, radius))
        continue;
      cast(mesh, model);
    }
    std::unordered_map<const MeshData*, std::size_t> skinnedAt;
    for (HumanoidFigure* fig : figures.Live()) {
      // People are short: only those inside the shadowed stretch of the view cast into it.
      if (!fig->castShadows || !box.Sees(FigureCentre(*fig), kFigureRadius) ||
          Distance(FigureCentre(*fig), fit->transform().position()) > shadowReach + kFigureRadius)
        continue;
      AppendFigure(*fig, s.skinnedCasters, s.skinTexels, skinnedAt, true);
      if (auto cape = fig->capeMesh()) cast(cape, glm::mat4(1));
    }
  }
  return plan;
}

}  // namespace cape
