#include "platform/render/HumanoidFigure.h"

#include <cmath>
#include <functional>

#include "platform/animation/Animator.h"
#include "platform/animation/HumanBones.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/RenderSystem.h"

namespace cape {

CAPE_REGISTER(HumanoidFigure) {
  b.field("style", &HumanoidFigure::style);
  b.field("primaryColor", &HumanoidFigure::primaryColor);
  b.field("secondaryColor", &HumanoidFigure::secondaryColor);
  b.field("capeColor", &HumanoidFigure::capeColor);
  b.field("skinColor", &HumanoidFigure::skinColor);
  b.field("hairColor", &HumanoidFigure::hairColor);
  b.field("build", &HumanoidFigure::build);
  b.field("cape", &HumanoidFigure::cape);
  b.field("castShadows", &HumanoidFigure::castShadows);
  b.state("capePart", &HumanoidFigure::capePart_);
  b.state("airVelocity", &HumanoidFigure::airVelocity_);
  b.state("lastPosition", &HumanoidFigure::lastPosition_);
  b.state("haveLastPosition", &HumanoidFigure::haveLastPosition_);
}

namespace {

enum Mat { kPrimary, kSecondary, kCape, kSkin, kHair, kWhite, kDark, kMaterials };

int B(HumanBone b) { return static_cast<int>(b); }

constexpr float kCapeWidth = 0.48f;   // metres across at build 1
constexpr float kCapeLength = 1.1f;   // metres, shoulders to hem
constexpr float kCapeWindSpeed = 6.0f;  // airflow (m/s) that pulls the cape as hard as gravity
constexpr float kCapeTeleportSpeed = 60.0f;  // m/s; faster moves are placements, not flight
constexpr float kCapeEase = 0.1f;  // seconds over which the airflow follows the motion

glm::mat4 Place(Vec3 pos, Quat rot = Quat(1, 0, 0, 0)) { return TRS(pos, rot, One); }

}  // namespace

void HumanoidFigure::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->figures.Add(*this);
}

void HumanoidFigure::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->figures.Remove(*this);
}

