/*
 * Holds a line's points and answers what drawing needs: the points in world space, and the width
 * and colour at a fraction of the length. Enabling adds the component to the current
 * RenderSystem's `lines` and disabling removes it; without a current system both do nothing. Point
 * access is bounds-checked, so a stale index after shrinking the list does no harm.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>

#include "platform/render/RenderSystem.h"

namespace cape {

CAPE_REGISTER(LineRenderer) {
  b.field("positions", &LineRenderer::positions);
  b.field("startWidth", &LineRenderer::startWidth);
  b.field("endWidth", &LineRenderer::endWidth);
  b.field("startColor", &LineRenderer::startColor);
  b.field("endColor", &LineRenderer::endColor);
  b.field("useWorldSpace", &LineRenderer::useWorldSpace);
  b.field("loop", &LineRenderer::loop);
  b.stateFn("positionCount", [](const LineRenderer& l) { return l.positionCount(); });
}

void LineRenderer::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->lines.Add(*this);
}

void LineRenderer::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->lines.Remove(*this);
}

// The clamp has to come before the cast: -1 turned into size_t would ask for an enormous vector.
void LineRenderer::setPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(0, count)), Zero); }

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index >= 0 && index < positionCount()) return positions[static_cast<std::size_t>(index)];
  return Zero;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions;
  const glm::mat4 m = transform().localToWorldMatrix();
  std::vector<Vec3> out;
  out.reserve(positions.size());
  // The w of 1 lets the matrix's translation apply as well as its rotation and scale.
  for (const Vec3& p : positions) out.push_back(Vec3(m * Vec4(p, 1)));
  return out;
}

float LineRenderer::WidthAt(float t) const { return LerpF(startWidth, endWidth, t); }
Color LineRenderer::ColorAt(float t) const { return Lerp(startColor, endColor, t); }

}  // namespace cape
