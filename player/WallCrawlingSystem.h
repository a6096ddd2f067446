#pragma once
// Wall crawling: walking into a wall of `wallLayer` with the stick pushed (or a grapple pull
// ending on the "Impact" layer) snaps the character onto the wall, facing it, with gravity, the
// walker and gliding switched off. On the wall the stick steers: the body rolls so that its head
// points along the stick and moves along its own up. A jump press lets go one unit back from the
// wall; running off the wall's edge climbs over it (half a unit up, one unit forward). Runs every
// frame.
#include <initializer_list>

#include "platform/animation/Animator.h"
#include "platform/data/Reflection.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "player/GlidingSystem.h"
#include "player/PlayerCamera.h"
#include "player/ThirdPersonUserControl.h"

namespace cape {

class WallCrawlingSystem : public Component {
  CAPE_COMPONENT(WallCrawlingSystem)
public:
  float crawlSpeed = 0;           // metres per second at full stick
  float wallDetectionRange = 0;   // metres, the probe that finds a wall straight ahead
  LayerMask wallLayer;            // what counts as a wall
  Vec3 crawlingCamOffset{0.0f};   // the orbit camera's targetOffset while crawling

  // After a grapple the attaching probe is this many times as long.
  static constexpr float kAfterGrappleRangeFactor = 100.0f;
  // Share of the remaining snap gap closed per frame, and the gap below which the snap lands.
  static constexpr float kSnapRate = 0.7f;
  static constexpr float kSnapEpsilon = 0.1f;
  // Share of the stick change the roll follows per frame.
  static constexpr float kSteerEase = 0.05f;
  // Metres stepped back from the wall when neither the push nor the spot on the wall has room.
  static constexpr float kBackOffStep = 0.5f;

  // Called every frame by the input router: stick (horizontal, 0, vertical), jump went down.
  void SetCrawlInput(Vec3 _move, bool _cancle) {
    move = Normalized(_move);
    cancleCrawl = _cancle;
  }
  // Tries to attach to a wall straight ahead; `_wasGappling` (after a grapple) probes 100x as far.
  void StartCrawling(bool _wasGappling);
  bool crawling() const { return isCrawling; }
  Vec3 pendingSnap() const { return newPosition; }

  void Start() override;
  void Update() override;

private:
  void LeaveWall();
  // The first of `spots` where the upright capsule has room (the last one when none has).
  Vec3 ClearSpot(std::initializer_list<Vec3> spots) const;

  bool canCrawl = true;
  Vec3 move{0.0f};
  bool isCrawling = false;
  bool cancleCrawl = false;
  bool wasCrawling = false;
  bool cancledWithJump = false;
  Vec3 originalCamOffset{0.0f};
  Vec3 newPosition{0.0f};  // pending snap target; the zero vector means none
  Quat newRotation{1, 0, 0, 0};
  Vec3 smoothMove{0.0f};
  Vec3 colliderOriginalOffset{0.0f};
  Ref<Rigidbody> rb;
  Ref<ThirdPersonUserControl> thirdPersonControls;
  Ref<ThirdPersonCharacter> thirdPersonCharacter;
  Ref<Animator> animator;
  Ref<CapsuleCollider> capCollider;
  Ref<PlayerCamera> playerCam;
  Ref<GlidingSystem> gliding;
};

}  // namespace cape
