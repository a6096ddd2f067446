/*
 * Poses a skinned humanoid and simulates the cloth cape on its back. Everything starts from
 * BoneMatrix, which finds a bone's world placement and keeps the object it found; Pose turns those
 * placements into skin matrices and fills the palette, while CapePins and BodyCapsules turn them
 * into cloth input. FixedUpdate steps the cloth and records where its pins were, LateUpdate
 * records where the pins are now, and capeMesh shifts the cloth by the difference when it writes
 * the mesh. The cape therefore needs at least one fixed step before there is anything to draw.
 */
#include "platform/render/HumanoidFigure.h"

#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/ClothMesh.h"
#include "platform/render/RenderSystem.h"

namespace cape {

CAPE_REGISTER(HumanoidFigure) {
  b.field("style", &HumanoidFigure::style);
  b.field("primaryColor", &HumanoidFigure::primaryColor);
  b.field("secondaryColor", &HumanoidFigure::secondaryColor);
  b.field("capeColor", &HumanoidFigure::capeColor);
  b.field("skinColor", &HumanoidFigure::skinColor);
  b.field("hairColor", &HumanoidFigure::hairColor);
  b.field("accentColor", &HumanoidFigure::accentColor);
  b.field("build", &HumanoidFigure::build);
  b.field("height", &HumanoidFigure::height);
  b.field("hairStyle", &HumanoidFigure::hairStyle);
  b.field("outfit", &HumanoidFigure::outfit);
  b.field("cape", &HumanoidFigure::cape);
  b.field("castShadows", &HumanoidFigure::castShadows);
  // The cloth particles, the cape mesh and the found bones are not registered, because they are
  // rebuilt on demand.
  b.state("simulatedPinCentre", &HumanoidFigure::simulatedPinCentre_);
  b.state("drawnPinCentre", &HumanoidFigure::drawnPinCentre_);
  b.state("capeSteps", &HumanoidFigure::capeSteps_);
}

namespace {

int B(HumanBone b) { return static_cast<int>(b); }

constexpr float kCapeWidth = 0.46f;   // metres across the shoulders at build 1
constexpr float kCapeLength = 1.15f;  // metres, shoulders to hem
constexpr float kCapeTeleport = 3.0f;  // metres the pins may jump in one step before the cape is laid out afresh

// The rest position of every bone in the figure's space.
const std::array<Vec3, kHumanBoneCount>& RestPositions() {
  static const std::array<Vec3, kHumanBoneCount> rest = [] {
    std::array<Vec3, kHumanBoneCount> r{};
    for (int i = 0; i < kHumanBoneCount; ++i) {
      const HumanBoneInfo& info = HumanBoneTable()[static_cast<std::size_t>(i)];
      // Reads the parent's finished sum, so the bone table must list each parent before its
      // children.
      r[static_cast<std::size_t>(i)] = (info.parent ? r[static_cast<std::size_t>(B(*info.parent))] : Vec3(0)) + info.restPosition;
    }
    return r;
  }();
  return rest;
}

// Bones that lie along the arms take the build across y and z; the head keeps its size.
Vec3 Widening(int bone, float w) {
  // A head or neck takes only the square root of the build: 1.44 widens it by 1.2. Arm bones run
  // along X in the rest pose, so X keeps their length; the others keep Y. The arm test relies on
  // the enum values from LeftShoulder to RightIndexDistal being contiguous.
  const HumanBone b = static_cast<HumanBone>(bone);
  if (b == HumanBone::Head || b == HumanBone::Neck) return Vec3(std::sqrt(w), 1, std::sqrt(w));
  const bool arm = (bone >= B(HumanBone::LeftShoulder) && bone <= B(HumanBone::RightIndexDistal));
  return arm ? Vec3(1, w, w) : Vec3(w, 1, w);
}

// The fourth component carries `a` (smoothness here), so the colour's own alpha is dropped.
Vec4 Linear(Color c, float a) { return Vec4(c.r, c.g, c.b, a); }

}  // namespace

void HumanoidFigure::OnEnable() {
  // With no current render system the figure is simply not listed, and nothing here adds it later
  // until it is enabled again.
  if (RenderSystem* rs = RenderSystem::Current()) rs->figures.Add(*this);
}

void HumanoidFigure::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->figures.Remove(*this);
}

