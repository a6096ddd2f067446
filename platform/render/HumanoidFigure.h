#pragma once
// The look of a humanoid: a smooth low-poly skinned body (HumanoidMesh.h) on the skeleton that
// the object's Animator poses (platform/animation/HumanBones.h), so the controller's poses show
// as they play; skinned on the GPU (linear blend on up to two bones per vertex). Without an
// animator, or before it has built its bones, the figure stands in the skeleton's rest pose.
// Figures of the same cut share one mesh and are drawn together in one instanced call; each
// brings its colours as a palette.
//
// Styles: the caped hero (suit in the primary colour; mask band, gloves, boots, belt and arm
// stripes in the secondary; emblem and buckle in the accent; white eye lenses), a city person
// (shirt primary, trousers secondary, skin, hair in one of three cuts, short or long sleeves)
// and a police officer (shirt primary, trousers and cap secondary, badges in the accent).
//
// The hero's cape is cloth (platform/physics/Cloth.h): a particle grid pinned across the upper
// back, stepped on the fixed step with gravity, air drag (the figure's own motion makes the
// wind) and the body's capsules to fall against.
#include <memory>
#include <vector>

#include "platform/animation/HumanBones.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/physics/Cloth.h"
#include "platform/render/HumanoidMesh.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace cape {

class Transform;

CAPE_ENUM_RANGE(FigureStyle, FigureStyle::Hero, FigureStyle::Officer);

// One palette entry as the skinning shader reads it: two texels.
struct FigureColor {
  Vec4 albedo{1, 1, 1, 0.3f};   // linear-space rgb (as written), smoothness
  Vec4 emission{0, 0, 0, 0};    // rgb, metalness
};

// A figure as drawn this frame: its mesh, each bone's skin matrix (rest space to world) and
// its palette.
struct FigurePose {
  std::shared_ptr<const MeshData> mesh;
  glm::mat4 skin[kHumanBoneCount];
  FigureColor palette[kFigureSlots];
};

class HumanoidFigure : public Component {
  CAPE_COMPONENT(HumanoidFigure)
public:
  FigureStyle style = FigureStyle::Hero;
  Color primaryColor{0.72f, 0.08f, 0.10f, 1};
  Color secondaryColor{0.10f, 0.18f, 0.55f, 1};
  Color capeColor{0.62f, 0.05f, 0.08f, 1};
  Color skinColor{0.86f, 0.67f, 0.54f, 1};
  Color hairColor{0.18f, 0.12f, 0.08f, 1};
  Color accentColor{0.95f, 0.78f, 0.22f, 1};  // emblem, buckle, badges
  float build = 1;   // breadth of the body and limbs (1 normal, 1.2 broad, 0.85 slim)
  float height = 1;  // overall size (0.9 short .. 1.1 tall)
  int hairStyle = 0;  // city people: 0 short, 1 long, 2 none
  int outfit = 0;     // city people: 0 short sleeves, 1 long sleeves
  bool cape = true;  // the hero's cape
  bool castShadows = true;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // The body at the bones' current placement; `far`: the distant, simpler mesh.
  void Pose(FigurePose& out, bool far = false);
  // The cape's cloth mesh as last placed (nullptr without a cape), drawn in world space.
  std::shared_ptr<const MeshData> capeMesh();
  const Material* capeMaterial() const { return capeMaterial_.asset.get(); }
  const Cloth& cloth() const { return cloth_; }
  // The bone's world placement (the animator's bone, a bone object placed in the data, or the
  // rest pose).
  glm::mat4 BoneMatrix(int bone);

private:
  // The cape's pinned row and the body capsules it falls against, from the current bones.
  void CapePins(std::vector<Vec3>& pins);
  void BodyCapsules(std::vector<ClothCapsule>& out);

  std::vector<Ref<Transform>> bones_;
  // Transform::changeCount() at the last search by name for the bones still missing: a figure
  // without some bones in its data (and many other children, a weapon holder of thousands)
  // looks again only after some transform or parent changed, in one walk for all of them,
  // not on every call for every bone.
  std::uint64_t boneSearchChanges_ = ~std::uint64_t{0};
  Cloth cloth_;
  std::shared_ptr<MeshData> capeMesh_;
  MaterialRef capeMaterial_;
  Color capeMaterialColor_{-1, -1, -1, -1};
  // The pins as the last fixed step left them: the drawn cape moves with the bones by the
  // difference between them and where the pins are at draw time.
  Vec3 simulatedPinCentre_{0.0f};
  Vec3 drawnPinCentre_{0.0f};
  int capeSteps_ = 0;  // fixed steps simulated
};

}  // namespace cape
