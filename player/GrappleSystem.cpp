#include "player/GrappleSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"
#include "platform/physics/Physics.h"
#include "player/WallCrawlingSystem.h"

namespace cape {

CAPE_REGISTER(GrappleSystem) {
  b.state("grapple", &GrappleSystem::grapple);
  b.state("cancleGrapple", &GrappleSystem::cancleGrapple);
  b.state("wasGrappling", &GrappleSystem::wasGrappling);
  b.state("cancledByJump", &GrappleSystem::cancledByJump);
  b.field("isGrappling", &GrappleSystem::isGrappling);
  b.state("grappleHelper", &GrappleSystem::grappleHelper);
  b.state("originalRotation", &GrappleSystem::originalRotation);
  b.state("grappledTransform", &GrappleSystem::grappledTransform);
  b.field("ropeStartPoint", &GrappleSystem::ropeStartPoint);
  b.field("grappleMoveSpeed", &GrappleSystem::grappleMoveSpeed);
  b.field("grappleRange", &GrappleSystem::grappleRange);
  b.field("detectableLayers", &GrappleSystem::detectableLayers);
  b.field("grappleCameraOffset", &GrappleSystem::grappleCameraOffset);
  b.state("originalCameraOffset", &GrappleSystem::originalCameraOffset);
  b.state("camera", &GrappleSystem::camera);
  b.state("playerCamScript", &GrappleSystem::playerCamScript);
  b.state("rb", &GrappleSystem::rb);
  b.state("animator", &GrappleSystem::animator);
  b.state("capCollider", &GrappleSystem::capCollider);
  b.state("thirdPersonControls", &GrappleSystem::thirdPersonControls);
  b.op("SetGrappleInput", &GrappleSystem::SetGrappleInput);
}

namespace {
// The layer on which a finished pull starts wall crawling; -1 when the project has none.
int ImpactLayer() {
  Engine& e = Engine::Current();
  AssetDatabase* db = e.GetSystem<AssetDatabase>();
  return db ? db->project().NameToLayer("Impact") : -1;
}
}  // namespace

Vec3 GrappleSystem::GetGrapplePoint() const {
  GameObject* h = grappleHelper.get();
  return h ? h->transform().position() : Vec3(0.0f);
}

void GrappleSystem::Start() {
  grappleHelper = GameObject::Create("Grapple Helper");
  camera = Camera::main();
  rb = GetComponent<Rigidbody>();
  animator = GetComponent<Animator>();
  capCollider = GetComponent<CapsuleCollider>();
  thirdPersonControls = GetComponent<ThirdPersonUserControl>();
  if (Camera* c = camera.get()) playerCamScript = c->GetComponent<PlayerCamera>();
  if (PlayerCamera* pc = playerCamScript.get()) originalCameraOffset = pc->targetOffset;
  originalRotation = transform().eulerAngles();
  // Without a humanoid skeleton the rope starts where the scene data put it.
  if (Animator* a = animator.get())
    if (Transform* bone = a->GetBoneTransform(HumanBone::RightIndexIntermediate)) ropeStartPoint = bone;
}

void GrappleSystem::OnDestroy() {
  // The marker is a world root of its own: it goes with the character that made it.
  if (GameObject* h = grappleHelper.get()) Destroy(h);
}

void GrappleSystem::Update() {
  if (grapple) {
    if (isGrappling) {
      isGrappling = false;  // a second press lets go of the line
    } else if (Camera* c = camera.get()) {
      const Transform& view = c->transform();
      RaycastHit hit;
      if (Physics::Raycast(view.position(), view.forward(), hit, grappleRange, detectableLayers)) {
        isGrappling = true;
        grappledTransform = hit.transform;
        if (GameObject* h = grappleHelper.get()) {
          h->transform().setPosition(hit.point);
          // A full look-at: the body pitches towards the point; Restore undoes pitch and roll.
          transform().LookAt(h->transform().position());
        }
      }
    }
  }
  if (Animator* a = animator.get()) a->SetBool("grapple", isGrappling);
}

void GrappleSystem::FixedUpdate() {
  if (isGrappling) {
    wasGrappling = true;
    if (Animator* a = animator.get()) a->SetBool("OnGround", false);
    if (cancleGrapple) {
      isGrappling = false;
      cancledByJump = true;
    }
    // The step that cancelled still moves once.
    MoveTowards(GetGrapplePoint(), grappleMoveSpeed);
    if (Rigidbody* body = rb.get()) body->isKinematic = true;
    if (CapsuleCollider* cap = capCollider.get()) cap->direction = 2;
    if (PlayerCamera* pc = playerCamScript.get()) pc->targetOffset = grappleCameraOffset;
    if (ThirdPersonUserControl* u = thirdPersonControls.get()) u->set_enabled(false);
  } else if (wasGrappling) {
    Restore();
    Transform* struck = grappledTransform.get();
    const int impact = ImpactLayer();
    if (!cancledByJump && struck && impact >= 0 && struck->gameObject().layer == impact)
      if (WallCrawlingSystem* crawl = GetComponent<WallCrawlingSystem>()) crawl->StartCrawling(true);
    grappledTransform.reset();
  }
}

void GrappleSystem::MoveTowards(Vec3 point, float speed) {
  Transform& t = transform();
  const Vec3 from = t.position();
  const float distance = Distance(from, point);
  const Vec3 d = Normalized(point - from);
  if (speed >= distance) {
    // The step would reach or pass the point (a step longer than the arrival zone is wide can
    // jump across it and swing back and forth through the building): stop at the zone's edge,
    // or where he is when already inside it, and arrive.
    t.setPosition(point - d * std::min(distance, kArrivalDistance));
  } else {
    t.setPosition(from + d * speed);
    if (Distance(t.position(), point) >= kArrivalDistance) return;
  }
  isGrappling = false;
  cancledByJump = false;
}

void GrappleSystem::Restore() {
  if (PlayerCamera* pc = playerCamScript.get()) pc->targetOffset = originalCameraOffset;
  if (ThirdPersonUserControl* u = thirdPersonControls.get()) u->set_enabled(true);
  if (Rigidbody* body = rb.get()) body->isKinematic = false;
  const Vec3 e = transform().eulerAngles();
  transform().setEulerAngles(Vec3(originalRotation.x, e.y, originalRotation.z));
  if (CapsuleCollider* cap = capCollider.get()) cap->direction = 1;
  wasGrappling = false;
}

}  // namespace cape
