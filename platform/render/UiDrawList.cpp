/*
 * Collects UI triangles into one vertex list and one index list, cut into batches that share a
 * texture and a clip rectangle. The Add calls take their batch from BatchFor, which reads the top
 * of the clip stack, so a clip must be pushed before the shapes it should cut.
 */
#include "platform/render/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace cape {

UiDrawList::Batch& UiDrawList::BatchFor(TextureHandle texture) {
  const bool clipped = !clips_.empty();
  const ClipRect clip = clipped ? clips_.back() : ClipRect{};
  if (!batches_.empty()) {
    Batch& last = batches_.back();
    // Only the last batch can grow: its indices must stay in one run, and joining an earlier one
    // would change the drawing order.
    if (last.texture == texture && last.clipped == clipped && (!clipped || last.clip == clip)) return last;
  }
  Batch b;
  b.texture = texture;
  b.clipped = clipped;
  b.clip = clip;
  b.firstIndex = static_cast<std::uint32_t>(indices_.size());
  batches_.push_back(b);
  return batches_.back();
}

void UiDrawList::AddRect(Vec2 min, Vec2 max, Color color, TextureHandle texture, Vec2 uvMin, Vec2 uvMax) {
  const UiVertex q[4] = {
      {min, uvMin, color},
      {{max.x, min.y}, {uvMax.x, uvMin.y}, color},
      {max, uvMax, color},
      {{min.x, max.y}, {uvMin.x, uvMax.y}, color},
  };
  AddQuad(q, texture);
}

void UiDrawList::AddQuad(const UiVertex corners[4], TextureHandle texture) {
  Batch& b = BatchFor(texture);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), corners, corners + 4);
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  b.indexCount += 6;
}

void UiDrawList::AddTriangles(const std::vector<UiVertex>& vertices, const std::vector<std::uint32_t>& indices,
                              TextureHandle texture) {
  Batch& b = BatchFor(texture);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  std::uint32_t added = 0;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    // A triangle with an index outside the given vertices is dropped whole, and leftover indices
    // short of three are ignored.
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size()) continue;
    indices_.insert(indices_.end(), {base + indices[i], base + indices[i + 1], base + indices[i + 2]});
    added += 3;
  }
  b.indexCount += added;
}

void UiDrawList::PushClip(Vec2 min, Vec2 max) {
  ClipRect c{glm::min(min, max), glm::max(min, max)};
  if (!clips_.empty()) {
    c.min = glm::max(c.min, clips_.back().min);
    // Keeps max from falling below min: clipping x 20..30 inside 0..10 gives the empty range
    // 20..20.
    c.max = glm::max(c.min, glm::min(c.max, clips_.back().max));
  }
  clips_.push_back(c);
}

void UiDrawList::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void UiDrawList::RotateVertices(std::size_t firstVertex, Vec2 centre, float degrees) {
  const float a = degrees * 3.14159265358979f / 180, c = std::cos(a), s = std::sin(a);
  // Turns everything from firstVertex to the end, so note the vertex count before adding a shape
  // and rotate before adding the next. Clip rectangles do not turn.
  for (std::size_t i = firstVertex; i < vertices_.size(); ++i) {
    const Vec2 d = vertices_[i].position - centre;
    vertices_[i].position = centre + Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
  }
}

void UiDrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  clips_.clear();
}

}  // namespace cape
