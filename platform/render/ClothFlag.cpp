#include "platform/render/ClothFlag.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/ClothMesh.h"
#include "platform/render/MeshFilter.h"

namespace cape {

CAPE_REGISTER(ClothFlag) {
  b.field("width", &ClothFlag::width);
  b.field("height", &ClothFlag::height);
  b.field("wind", &ClothFlag::wind);
  b.field("gustiness", &ClothFlag::gustiness);
  b.field("simulateDistance", &ClothFlag::simulateDistance);
  b.state("clock", &ClothFlag::clock_);
  b.state("steps", &ClothFlag::steps_);
}

void ClothFlag::Pins(std::vector<Vec3>& pins) const {
  const int n = 5;
  pins.resize(n);
  for (int i = 0; i < n; ++i) pins[static_cast<std::size_t>(i)] = transform().TransformPoint(Vec3(0, height * (1 - static_cast<float>(i) / (n - 1)), 0));
}

void ClothFlag::FixedUpdate() {
  std::vector<Vec3> pins;
  Pins(pins);
  if (!cloth_.ready()) {
    Cloth::Settings s;
    s.columns = static_cast<int>(pins.size());
    s.rows = 8;
    s.width = height;    // the pinned side runs along the pole
    s.length = width;    // and the cloth hangs out from it
    s.drag = 4;
    s.flutter = 0.5f;
    s.iterations = 2;
    cloth_.Reset(s, pins);
    // Laid out streaming with the wind at once, so a flag seen for the first time already flies.
    for (int k = 0; k < 100; ++k) cloth_.Step(0.02f, pins, wind, {});
    moved_ = true;
  }
  const Camera* cam = Camera::main();
  if (cam && Distance(cam->transform().position(), transform().position()) > simulateDistance) return;
  // Every second fixed step, two steps' worth: a flag needs no finer time than that.
  if (++steps_ % 2) return;
  const float dt = 2 * Time::fixedDeltaTime();
  clock_ += dt;
  const float gust = 1 + Clamp01(gustiness) * std::sin(clock_ * 0.9f) * std::sin(clock_ * 0.37f + 1);
  cloth_.Step(dt, pins, wind * gust, {});
  moved_ = true;
}

void ClothFlag::LateUpdate() {
  MeshFilter* f = GetComponent<MeshFilter>();
  if (!f || !cloth_.ready() || !moved_) return;
  moved_ = false;
  if (!mesh_) {
    mesh_ = std::make_shared<MeshData>();
    mesh_->id = NewMeshId();
    mesh_->name = "flag cloth";
  }
  WriteClothMesh(cloth_, *mesh_, transform().worldToLocalMatrix());
  f->SetMesh(mesh_);
}

}  // namespace cape