void HumanoidFigure::Build() {
  const Color colors[5] = {primaryColor, secondaryColor, capeColor, skinColor, hairColor};
  bool same = builtBuild_ == build && builtStyle_ == style && builtCape_ == cape;
  for (int i = 0; i < 5 && same; ++i) same = builtColors_[i] == colors[i];
  if (same && !parts_.empty()) return;
  builtStyle_ = style;
  builtBuild_ = build;
  builtCape_ = cape;
  for (int i = 0; i < 5; ++i) builtColors_[i] = colors[i];

  materials_.clear();
  for (Color c : {primaryColor, secondaryColor, capeColor, skinColor, hairColor, Color{0.95f, 0.95f, 0.95f, 1}, Color{0.12f, 0.11f, 0.10f, 1}}) {
    Material m;
    m.color = c;
    m.smoothness = 0.35f;
    materials_.push_back(MaterialRef::Make(m));
  }
  parts_.clear();
  const float w = Clamp(build, 0.5f, 2.0f);
  const bool hero = style == FigureStyle::Hero, citizen = style == FigureStyle::Citizen;
  auto add = [&](HumanBone bone, glm::mat4 local, std::shared_ptr<const MeshData> mesh, int mat) {
    parts_.push_back({B(bone), local, std::move(mesh), mat});
  };
  auto box = [](Vec3 size) { return ProceduralMesh(MeshShape::Box, size, 0); };
  auto ball = [](float d) { return ProceduralMesh(MeshShape::Sphere, {d, d, d}, 12); };
  // A capsule of diameter d from a bone to its child's rest position (joints overlap).
  auto limb = [&](HumanBone from, HumanBone to, float d, int mat) {
    const Vec3 off = HumanBoneInfoOf(to).restPosition;
    const float len = Magnitude(off);
    add(from, Place(off * 0.5f, FromToRotation(Up, off)), ProceduralMesh(MeshShape::Capsule, {d, len + d, d}, 10), mat);
  };

  const int suit = kPrimary;
  const int legs = hero ? kPrimary : kSecondary;
  const int trim = hero ? kSecondary : kDark;
  const int bare = hero ? kSecondary : kSkin;  // hands: the hero's gloves
  // Body.
  add(HumanBone::Hips, Place({0, 0.01f, 0}), box({0.32f * w, 0.2f, 0.2f * w}), legs);
  add(HumanBone::Hips, Place({0, 0.1f, 0}), box({0.34f * w, 0.05f, 0.22f * w}), hero ? kSecondary : kDark);  // belt
  add(HumanBone::Spine, Place({0, 0.08f, 0}), box({0.3f * w, 0.2f, 0.19f * w}), suit);
  add(HumanBone::Chest, Place({0, 0.09f, 0}), box({0.36f * w, 0.26f, 0.21f * w}), suit);
  add(HumanBone::UpperChest, Place({0, 0.07f, 0}), box({0.44f * w, 0.18f, 0.23f * w}), suit);
  if (hero) add(HumanBone::UpperChest, Place({0, 0.02f, 0.118f * w}), box({0.13f, 0.11f, 0.02f}), kSecondary);  // emblem
  if (style == FigureStyle::Officer) add(HumanBone::UpperChest, Place({0.1f * w, 0.03f, 0.118f * w}), box({0.06f, 0.07f, 0.02f}), kWhite);  // badge
  // Neck and head.
  limb(HumanBone::Neck, HumanBone::Head, 0.1f, hero ? kPrimary : kSkin);
  add(HumanBone::Head, Place({0, 0.1f, 0.01f}), ball(0.24f), hero ? kPrimary : kSkin);
  if (hero) {
    for (float x : {-0.048f, 0.048f}) add(HumanBone::Head, Place({x, 0.12f, 0.105f}), ball(0.045f), kWhite);
  } else if (citizen) {
    add(HumanBone::Head, Place({0, 0.135f, -0.015f}), ball(0.245f), kHair);
  } else {
    add(HumanBone::Head, Place({0, 0.2f, 0}), ProceduralMesh(MeshShape::Cylinder, {0.26f, 0.08f, 0.26f}, 12), kSecondary);
    add(HumanBone::Head, Place({0, 0.165f, 0.12f}), box({0.2f, 0.02f, 0.1f}), kDark);
  }
  // Arms: sleeves, forearms, hands.
  for (bool left : {true, false}) {
    const HumanBone upper = left ? HumanBone::LeftUpperArm : HumanBone::RightUpperArm;
    const HumanBone lower = left ? HumanBone::LeftLowerArm : HumanBone::RightLowerArm;
    const HumanBone hand = left ? HumanBone::LeftHand : HumanBone::RightHand;
    const HumanBone shoulder = left ? HumanBone::LeftShoulder : HumanBone::RightShoulder;
    limb(shoulder, upper, 0.12f * w, suit);
    limb(upper, lower, 0.11f * w, suit);
    limb(lower, hand, 0.095f * w, citizen ? kSkin : suit);
    add(hand, Place({left ? -0.05f : 0.05f, 0, 0}), ball(0.1f), bare);
  }
  // Legs, boots and feet.
  for (bool left : {true, false}) {
    const HumanBone upper = left ? HumanBone::LeftUpperLeg : HumanBone::RightUpperLeg;
    const HumanBone lower = left ? HumanBone::LeftLowerLeg : HumanBone::RightLowerLeg;
    const HumanBone foot = left ? HumanBone::LeftFoot : HumanBone::RightFoot;
    limb(upper, lower, 0.16f * w, legs);
    limb(lower, foot, 0.13f * w, hero ? kSecondary : legs);
    add(foot, Place({0, -0.035f, 0.05f}), box({0.11f, 0.08f, 0.25f}), trim);
  }
  // The cape hangs from the shoulders; its placement is worked out every frame (CapeLocal).
  capePart_ = -1;
  if (hero && cape) {
    capePart_ = static_cast<int>(parts_.size());
    add(HumanBone::UpperChest, glm::mat4(1), box({kCapeWidth * w, kCapeLength, 0.025f}), kCape);
  }
}