glm::mat4 HumanoidFigure::BoneMatrix(int bone) {
  if (bones_.size() != static_cast<std::size_t>(kHumanBoneCount)) bones_.assign(kHumanBoneCount, Ref<Transform>());
  Ref<Transform>& cached = bones_[static_cast<std::size_t>(bone)];
  if (!cached && Transform::changeCount() != boneSearchChanges_) {
    // Noted before the search, so the recursive calls for parents below do not search again for
    // the same change.
    boneSearchChanges_ = Transform::changeCount();
    // Every missing bone at once: the animator's, else the first object below this one (depth
    // first, in child order) with the bone's name, found in one walk through a name index.
    std::unordered_map<std::string_view, int> missing;
    Animator* a = GetComponent<Animator>();
    for (int b = 0; b < kHumanBoneCount; ++b) {
      Ref<Transform>& slot = bones_[static_cast<std::size_t>(b)];
      if (slot) continue;
      if (Transform* t = a ? a->GetBoneTransform(static_cast<HumanBone>(b)) : nullptr) slot.reset(t);
      else missing.emplace(HumanBoneTable()[static_cast<std::size_t>(b)].name, b);
    }
    std::vector<GameObject*> todo;
    // Pushed in reverse so that the first child is on top of the stack and is visited first.
    for (auto it = gameObject().children().rbegin(); it != gameObject().children().rend(); ++it) todo.push_back(it->get());
    while (!todo.empty() && !missing.empty()) {
      GameObject* o = todo.back();
      todo.pop_back();
      if (auto hit = missing.find(o->name); hit != missing.end()) {
        bones_[static_cast<std::size_t>(hit->second)].reset(&o->transform());
        // Once erased, a later object of the same name cannot replace the first match.
        missing.erase(hit);
      }
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) todo.push_back(it->get());
    }
  }
  // `cached` refers into bones_, so it sees what the search has just filled in.
  if (Transform* t = cached.get()) return t->localToWorldMatrix();
  const HumanBoneInfo& info = HumanBoneTable()[static_cast<std::size_t>(bone)];
  // A bone without an object hangs from its parent at its rest offset, so it still follows an
  // animated parent. The recursion ends at a bone with no parent, which uses the figure's own
  // transform.
  const glm::mat4 parent = info.parent ? BoneMatrix(B(*info.parent)) : transform().localToWorldMatrix();
  return parent * glm::translate(glm::mat4(1), info.restPosition);
}

void HumanoidFigure::Pose(FigurePose& out, bool far) {
  const bool citizen = style == FigureStyle::Citizen;
  // Hair and outfit are fixed for heroes and officers, so their field values cannot split one
  // shared mesh into several cuts.
  out.mesh = HumanoidMesh(HumanoidCut{style, citizen ? hairStyle : 0, citizen ? outfit : 1, far});
  const float w = Clamp(build, 0.5f, 2.0f), h = Clamp(height, 0.5f, 1.5f);
  // Height scales the posed body about the object's origin, so the feet stay on the ground.
  const glm::mat4 root = transform().localToWorldMatrix();
  // Goes into the object's space, scales there and comes back: at height 0.5 a point 2 m above the
  // origin ends 1 m above it.
  const glm::mat4 grow = h == 1 ? glm::mat4(1) : root * glm::scale(glm::mat4(1), Vec3(h)) * glm::inverse(root);
  const auto& rest = RestPositions();
  // Read the product from the right: the vertex moves to its bone's origin, is widened there, is
  // placed by the bone and then grows with the height. The rest pose has offsets but no rotations,
  // so subtracting the rest position undoes it fully.
  for (int b = 0; b < kHumanBoneCount; ++b)
    out.skin[b] = grow * BoneMatrix(b) * glm::scale(glm::mat4(1), Widening(b, w)) *
                  glm::translate(glm::mat4(1), -rest[static_cast<std::size_t>(b)]);
  const bool hero = style == FigureStyle::Hero;
  // Albedo (as written), smoothness; emission, metalness.
  out.palette[kSlotSuit] = {Linear(primaryColor, hero ? 0.55f : 0.25f), Vec4(0)};
  out.palette[kSlotTrim] = {Linear(secondaryColor, hero ? 0.6f : 0.25f), Vec4(0)};
  out.palette[kSlotCape] = {Linear(capeColor, 0.4f), Vec4(0)};
  out.palette[kSlotSkin] = {Linear(skinColor, 0.35f), Vec4(0)};
  out.palette[kSlotHair] = {Linear(hairColor, 0.45f), Vec4(0)};
  out.palette[kSlotLens] = {Vec4(0.92f, 0.95f, 1.0f, 0.9f), hero ? Vec4(0.25f, 0.28f, 0.32f, 0) : Vec4(0)};
  out.palette[kSlotDark] = {Vec4(0.07f, 0.065f, 0.06f, 0.5f), Vec4(0)};
  out.palette[kSlotAccent] = {Linear(accentColor, 0.75f), Vec4(0, 0, 0, 1)};
}

