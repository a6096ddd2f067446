#pragma once
// The humanoid skeleton an animator drives: the bones, their parents and their rest offsets.
// Bones are child objects of the animator's object, named exactly as the enumerators below
// ("Hips", "RightIndexIntermediate"). Rest offsets are local positions in metres for a figure
// of about 1.8 m standing on its object's origin, facing +Z, its left side towards -X.
#include <array>
#include <optional>
#include <string_view>

#include "platform/math/Math.h"

namespace cape {

enum class HumanBone {
  Hips,
  Spine,
  Chest,
  UpperChest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  LeftIndexProximal,
  LeftIndexIntermediate,
  LeftIndexDistal,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  RightIndexProximal,
  RightIndexIntermediate,
  RightIndexDistal,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  LeftToes,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  RightToes,
  LastBone  // the number of bones, not a bone
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::LastBone);

struct HumanBoneInfo {
  const char* name;
  // The parent bone; nullopt for Hips, whose parent is the animator's object.
  std::optional<HumanBone> parent;
  Vec3 restPosition;  // local to the parent, metres
};

// Every bone in parent-before-child order (the enumerators' order).
const std::array<HumanBoneInfo, kHumanBoneCount>& HumanBoneTable();
const HumanBoneInfo& HumanBoneInfoOf(HumanBone bone);
// The bone of that exact name, or nullopt.
std::optional<HumanBone> HumanBoneFromName(std::string_view name);

}  // namespace cape
