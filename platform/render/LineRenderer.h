#pragma once
// A line through a list of points, drawn as a flat ribbon that always faces the camera (ropes,
// beams, trails). Width and colour run linearly from the first point to the last.
#include <vector>

#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class LineRenderer : public Component {
  CAPE_COMPONENT(LineRenderer)
public:
  std::vector<Vec3> positions;  // world points, or local to the object without useWorldSpace
  NonNegativeFloat startWidth{0.1f}, endWidth{0.1f};  // metres
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  bool useWorldSpace = true;
  bool loop = false;  // joins the last point back to the first

  void OnEnable() override;
  void OnDisable() override;

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Grows (new points at the origin) or shrinks the list.
  void setPositionCount(int count);
  // Out-of-range indices are ignored (reads give the origin).
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vec3>& points) { positions = points; }
  // The points in world space.
  std::vector<Vec3> WorldPositions() const;
  // Width and colour at fraction t (0 first point .. 1 last) of the line.
  float WidthAt(float t) const;
  Color ColorAt(float t) const;
};

}  // namespace cape