void HumanoidFigure::CapePins(std::vector<Vec3>& pins) {
  const glm::mat4 chest = BoneMatrix(B(HumanBone::UpperChest));
  const float w = Clamp(build, 0.5f, 2.0f), h = Clamp(height, 0.5f, 1.5f);
  const int cols = 7;
  pins.resize(cols);
  // Across the upper back, curving round to the shoulders, just behind the collar.
  for (int c = 0; c < cols; ++c) {
    const float u = static_cast<float>(c) / (cols - 1) * 2 - 1;
    // At build 1 the middle pin (u = 0) is at (0, 0.09, -0.115) and the last (u = 1) at (0.23,
    // 0.06, -0.065), lower and further forward.
    const Vec3 local(u * kCapeWidth * 0.5f * w, 0.09f - 0.03f * u * u, (-0.115f + 0.05f * u * u) * w);
    pins[static_cast<std::size_t>(c)] = Vec3(chest * Vec4(local * Vec3(1, 1, 1), 1));
  }
  // BoneMatrix leaves the height out, so the pins get the same growth about the origin as the skin
  // in Pose.
  if (h != 1) {
    const Vec3 o = transform().position();
    for (Vec3& p : pins) p = o + (p - o) * h;
  }
}

// One capsule covers the torso and two cover each leg; arms and head do not touch the cape.
void HumanoidFigure::BodyCapsules(std::vector<ClothCapsule>& out) {
  auto at = [&](HumanBone b, Vec3 local = Vec3(0)) { return Vec3(BoneMatrix(B(b)) * Vec4(local, 1)); };
  const float w = Clamp(build, 0.5f, 2.0f);
  out.clear();
  out.push_back({at(HumanBone::Hips, {0, -0.05f, 0}), at(HumanBone::UpperChest, {0, 0.05f, 0}), 0.13f * w});
  for (bool left : {true, false}) {
    const HumanBone up = left ? HumanBone::LeftUpperLeg : HumanBone::RightUpperLeg;
    const HumanBone low = left ? HumanBone::LeftLowerLeg : HumanBone::RightLowerLeg;
    const HumanBone foot = left ? HumanBone::LeftFoot : HumanBone::RightFoot;
    out.push_back({at(up), at(low), 0.085f * w});
    out.push_back({at(low), at(foot), 0.065f * w});
  }
}

void HumanoidFigure::FixedUpdate() {
  if (style != FigureStyle::Hero || !cape) return;
  std::vector<Vec3> pins;
  CapePins(pins);
  Vec3 centre(0);
  for (Vec3 p : pins) centre += p / static_cast<float>(pins.size());
  // A jump of more than 3 m lays the cloth out anew at the pins instead of dragging it across the
  // gap in one step.
  if (!cloth_.ready() || Distance(centre, simulatedPinCentre_) > kCapeTeleport) {
    Cloth::Settings s;
    s.columns = static_cast<int>(pins.size());
    // Width and length are read only at a reset.
    s.width = kCapeWidth * Clamp(build, 0.5f, 2.0f);
    s.length = kCapeLength * Clamp(height, 0.5f, 1.5f);
    cloth_.Reset(s, pins);
  }
  std::vector<ClothCapsule> bodies;
  BodyCapsules(bodies);
  cloth_.Step(Time::fixedDeltaTime(), pins, Vec3(0), bodies);
  // Must be the centre of the pins just given to Step, since capeMesh measures the cloth's shift
  // from it.
  simulatedPinCentre_ = centre;
  ++capeSteps_;
}

void HumanoidFigure::LateUpdate() {
  if (!cloth_.ready()) return;
  std::vector<Vec3> pins;
  CapePins(pins);
  Vec3 centre(0);
  for (Vec3 p : pins) centre += p / static_cast<float>(pins.size());
  drawnPinCentre_ = centre;
}

std::shared_ptr<const MeshData> HumanoidFigure::capeMesh() {
  if (style != FigureStyle::Hero || !cape || !cloth_.ready()) return nullptr;
  if (!capeMesh_) {
    capeMesh_ = std::make_shared<MeshData>();
    capeMesh_->id = NewMeshId();
    capeMesh_->name = "cape cloth";
  }
  // The starting colour of -1 matches no ordinary colour, so the first call makes the material;
  // call this before capeMaterial().
  if (!(capeMaterialColor_ == capeColor)) {
    Material m;
    m.color = capeColor;
    m.smoothness = 0.35f;
    capeMaterial_ = MaterialRef::Make(m);
    capeMaterialColor_ = capeColor;
  }
  // Between fixed steps the body moves on: the cloth goes with it by the pins' travel.
  const Vec3 shift = Distance(drawnPinCentre_, simulatedPinCentre_) < kCapeTeleport ? drawnPinCentre_ - simulatedPinCentre_ : Vec3(0);
  // Only a translation: pins 0.1 m further on carry the whole cloth 0.1 m, and its shape waits for
  // the next step. The same mesh object is rewritten, so pointers returned earlier see the change.
  WriteClothMesh(cloth_, *capeMesh_, glm::translate(glm::mat4(1), shift));
  return capeMesh_;
}

}  // namespace cape
