#pragma once
// What the UI layer hands the renderer each drawn frame: textured, coloured triangles in
// screen pixels (origin bottom left), drawn in order over the 3D picture with alpha blending.
// Consecutive shapes with the same texture and clip rectangle are merged into one batch.
//
// The UI registers a painter with RenderSystem::AddOverlayPainter; painters run in order each
// time a frame is drawn (never headless) and fill the list for a target of width x height.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/TextureStore.h"

namespace cape {

struct UiVertex {
  Vec2 position;  // pixels
  Vec2 uv;        // texture coordinates, (0, 0) bottom left of the texture
  Color color;    // multiplied with the texture
};

class UiDrawList {
public:
  struct ClipRect {
    Vec2 min{0, 0}, max{0, 0};
    bool operator==(const ClipRect&) const = default;
  };
  struct Batch {
    TextureHandle texture = 0;
    bool clipped = false;
    ClipRect clip;
    std::uint32_t firstIndex = 0, indexCount = 0;
  };

  UiDrawList(int width, int height) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }

  // An axis-aligned rectangle from min to max with texture coordinates uvMin..uvMax.
  void AddRect(Vec2 min, Vec2 max, Color color, TextureHandle texture = 0, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
  // Any four corners in order around the quad (rotated images, fills).
  void AddQuad(const UiVertex corners[4], TextureHandle texture = 0);
  // A fan or list of triangles: three indices into `vertices` per triangle.
  void AddTriangles(const std::vector<UiVertex>& vertices, const std::vector<std::uint32_t>& indices,
                    TextureHandle texture = 0);
  // Shapes added until the matching PopClip are cut to this rectangle (nested clips intersect).
  void PushClip(Vec2 min, Vec2 max);
  void PopClip();
  // Turns the vertices from `firstVertex` on by `degrees` (counter-clockwise) about `centre`.
  void RotateVertices(std::size_t firstVertex, Vec2 centre, float degrees);
  void Clear();

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<Batch>& batches() const { return batches_; }

private:
  Batch& BatchFor(TextureHandle texture);
  int width_, height_;
  std::vector<UiVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Batch> batches_;
  std::vector<ClipRect> clips_;
};

}  // namespace cape
