#include "player/OutOfWorldRecovery.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace cape {

CAPE_REGISTER(OutOfWorldRecovery) {
  b.field("city", &OutOfWorldRecovery::city);
  b.field("floorDepth", &OutOfWorldRecovery::floorDepth);
  b.state("rb", &OutOfWorldRecovery::rb);
  b.state("recoveryCount", &OutOfWorldRecovery::recoveryCount);
}

namespace {
// The line of `lines` (ascending) nearest to v.
float NearestLine(const std::vector<float>& lines, float v) {
  float best = lines.front();
  for (float l : lines)
    if (std::fabs(l - v) < std::fabs(best - v)) best = l;
  return best;
}
}  // namespace

void OutOfWorldRecovery::Start() {
  rb = GetComponent<Rigidbody>();
  if (!city) city = FindObjectOfType<CityGenerator>();
}

bool OutOfWorldRecovery::OutOfWorld(Vec3 p) const {
  const CityGenerator* c = city.get();
  if (!c) return false;
  // In the city's own space: the ground's top at y = 0, the wall just outside the built area.
  const Vec3 l = c->transform().InverseTransformPoint(p);
  const float wall = c->wallThickness;
  const bool outside = l.x < c->AreaMin(c->blocksX) - wall || l.x > c->AreaMax(c->blocksX) + wall ||
                       l.z < c->AreaMin(c->blocksZ) - wall || l.z > c->AreaMax(c->blocksZ) + wall;
  return outside || l.y < -floorDepth || !std::isfinite(l.x + l.y + l.z);
}

Vec3 OutOfWorldRecovery::NearestStreetPoint(Vec3 p) const {
  const CityGenerator* c = city.get();
  if (!c) return p;
  Vec3 l = c->transform().InverseTransformPoint(p);
  if (!std::isfinite(l.x + l.y + l.z)) l = Vec3(0.0f);
  // Into the square of the outermost street lines first (a street's end at the kerb would be
  // against the boundary wall), then onto the nearer of the two streets through that point.
  const std::vector<float> xs = c->StreetLines(c->blocksX), zs = c->StreetLines(c->blocksZ);
  const float x = std::clamp(l.x, xs.front(), xs.back());
  const float z = std::clamp(l.z, zs.front(), zs.back());
  const float streetX = NearestLine(xs, x);  // a street running along Z
  const float streetZ = NearestLine(zs, z);  // a street running along X
  const Vec3 local = std::fabs(streetX - x) <= std::fabs(streetZ - z) ? Vec3(streetX, 0, z) : Vec3(x, 0, streetZ);
  return c->transform().TransformPoint(local);
}

void OutOfWorldRecovery::FixedUpdate() {
  Transform& t = transform();
  if (!OutOfWorld(t.position())) return;
  const Vec3 back = NearestStreetPoint(t.position());
  // Upright, heading kept, standing still.
  t.setEulerAngles(Vec3(0, t.eulerAngles().y, 0));
  t.setPosition(back);
  if (Rigidbody* body = rb.get()) {
    body->setPosition(back);
    if (!body->isKinematic) {
      body->setVelocity(Vec3(0.0f));
      body->setAngularVelocity(Vec3(0.0f));
    }
  }
  ++recoveryCount;
  Log::Info("player out of the world: put back on the street at (" + std::to_string(back.x) + ", " +
            std::to_string(back.y) + ", " + std::to_string(back.z) + ")");
}

}  // namespace cape
