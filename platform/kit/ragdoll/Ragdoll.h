#pragma once
// A ragdoll on a humanoid skeleton (platform/animation/HumanBones.h): eleven rigid bodies on
// the bones - hips, chest, head, upper and lower arms, upper and lower legs - with capsule and
// box colliders sized to the figure (the forearm capsule takes the hand, a box on each foot
// belongs to the lower leg), joined by cone-twist joints at the spine, the neck, the
// shoulders and the hips and by hinges at the elbows and knees.
//
// Built before the first frame (or by Build()) on the bones of the object's Animator, or on
// bones placed in the data and found by name. Bones that already carry a Rigidbody are left as
// the data made them. The ragdoll starts handed to the animation: bodies kinematic (they follow
// the animated bones), colliders off. Whoever hands it to physics turns the bodies dynamic and
// the colliders on - SetSimulated(true), or any code that does the same to the components
// under the hips - and at the next physics step each body takes the velocity its bone had in
// the last animated frames, so a running body falls on forwards.
//
// The joint limits are measured from a neutral pose between the figure's rest pose (arms
// straight out) and its usual animated poses (arms hanging, legs under the hips): upper arms
// 45 degrees down, thighs 30 degrees forward.
#include <vector>

#include "platform/animation/HumanBones.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

class Rigidbody;
class Collider;
class Transform;

class Ragdoll : public Component {
  CAPE_COMPONENT(Ragdoll)
public:
  NonNegativeFloat totalMass{70};  // kilograms, shared among the bodies like a person's
  NonNegativeFloat drag{0.05f};    // per second, on every body
  NonNegativeFloat angularDrag{1}; // per second, on every body: limbs settle instead of flapping
  NonNegativeFloat friction{0.6f}; // of every collider
  float build = 1;                 // breadth of the body (as HumanoidFigure's build)

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // Makes the bodies, colliders and joints (once; later calls do nothing).
  void Build();
  // true: hands the skeleton to physics; false: back to the animation (kinematic, colliders off).
  void SetSimulated(bool simulated);
  // The same for every body and collider at or below `root` (a skeleton made in data).
  static void SetSimulatedBelow(Transform& root, bool simulated);
  // True while the hips body is dynamic.
  bool simulated() const;
  bool built() const { return built_; }
  // The hips bone: the top of the ragdoll's hierarchy.
  Transform* root() const;
  // The bodies in bone order (hips first); empty before Build.
  std::vector<Rigidbody*> bodies() const;
  static constexpr int kBodyCount = 11;

private:
  // One ragdoll body as sampled from its bone while the animation drives it.
  struct Track {
    Ref<Rigidbody> body;
    Vec3 lastPosition{0.0f}, position{0.0f};
    Quat lastRotation{1, 0, 0, 0}, rotation{1, 0, 0, 0};
    bool dynamic = false;  // as seen at the last physics step
  };
  Transform* Bone(HumanBone bone) const;

  bool built_ = false;
  std::vector<Track> tracks_;
  float sampleDt_ = 0;  // seconds between the last two samples
  int samples_ = 0;
  Ref<Transform> hips_;
};

}  // namespace cape
