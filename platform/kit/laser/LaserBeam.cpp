/*
 * Draws a beam from the object along its forward axis to the first accepted hit, or to maxLength
 * when there is none. Awake finds or makes four child parts, two lines and two particle sprays,
 * and keeps references to their components. After that each LateUpdate runs Trace before Draw,
 * because Draw reads the end_, hitNormal_ and hitting_ that Trace leaves behind.
 */
#include "platform/kit/laser/LaserBeam.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace cape {

CAPE_REGISTER(LaserBeam) {
  b.field("maxLength", &LaserBeam::maxLength);
  b.field("hitLayers", &LaserBeam::hitLayers);
  b.field("ignore", &LaserBeam::ignore);
  b.field("width", &LaserBeam::width);
  b.field("coreColor", &LaserBeam::coreColor);
  b.field("glowColor", &LaserBeam::glowColor);
  b.field("flicker", &LaserBeam::flicker);
  b.state("endPoint", &LaserBeam::end_);
  b.state("hitting", &LaserBeam::hitting_);
  b.stateFn("length", [](const LaserBeam& l) { return l.length(); });
}

namespace {

constexpr float kGlowWidth = 4;     // times the core's width
constexpr float kFlickerRate = 31;  // radians per second of the width's wobble

// Looks through direct children only and takes the first with this name, so a part already present
// is reused instead of doubled.
GameObject* Part(GameObject& beam, const char* name) {
  for (auto& c : beam.children())
    if (c->name == name) return c.get();
  return beam.AddChild(std::make_unique<GameObject>(name));
}

// The look of a looping spray of particles made in code.
struct Spray {
  const char* preset;
  float rate, lifetime, speed, size, variation;  // per second, seconds, m/s, metres, share
  Color color;
  float gravity;  // times g
  bool worldSpace;
  float angle, radius;  // cone: degrees, metres
};

void Apply(ParticleSystem& p, const Spray& s) {
  p.ApplyPreset(s.preset);
  p.looping = true;
  p.duration = 1;
  p.burstCount = 0;
  p.rateOverTime = s.rate;
  p.startLifetime = s.lifetime;
  p.startSpeed = s.speed;
  p.startSize = s.size;
  p.variation = s.variation;
  p.startColor = s.color;
  p.gravityModifier = s.gravity;
  p.worldSpace = s.worldSpace;
  p.shape = ParticleShape::Cone;
  p.shapeAngle = s.angle;
  p.shapeRadius = s.radius;
}

// The flare: a hot glow sitting on the struck point. The sparks: thrown back off the surface.
const Spray kFlare{"muzzle", 40, 0.08f, 0, 0.35f, 0.4f, Color{1.0f, 0.55f, 0.4f, 1}, 0, false, 25, 0.02f};
const Spray kSparks{"sparks", 60, 0.35f, 4, 0.04f, 0.5f, Color{1.0f, 0.8f, 0.5f, 1}, 1, true, 55, 0.05f};

// Sets made to true only when the component had to be added, so Awake gives the built-in look to
// new parts and leaves the settings of existing ones alone.
template <class T> T* PartComponent(GameObject& beam, const char* name, bool& made) {
  GameObject* g = Part(beam, name);
  if (T* t = g->GetComponent<T>()) {
    made = false;
    return t;
  }
  made = true;
  return g->AddComponent<T>();
}

}  // namespace

void LaserBeam::Awake() {
  GameObject& g = gameObject();
  bool made = false;
  core_.reset(PartComponent<LineRenderer>(g, "Core", made));
  if (made) {
    core_->startColor = core_->endColor = coreColor;
  }
  glow_.reset(PartComponent<LineRenderer>(g, "Glow", made));
  if (made) {
    glow_->startColor = glowColor;
    glow_->endColor = Color{glowColor.r, glowColor.g, glowColor.b, glowColor.a * 0.6f};
  }
  flare_.reset(PartComponent<ParticleSystem>(g, "Flare", made));
  if (made) Apply(*flare_, kFlare);
  sparks_.reset(PartComponent<ParticleSystem>(g, "Sparks", made));
  if (made) Apply(*sparks_, kSparks);
  // Both sprays start silent and empty; the Draw below starts them only if the first Trace hit
  // something.
  for (ParticleSystem* p : {flare_.get(), sparks_.get()}) {
    p->Stop();
    p->Clear();
  }
  Trace();
  Draw();
}

Vec3 LaserBeam::startPoint() const { return transform().position(); }

float LaserBeam::length() const { return Distance(startPoint(), end_); }

void LaserBeam::Trace() {
  const Vec3 from = startPoint();
  const Vec3 dir = transform().forward();
  const Transform* skip = ignore.get();
  hitting_ = false;
  // Full length is the default end, kept when the loop accepts no hit.
  end_ = from + dir * static_cast<float>(maxLength);
  for (const RaycastHit& hit : Physics::RaycastAll(from, dir, maxLength, hitLayers)) {
    const Collider* c = hit.collider.get();
    // A skipped hit doesn't end the search: the beam passes through colliders under ignore and can
    // stop at a later one.
    if (!c || (skip && c->transform().IsChildOf(*skip))) continue;
    end_ = hit.point;
    hitNormal_ = hit.normal;
    hitting_ = true;
    break;
  }
}

void LaserBeam::LateUpdate() {
  phase_ += Time::deltaTime();
  Trace();
  Draw();
}

void LaserBeam::Draw() {
  const Vec3 from = startPoint();
  // The product of the sines stays within -1 to 1, so a flicker of 0.1 keeps the width between 0.9
  // and 1.1 times its set value.
  const float wobble = 1 + flicker * std::sin(phase_ * kFlickerRate) * std::sin(phase_ * kFlickerRate * 0.37f);
  if (LineRenderer* c = core_.get()) {
    c->useWorldSpace = true;
    c->SetPositions({from, end_});
    c->startWidth = c->endWidth = width * wobble;
  }
  if (LineRenderer* g = glow_.get()) {
    g->useWorldSpace = true;
    g->SetPositions({from, end_});
    g->startWidth = width * kGlowWidth * wobble;
    // The glow widens towards the far end: at width 0.02 and wobble 1 it goes from 0.08 to 0.104.
    g->endWidth = width * kGlowWidth * 1.3f * wobble;
  }
  // The flare sits on the struck surface; the sparks fly back off it.
  for (ParticleSystem* p : {flare_.get(), sparks_.get()}) {
    if (!p) continue;
    Transform& t = p->transform();
    t.setPosition(end_ + hitNormal_ * 0.02f);
    // The up vector must not be parallel to the normal. On a floor, normal (0, 1, 0), Z is used
    // instead of Y.
    t.setRotation(LookRotation(hitNormal_, std::fabs(hitNormal_.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0)));
    // Checking isEmitting means Play and Stop are called on a change, not every frame.
    if (hitting_ && !p->isEmitting()) p->Play();
    if (!hitting_ && p->isEmitting()) p->Stop();
  }
}

}  // namespace cape
