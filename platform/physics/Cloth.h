#pragma once
// A small piece of cloth as a grid of particles (position-based: Verlet integration, then
// distance constraints relaxed a few times), for capes and flags. The top row is pinned to
// points its owner moves; the rest falls under gravity, is slowed by air drag towards the air's
// velocity (still air: a moving owner makes its own wind, so the cloth streams behind it), and
// is pushed out of the owner's body capsules. Plain data and a step function: the owner calls
// Step on its fixed step.
#include <vector>

#include "platform/math/Math.h"

namespace cape {

struct ClothCapsule {
  Vec3 a, b;     // the segment's ends (world, metres)
  float radius;  // metres
};

class Cloth {
public:
  struct Settings {
    int columns = 7;           // particles across (at least 2)
    int rows = 9;              // particles down, the pinned row included (at least 2)
    float width = 0.5f;        // metres across the pinned row
    float length = 1.1f;       // metres from the pinned row to the hem
    float gravity = 9.81f;     // m/s^2, downwards
    float drag = 2.5f;         // 1/s: how fast a particle takes up the air's velocity
    float damping = 0.02f;     // share of the velocity lost per step (internal friction)
    float flutter = 0.35f;     // sideways gusts, as a share of the relative air speed
    float thickness = 0.03f;   // metres kept between the cloth and a body capsule
    int iterations = 3;        // constraint passes per step
  };

  // Lays the grid out hanging straight down from `pins` (settings.columns points, left to right).
  void Reset(const Settings& settings, const std::vector<Vec3>& pins);
  bool ready() const { return !points_.empty(); }

  // One step of dt seconds: the pinned row moves to `pins`; `air` is the air's velocity (m/s).
  void Step(float dt, const std::vector<Vec3>& pins, Vec3 air, const std::vector<ClothCapsule>& bodies);

  const Settings& settings() const { return settings_; }
  const std::vector<Vec3>& points() const { return points_; }  // row by row from the pinned row
  Vec3 Point(int column, int row) const { return points_[static_cast<std::size_t>(row * settings_.columns + column)]; }

private:
  struct Link {
    int a, b;
    float rest;
    float stiffness;  // 0..1 of the error removed per pass
  };
  void Relax();                                        // one pass over the links
  void Collide(const std::vector<ClothCapsule>& bodies);  // out of the body, after the passes

  Settings settings_;
  std::vector<Vec3> points_, previous_;
  std::vector<Link> links_;
  float clock_ = 0;  // seconds simulated, for the gusts
};

}  // namespace cape
