#pragma once
// The skinned low-poly humanoid, generated in code: torso, limbs, neck and head as lofted
// rings (so joints bend without tearing: the ring at a joint is shared by the two bones), hands,
// feet, and the costume pieces (mask and eye lenses, emblem, belt, gloves, boots, stripes, hair,
// caps, badges). Vertices are placed in the skeleton's rest pose (HumanBones.h: standing on the
// origin, facing +Z, arms out along X) and skinned on up to two bones each.
//
// Colours are not in the mesh: every vertex names a palette slot (FigureSlot), and the drawer
// supplies the palette per figure, so one mesh serves every figure of the same cut.
#include <memory>
#include <tuple>

#include "platform/render/Mesh.h"

namespace cape {

enum class FigureStyle { Hero = 0, Citizen = 1, Officer = 2 };

// The palette slots of a figure.
enum FigureSlot {
  kSlotSuit = 0,    // hero suit, citizen shirt or jacket, officer shirt
  kSlotTrim = 1,    // hero trim (mask band, gloves, boots, belt, stripes), trousers, officer cap
  kSlotCape = 2,
  kSlotSkin = 3,
  kSlotHair = 4,
  kSlotLens = 5,    // the mask's eye lenses, eye whites
  kSlotDark = 6,    // shoes, belts, cap brims
  kSlotAccent = 7,  // emblem, badge
  kFigureSlots = 8
};

struct HumanoidCut {
  FigureStyle style = FigureStyle::Hero;
  int hairStyle = 0;  // 0 short, 1 long, 2 none (citizens)
  int outfit = 0;     // 0 short sleeves, 1 long sleeves (citizens)
  bool far = false;   // the distant version: fewer sides, no small details
  bool operator<(const HumanoidCut& o) const {
    return std::tie(style, hairStyle, outfit, far) < std::tie(o.style, o.hairStyle, o.outfit, o.far);
  }
};

// The shared mesh of one cut, built once per process.
std::shared_ptr<const MeshData> HumanoidMesh(const HumanoidCut& cut);

// Where vertex `i` of a skinned mesh lands under the bones' skin matrices (the GPU's sum, on
// the CPU: for tests and picking).
Vec3 SkinnedPosition(const MeshData& mesh, std::size_t i, const glm::mat4* skin);

}  // namespace cape
