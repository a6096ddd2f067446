/*
 * Simulates a hanging sheet whose velocity is not stored but implied by the gap between points_
 * and previous_. Reset builds the row-major grid and its links and has to run before Step, which
 * returns at once while the grid is empty. Step moves the free particles, places the pinned row,
 * relaxes the links and finally pushes particles out of the capsules.
 */
#include "platform/physics/Cloth.h"

#include <algorithm>
#include <cmath>

namespace cape {

void Cloth::Reset(const Settings& settings, const std::vector<Vec3>& pins) {
  settings_ = settings;
  settings_.columns = std::max(2, settings_.columns);
  settings_.rows = std::max(2, settings_.rows);
  const int cols = settings_.columns, rows = settings_.rows;
  const float dy = settings_.length / static_cast<float>(rows - 1);
  points_.clear();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // A column without a pin hangs from the origin.
      const Vec3 top = c < static_cast<int>(pins.size()) ? pins[static_cast<std::size_t>(c)] : Vec3(0);
      points_.push_back(top + Vec3(0, -dy * static_cast<float>(r), 0));
    }
  previous_ = points_;
  links_.clear();
  const float dx = settings_.width / static_cast<float>(cols - 1);
  auto link = [&](int c0, int r0, int c1, int r1, float stiffness) {
    // Links run only sideways or downwards, so r1 cannot be negative; those that would leave the
    // grid are dropped.
    if (c1 < 0 || c1 >= cols || r1 >= rows) return;
    const float rest = std::sqrt(std::pow(dx * static_cast<float>(c1 - c0), 2.0f) + std::pow(dy * static_cast<float>(r1 - r0), 2.0f));
    links_.push_back({r0 * cols + c0, r1 * cols + c1, rest, stiffness});
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      link(c, r, c + 1, r, 1.0f);      // across
      link(c, r, c, r + 1, 1.0f);      // down
      link(c, r, c + 1, r + 1, 0.5f);  // shear
      link(c, r, c - 1, r + 1, 0.5f);
      link(c, r, c + 2, r, 0.3f);      // bending
      link(c, r, c, r + 2, 0.3f);
    }
  clock_ = 0;
}

void Cloth::Step(float dt, const std::vector<Vec3>& pins, Vec3 air, const std::vector<ClothCapsule>& bodies) {
  if (points_.empty() || dt <= 0) return;
  const int cols = settings_.columns;
  clock_ += dt;
  const float keep = std::clamp(1 - settings_.damping, 0.0f, 1.0f);
  // The exponential keeps this below 1 for a positive drag however long the step, so drag alone
  // cannot overshoot the air's velocity; drag 2.5 with dt 0.02 gives about 0.049.
  const float take = 1 - std::exp(-settings_.drag * dt);  // share of the relative air speed taken up
  float gustSide = 0, gustUp = 0;
  for (std::size_t i = static_cast<std::size_t>(cols); i < points_.size(); ++i) {
    if (i % static_cast<std::size_t>(cols) == 0) {
      // The gusts change along the cloth row by row.
      const float phase = clock_ * 9.0f + static_cast<float>(i / static_cast<std::size_t>(cols)) * 1.9f;
      gustSide = std::sin(phase);
      gustUp = std::cos(phase * 1.3f) * 0.5f;
    }
    // Relax and Collide move points_ alone, so their corrections come back here as velocity on the
    // next step.
    const Vec3 v = (points_[i] - previous_[i]) / dt;
    Vec3 rel = air - v;
    // Gusts across the airflow, different along the cloth, so a streaming cape ripples.
    const float speed = glm::length(rel);
    if (speed > 0.5f) {
      const Vec3 across = glm::cross(rel, Up);
      const float al = glm::length(across);
      // Air moving straight up or down leaves no cross product to normalise, hence the fixed X
      // axis.
      const Vec3 side = al > 1e-6f ? across / al : Vec3(1, 0, 0);
      rel += (side * gustSide + Up * gustUp) * (settings_.flutter * speed);
    }
    const Vec3 next = points_[i] + (v * keep + rel * take) * dt + Vec3(0, -settings_.gravity, 0) * (dt * dt);
    previous_[i] = points_[i];
    points_[i] = next;
  }
  for (int c = 0; c < cols && c < static_cast<int>(pins.size()); ++c) {
    previous_[static_cast<std::size_t>(c)] = points_[static_cast<std::size_t>(c)];
    points_[static_cast<std::size_t>(c)] = pins[static_cast<std::size_t>(c)];
  }
  for (int k = 0; k < settings_.iterations; ++k) Relax();
  Collide(bodies);
}

void Cloth::Relax() {
  const int cols = settings_.columns;
  auto pinned = [cols](int i) { return i < cols; };
  for (const Link& l : links_) {
    Vec3& a = points_[static_cast<std::size_t>(l.a)];
    Vec3& b = points_[static_cast<std::size_t>(l.b)];
    const Vec3 d = b - a;
    const float len = glm::length(d);
    if (len < 1e-6f) continue;
    // Points from a to b when stretched, pulling the ends together. With rest 0.10, length 0.12
    // and stiffness 1 it is 0.02 long: two free ends move 0.01 each, while opposite a pinned end
    // the free one takes it all.
    const Vec3 fix = d * ((len - l.rest) / len * l.stiffness);
    const bool pa = pinned(l.a), pb = pinned(l.b);
    if (pa && pb) continue;
    if (pa) b -= fix;
    else if (pb) a += fix;
    else {
      a += fix * 0.5f;
      b -= fix * 0.5f;
    }
  }
}

void Cloth::Collide(const std::vector<ClothCapsule>& bodies) {
  const int cols = settings_.columns;
  for (std::size_t i = static_cast<std::size_t>(cols); i < points_.size(); ++i)
    for (const ClothCapsule& cap : bodies) {
      const Vec3 ab = cap.b - cap.a;
      // The floor on the divisor lets a capsule with coinciding ends act as a sphere, with t at 0.
      const float t = std::clamp(glm::dot(points_[i] - cap.a, ab) / std::max(1e-8f, glm::dot(ab, ab)), 0.0f, 1.0f);
      const Vec3 nearest = cap.a + ab * t;
      const Vec3 off = points_[i] - nearest;
      const float r = cap.radius + settings_.thickness, dist2 = glm::dot(off, off);
      // A particle on the axis has no outward direction and stays put.
      if (dist2 < r * r && dist2 > 1e-12f) points_[i] = nearest + off * (r / std::sqrt(dist2));
    }
}

}  // namespace cape
