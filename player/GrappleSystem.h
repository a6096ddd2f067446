#pragma once
// The grapple: a press casts a ray along the main camera's view; on a hit within range the
// character turns to face the struck point and is carried towards it a fixed distance every
// physics step, with his body kinematic, his locomotion input off and the orbit camera reframed.
// The pull ends on arrival (closer than kArrivalDistance), on a second press, or on a jump press;
// a pull that ends on the "Impact" layer without a jump starts wall crawling. The rope that goes
// with it is drawn by GrapplingRope.
#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/PlayerCamera.h"
#include "player/ThirdPersonUserControl.h"

namespace cape {

class GrappleSystem : public Component {
  CAPE_COMPONENT(GrappleSystem)
public:
  bool isGrappling = false;         // a pull is under way (read by the rope)
  Ref<Transform> ropeStartPoint;    // set at start to the right index finger's middle bone
  float grappleMoveSpeed = 0;       // metres moved per physics step during a pull (not scaled by time)
  float grappleRange = 0;           // metres, length of the aiming ray
  LayerMask detectableLayers;       // what the aiming ray can strike
  Vec3 grappleCameraOffset{0.0f};   // the orbit camera's targetOffset during a pull

  // The pull ends when the character comes closer than this to the grapple point, metres.
  static constexpr float kArrivalDistance = 5.0f;

  // Called every frame by the input router: grapple button and jump button went down this frame.
  void SetGrappleInput(bool _grapple, bool _cancle) {
    grapple = _grapple;
    cancleGrapple = _cancle;
  }
  // World position of the marker object at the grapple point.
  Vec3 GetGrapplePoint() const;
  GameObject* helper() const { return grappleHelper.get(); }
  bool canceledByJump() const { return cancledByJump; }

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

private:
  void MoveTowards(Vec3 point, float speed);
  void Restore();

  bool grapple = false;
  bool cancleGrapple = false;
  bool wasGrappling = false;  // a pull ran in an earlier step and its ending is not yet processed
  bool cancledByJump = false; // the last pull was ended by the jump; cleared only by an arrival
  Ref<GameObject> grappleHelper;
  Vec3 originalRotation{0.0f};  // euler degrees before the first frame
  Ref<Transform> grappledTransform;
  Vec3 originalCameraOffset{0.0f};
  Ref<Camera> camera;
  Ref<PlayerCamera> playerCamScript;
  Ref<Rigidbody> rb;
  Ref<Animator> animator;
  Ref<CapsuleCollider> capCollider;
  Ref<ThirdPersonUserControl> thirdPersonControls;
};

}  // namespace cape
