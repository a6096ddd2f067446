/*
 * Keeps the humanoid's rest skeleton in one constant table and looks bones up in it by enumerator
 * or by name. Both lookups treat a row's index as the HumanBone value, so the rows must follow the
 * enumerators' order; a swapped row still compiles but gives a bone another's name, parent and
 * offset.
 */
#include "platform/animation/HumanBones.h"

namespace cape {

// Offsets add up along the parents: a foot rests at 1.0 - 0.05 - 0.43 - 0.42 = 0.10 m. A new
// enumerator needs its own row, since std::array quietly fills a missing last row with a null
// name.
const std::array<HumanBoneInfo, kHumanBoneCount>& HumanBoneTable() {
  using B = HumanBone;
  // Heights: hips 1.0, neck 1.55, head 1.65 (its pivot; the skull reaches ~1.8). The arms hang
  // straight out sideways in the rest pose (a T-pose); poses turn them down.
  static const std::array<HumanBoneInfo, kHumanBoneCount> table = {{
      {"Hips", std::nullopt, {0, 1.0f, 0}},
      {"Spine", B::Hips, {0, 0.10f, 0}},
      {"Chest", B::Spine, {0, 0.15f, 0}},
      {"UpperChest", B::Chest, {0, 0.15f, 0}},
      {"Neck", B::UpperChest, {0, 0.15f, 0}},
      {"Head", B::Neck, {0, 0.10f, 0}},
      {"LeftShoulder", B::UpperChest, {-0.05f, 0.10f, 0}},
      {"LeftUpperArm", B::LeftShoulder, {-0.12f, 0, 0}},
      {"LeftLowerArm", B::LeftUpperArm, {-0.28f, 0, 0}},
      {"LeftHand", B::LeftLowerArm, {-0.26f, 0, 0}},
      {"LeftIndexProximal", B::LeftHand, {-0.08f, 0, 0.02f}},
      {"LeftIndexIntermediate", B::LeftIndexProximal, {-0.04f, 0, 0}},
      {"LeftIndexDistal", B::LeftIndexIntermediate, {-0.025f, 0, 0}},
      {"RightShoulder", B::UpperChest, {0.05f, 0.10f, 0}},
      {"RightUpperArm", B::RightShoulder, {0.12f, 0, 0}},
      {"RightLowerArm", B::RightUpperArm, {0.28f, 0, 0}},
      {"RightHand", B::RightLowerArm, {0.26f, 0, 0}},
      {"RightIndexProximal", B::RightHand, {0.08f, 0, 0.02f}},
      {"RightIndexIntermediate", B::RightIndexProximal, {0.04f, 0, 0}},
      {"RightIndexDistal", B::RightIndexIntermediate, {0.025f, 0, 0}},
      {"LeftUpperLeg", B::Hips, {-0.10f, -0.05f, 0}},
      {"LeftLowerLeg", B::LeftUpperLeg, {0, -0.43f, 0}},
      {"LeftFoot", B::LeftLowerLeg, {0, -0.42f, 0}},
      {"LeftToes", B::LeftFoot, {0, -0.07f, 0.12f}},
      {"RightUpperLeg", B::Hips, {0.10f, -0.05f, 0}},
      {"RightLowerLeg", B::RightUpperLeg, {0, -0.43f, 0}},
      {"RightFoot", B::RightLowerLeg, {0, -0.42f, 0}},
      {"RightToes", B::RightFoot, {0, -0.07f, 0.12f}},
  }};
  return table;
}

// The index is not checked, so LastBone must not be passed.
const HumanBoneInfo& HumanBoneInfoOf(HumanBone bone) { return HumanBoneTable()[static_cast<int>(bone)]; }

std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
  const auto& t = HumanBoneTable();
  // The match is exact and case-sensitive, and an empty name gives nullopt.
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (name == t[i].name) return static_cast<HumanBone>(i);
  return std::nullopt;
}

}  // namespace cape
