#pragma once
// The look of a humanoid: simple shapes (capsule limbs, box torso, sphere head, a cape)
// riding on the skeleton that the object's Animator poses (platform/animation/HumanBones.h),
// so the controller's poses show as they play. Without an animator, or before it has built its
// bones, the figure stands in the skeleton's rest pose. Drawn like mesh renderers (one
// instanced call per shape size across every figure), without extra scene objects.
//
// Styles: the caped hero (suit in the primary colour, trim - belt, gloves, boots, emblem - in
// the secondary, a masked head with white eyes, the cape), a city person (shirt primary,
// trousers secondary, skin and hair) and a police officer (uniform and cap). The cape swings
// back from the shoulders against the figure's motion (sampled in LateUpdate) and spreads with
// speed, so pulls, falls and glides show it streaming.
#include <memory>
#include <vector>

#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace cape {

class Transform;

enum class FigureStyle { Hero = 0, Citizen = 1, Officer = 2 };
CAPE_ENUM_RANGE(FigureStyle, FigureStyle::Hero, FigureStyle::Officer);

// One shape of the figure as drawn this frame.
struct FigureShape {
  std::shared_ptr<const MeshData> mesh;
  glm::mat4 model{1};
  const Material* material = nullptr;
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
  PositiveFloat build{1};  // breadth of the body and limbs (1 normal, 1.2 broad, 0.85 slim)
  bool cape = true;  // the hero's cape
  bool castShadows = true;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // The shapes at the bones' current placement, appended to `out`.
  void AppendShapes(std::vector<FigureShape>& out);
  // How many shapes the current style draws.
  std::size_t shapeCount();

private:
  struct Part {
    int bone;          // HumanBone index
    glm::mat4 local;   // placement relative to the bone
    std::shared_ptr<const MeshData> mesh;
    int material;      // index into materials_
  };
  void Build();
  glm::mat4 BoneMatrix(int bone);

  // The cape's placement below the upper chest for this frame's airflow.
  glm::mat4 CapeLocal(const glm::mat4& chest);

  std::vector<Part> parts_;
  int capePart_ = -1;  // index of the cape in parts_, -1 without one
  std::vector<MaterialRef> materials_;
  std::vector<Ref<Transform>> bones_;
  // The fields the parts were built from; a change rebuilds them.
  FigureStyle builtStyle_ = FigureStyle::Hero;
  Color builtColors_[5];
  float builtBuild_ = -1;
  bool builtCape_ = false;
  // The figure's world velocity (m/s), eased, sampled every frame from the object's movement;
  // the cape streams against it.
  Vec3 airVelocity_{0.0f};
  Vec3 lastPosition_{0.0f};
  bool haveLastPosition_ = false;
};

}  // namespace cape