glm::mat4 HumanoidFigure::CapeLocal(const glm::mat4& chest) {
  // Gravity plus the airflow against the figure's motion, seen from the upper chest. The cape
  // swings about the line across its top towards that pull, never into the body (10 degrees
  // back at rest, up to 100), lifts a little more with speed so it stays off the back and legs
  // when the body lies flat, and spreads wider the faster the air goes by.
  const glm::mat3 toChest = glm::inverse(glm::mat3(chest));
  const float speed = Magnitude(airVelocity_);
  const Vec3 pull = toChest * (Vec3(0, -1, 0) + airVelocity_ * (-1.0f / kCapeWindSpeed));
  float swing = std::atan2(-pull.z, -pull.y) * Rad2Deg;
  if (swing < -90) swing = 100;  // pulled up and forward: thrown back over the shoulders, not through the head
  swing = Clamp(swing, 10.0f, 100.0f);
  swing = std::min(swing + Clamp(speed * 4.0f, 0.0f, 20.0f), 100.0f);
  const float spread = 1 + Clamp(speed / 10.0f, 0.0f, 0.45f);
  const float w = Clamp(build, 0.5f, 2.0f);
  const Quat tilt = Euler(swing, 0, 0);
  const Vec3 top{0, 0.14f, -0.13f * w};
  return TRS(top + Rotate(tilt, Vec3(0, -kCapeLength * 0.5f, 0)), tilt, Vec3(spread, 1, 1));
}

std::size_t HumanoidFigure::shapeCount() {
  Build();
  return parts_.size();
}

glm::mat4 HumanoidFigure::BoneMatrix(int bone) {
  if (bones_.size() != static_cast<std::size_t>(kHumanBoneCount)) bones_.assign(kHumanBoneCount, Ref<Transform>());
  Ref<Transform>& cached = bones_[static_cast<std::size_t>(bone)];
  if (!cached) {
    Transform* t = nullptr;
    if (Animator* a = GetComponent<Animator>()) t = a->GetBoneTransform(static_cast<HumanBone>(bone));
    if (!t) {
      // Bones placed in the data, found by name anywhere below this object.
      const char* name = HumanBoneTable()[static_cast<std::size_t>(bone)].name;
      std::function<GameObject*(GameObject&)> find = [&](GameObject& o) -> GameObject* {
        for (auto& c : o.children()) {
          if (c->name == name) return c.get();
          if (GameObject* g = find(*c)) return g;
        }
        return nullptr;
      };
      if (GameObject* g = find(gameObject())) t = &g->transform();
    }
    cached.reset(t);
  }
  if (Transform* t = cached.get()) return t->localToWorldMatrix();
  // The rest pose: the chain of rest offsets from the object.
  const HumanBoneInfo& info = HumanBoneTable()[static_cast<std::size_t>(bone)];
  const glm::mat4 parent = info.parent ? BoneMatrix(B(*info.parent)) : transform().localToWorldMatrix();
  return parent * Place(info.restPosition);
}

void HumanoidFigure::LateUpdate() {
  // Sampled after the frame's movement, also when nothing is drawn, so the cape is in the wind
  // already on the first frame that is rendered.
  const Vec3 position = transform().position();
  const float dt = Time::deltaTime();
  if (haveLastPosition_ && dt > 0) {
    Vec3 v = (position - lastPosition_) / dt;
    if (Magnitude(v) > kCapeTeleportSpeed) v = airVelocity_;  // a placement, not motion
    airVelocity_ += (v - airVelocity_) * (1 - std::exp(-dt / kCapeEase));
  }
  lastPosition_ = position;
  haveLastPosition_ = true;
}

void HumanoidFigure::AppendShapes(std::vector<FigureShape>& out) {
  Build();
  glm::mat4 bone[kHumanBoneCount];
  bool have[kHumanBoneCount] = {};
  for (const Part& p : parts_) {
    if (!have[p.bone]) {
      bone[p.bone] = BoneMatrix(p.bone);
      have[p.bone] = true;
    }
    const bool isCape = &p - parts_.data() == capePart_;
    const glm::mat4 local = isCape ? CapeLocal(bone[p.bone]) : p.local;
    out.push_back({p.mesh, bone[p.bone] * local, materials_[static_cast<std::size_t>(p.material)].asset.get()});
  }
}

}  // namespace cape
