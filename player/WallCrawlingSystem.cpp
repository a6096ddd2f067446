/*
 * Drives crawling with two flags: attaching sets isCrawling, the crawl step then disables the
 * other movers and sets wasCrawling, and once isCrawling has dropped, a later frame undoes the
 * changes through LeaveWall. During the crawl a pending target pulls the body onto the wall, a ray
 * along its forward keeps it facing the surface, and the eased stick rolls it. Start has to run
 * first, because it records the collider centre and camera offset that leaving puts back.
 */
#include "player/WallCrawlingSystem.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "player/CapsuleRoom.h"

namespace cape {

CAPE_REGISTER(WallCrawlingSystem) {
  b.state("canCrawl", &WallCrawlingSystem::canCrawl);
  b.state("move", &WallCrawlingSystem::move);
  b.state("isCrawling", &WallCrawlingSystem::isCrawling);
  b.state("cancleCrawl", &WallCrawlingSystem::cancleCrawl);
  b.state("wasCrawling", &WallCrawlingSystem::wasCrawling);
  b.state("cancledWithJump", &WallCrawlingSystem::cancledWithJump);
  b.field("crawlSpeed", &WallCrawlingSystem::crawlSpeed);
  b.field("wallDetectionRange", &WallCrawlingSystem::wallDetectionRange);
  b.field("wallLayer", &WallCrawlingSystem::wallLayer);
  b.field("crawlingCamOffset", &WallCrawlingSystem::crawlingCamOffset);
  b.state("originalCamOffset", &WallCrawlingSystem::originalCamOffset);
  b.state("newPosition", &WallCrawlingSystem::newPosition);
  b.state("newRotation", &WallCrawlingSystem::newRotation);
  b.state("smoothMove", &WallCrawlingSystem::smoothMove);
  b.state("colliderOriginalOffset", &WallCrawlingSystem::colliderOriginalOffset);
  b.state("rb", &WallCrawlingSystem::rb);
  b.state("thirdPersonControls", &WallCrawlingSystem::thirdPersonControls);
  b.state("thirdPersonCharacter", &WallCrawlingSystem::thirdPersonCharacter);
  b.state("animator", &WallCrawlingSystem::animator);
  b.state("capCollider", &WallCrawlingSystem::capCollider);
  b.state("playerCam", &WallCrawlingSystem::playerCam);
  b.state("gliding", &WallCrawlingSystem::gliding);
  b.op("StartCrawling", &WallCrawlingSystem::StartCrawling);
}

namespace {
// Facing into a wall of normal n: world forward turned onto -n (up then points up the wall).
Quat FacingWall(Vec3 normal) { return FromToRotation(Forward, -normal); }
}  // namespace

void WallCrawlingSystem::Start() {
  rb = GetComponent<Rigidbody>();
  thirdPersonControls = GetComponent<ThirdPersonUserControl>();
  thirdPersonCharacter = GetComponent<ThirdPersonCharacter>();
  animator = GetComponent<Animator>();
  gliding = GetComponent<GlidingSystem>();
  capCollider = GetComponent<CapsuleCollider>();
  // The crawl sets the centre to zero, so the upright value has to be kept from here.
  if (CapsuleCollider* cap = capCollider.get()) colliderOriginalOffset = cap->center;
  if (Camera* c = Camera::main()) playerCam = c->GetComponent<PlayerCamera>();
  if (PlayerCamera* pc = playerCam.get()) originalCamOffset = pc->targetOffset;
}

// Casts one ray and on a hit only records where to go and how to face; Update does the moving. The
// stick and the roll are reset on a miss as well. A call during a crawl returns at once, so it
// can't replace a snap in progress.
void WallCrawlingSystem::StartCrawling(bool _wasGappling) {
  if (isCrawling) return;
  Transform& t = transform();
  // With wallDetectionRange at 2 the ray is 2 long, or 200 after a grapple.
  const float range = _wasGappling ? wallDetectionRange * kAfterGrappleRangeFactor : wallDetectionRange;
  const Vec3 forward = t.forward();
  // From chest height and a little behind, so a wall touching the capsule is still found.
  const Vec3 origin = t.position() + t.up() - 0.2f * forward;
  RaycastHit hit;
  if (Physics::Raycast(origin, forward, hit, range, wallLayer)) {
    isCrawling = true;
    // The target lies 0.3 short of the surface along the body's forward: facing +z with a hit at z
    // 5, it is z 4.7.
    newPosition = hit.point - 0.3f * forward;
    newRotation = FacingWall(hit.normal);
  }
  move = Vec3(0.0f);
  const Vec3 e = t.eulerAngles();
  t.setEulerAngles(Vec3(e.x, e.y, 0));
}

void WallCrawlingSystem::Update() {
  Animator* anim = animator.get();
  Rigidbody* body = rb.get();
  if (!anim || !body) return;
  Transform& t = transform();

  // This gate covers attaching by walking, which needs ground contact. Callers that use
  // StartCrawling directly, as after a grapple, don't pass through it.
  canCrawl = !anim->GetBool("isGliding") && !anim->GetBool("grapple") && anim->GetBool("OnGround");
  if (anim->GetBool("grapple") && wasCrawling) LeaveWall();
  if (canCrawl && Magnitude(move) > 0) StartCrawling(false);

  if (isCrawling) {
    // Gravity and the other movers would work against the position and rotation set below, so they
    // are held off on each crawling frame.
    body->useGravity = false;
    if (ThirdPersonUserControl* u = thirdPersonControls.get()) u->set_enabled(false);
    if (ThirdPersonCharacter* c = thirdPersonCharacter.get()) c->set_enabled(false);
    if (GlidingSystem* g = gliding.get()) g->set_enabled(false);

    // Records that there are changes to undo. After isCrawling drops, this flag is what leads to
    // LeaveWall.
    wasCrawling = true;
    if (cancleCrawl) {
      // The rest of this step still runs once; the next frame lets go.
      isCrawling = false;
      // LeaveWall reads this to choose between the push back and the climb. If the probe below
      // misses in the same frame it is set to false again, so the climb wins over the jump.
      cancledWithJump = true;
    }

    if (newPosition != Vec3(0.0f)) {
      const Vec3 p = t.position();
      // The share is per frame and not scaled by time. With no stick push, a gap of 1 shrinks to
      // 0.3 and then to 0.09, which is under kSnapEpsilon, so the second frame lands exactly on
      // the target.
      t.setPosition(p + (newPosition - p) * kSnapRate);
      t.setRotation(Lerp(t.rotation(), newRotation, kSnapRate));
      if (Distance(t.position(), newPosition) < kSnapEpsilon) {
        t.SetPositionAndRotation(newPosition, newRotation);
        newPosition = Vec3(0.0f);
      }
    }

    RaycastHit hit;
    if (Physics::Raycast(t.position(), t.forward(), hit, 2 * wallDetectionRange, wallLayer)) {
      // Rebuilding the rotation from the normal lets the body follow a wall that bends. It also
      // replaces the roll, which the steering below sets again.
      t.setRotation(FacingWall(hit.normal));
    } else {
      // The wall ended under the hands: the next frame climbs over the edge.
      cancledWithJump = false;
      isCrawling = false;
    }

    // From rest with a full push the eased value is 0.05 after one frame and 0.0975 after two. It
    // only affects the roll; the speed below uses the raw stick.
    smoothMove += (move - smoothMove) * kSteerEase;
    if (Magnitude(smoothMove) > 0) {
      // Gives the roll in degrees: stick up (0, 0, 1) is 0 and stick right (1, 0, 0) is -90.
      // Rotate adds to the present pose, so the current z angle is subtracted on the next line.
      const float angle = std::atan2(-smoothMove.x, smoothMove.z) * 57.29578f;
      t.Rotate(Forward, angle - t.eulerAngles().z, Space::Self);
    }

    const float amount = Magnitude(move);
    // With the stick at rest the body is kinematic, so forces and contacts can't shift it on the
    // wall. A push makes it dynamic again.
    body->isKinematic = amount == 0;
    body->setPosition(body->position() + t.up() * crawlSpeed * amount * Time::deltaTime());
    anim->SetFloat("Forward", amount);
    anim->SetBool("OnGround", true);
    if (CapsuleCollider* cap = capCollider.get()) cap->center = Vec3(0.0f);
    if (PlayerCamera* pc = playerCam.get()) pc->targetOffset = crawlingCamOffset;
  } else if (wasCrawling) {
    LeaveWall();
  }
  anim->SetBool("isCrawling", isCrawling);
}

// Undoes the crawl's changes and then places the body. The upright angles and the collider centre
// must be restored before the spots are worked out, because ClearSpot tests the capsule in that
// pose.
void WallCrawlingSystem::LeaveWall() {
  Transform& t = transform();
  if (Rigidbody* body = rb.get()) {
    body->useGravity = true;
    body->isKinematic = false;
  }
  if (ThirdPersonUserControl* u = thirdPersonControls.get()) u->set_enabled(true);
  if (ThirdPersonCharacter* c = thirdPersonCharacter.get()) c->set_enabled(true);
  if (GlidingSystem* g = gliding.get()) g->set_enabled(true);
  t.setEulerAngles(Vec3(0, t.eulerAngles().y, 0));
  if (CapsuleCollider* cap = capCollider.get()) cap->center = colliderOriginalOffset;
  if (PlayerCamera* pc = playerCam.get()) pc->targetOffset = originalCamOffset;
  // Directions of the upright pose just set.
  const Vec3 here = t.position();
  const Vec3 away = cancledWithJump ? here - t.forward() : here + 0.5f * t.up() + t.forward();
  // Spots are listed in order of preference. For a jump at z 4.7 facing +z they are z 3.7, then
  // 4.7 itself, then 4.2.
  t.setPosition(ClearSpot({away, here, here - t.forward() * kBackOffStep}));
  wasCrawling = false;
}

// The list must hold at least one spot, since its first or last entry can be returned without a
// successful test.
Vec3 WallCrawlingSystem::ClearSpot(std::initializer_list<Vec3> spots) const {
  // A probe that misses a wall still there (its top not reached yet, or a ledge over the edge)
  // would put the body into it: the first place with room for the upright capsule wins.
  const CapsuleCollider* cap = capCollider.get();
  // Without a capsule there is no shape to test, so the preferred spot is taken as it is.
  if (!cap) return *spots.begin();
  LayerMask solids = wallLayer;
  // The walker's solid layers are added to the wall layer, so a spot must be clear of both.
  if (const ThirdPersonCharacter* c = thirdPersonCharacter.get()) solids.value |= c->m_SolidLayers.value;
  const Transform& t = transform();
  for (const Vec3& p : spots)
    if (CapsuleRoom::Free(*cap, p, t.rotation(), cap->center, cap->direction, solids)) return p;
  return *(spots.end() - 1);
}

}  // namespace cape
