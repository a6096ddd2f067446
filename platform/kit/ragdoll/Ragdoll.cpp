#include "platform/kit/ragdoll/Ragdoll.h"

#include <cmath>
#include <functional>

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace cape {

CAPE_REGISTER(Ragdoll) {
  b.field("totalMass", &Ragdoll::totalMass);
  b.field("drag", &Ragdoll::drag);
  b.field("angularDrag", &Ragdoll::angularDrag);
  b.field("friction", &Ragdoll::friction);
  b.field("build", &Ragdoll::build);
  b.state("built", &Ragdoll::built_);
  b.stateFn("simulated", [](const Ragdoll& r) { return r.simulated(); });
  b.stateFn("root", [](const Ragdoll& r) { return Ref<Transform>(r.root()); });
  b.op("Build", &Ragdoll::Build);
  b.op("SetSimulated", &Ragdoll::SetSimulated);
}

namespace {

using B = HumanBone;

// A joint between a body and the nearest body above it.
enum class JointKind { None, ConeTwist, Hinge };

// One body of the ragdoll: its bone, its share of the mass, its collider and its joint.
struct BodySpec {
  B bone;
  float massShare;
  // The collider: a capsule from the bone along `shapeAxis` (local) of `length` metres (caps
  // included), or a box of `boxSize` around `boxCenter` when length is 0, or a ball.
  int shapeAxis;        // 0 X, 1 Y, 2 Z
  float length;         // metres; signed: the direction along the axis
  float radius;         // metres
  Vec3 boxCenter, boxSize;
  JointKind joint;
  Vec3 axis, secondaryAxis;  // bone-local joint axes
  float limitA, limitB, limitC;  // cone-twist: swing1, swing2, twist; hinge: min, max
};

// Shares of the mass follow the usual proportions of a person (trunk about half).
const std::vector<BodySpec>& Specs() {
  static const std::vector<BodySpec> specs = {
      {B::Hips, 0.15f, 0, 0, 0, {0, 0.0f, 0}, {0.30f, 0.22f, 0.20f}, JointKind::None, {}, {}, 0, 0, 0},
      {B::Chest, 0.29f, 0, 0, 0, {0, 0.07f, 0}, {0.34f, 0.40f, 0.21f}, JointKind::ConeTwist, {0, 1, 0}, {1, 0, 0}, 30, 20, 20},
      {B::Head, 0.08f, -1, 0, 0.12f, {0, 0.1f, 0.01f}, {}, JointKind::ConeTwist, {0, 1, 0}, {1, 0, 0}, 40, 30, 45},
      {B::LeftUpperArm, 0.035f, 0, -0.28f, 0.055f, {}, {}, JointKind::ConeTwist, {-1, 0, 0}, {0, 0, 1}, 80, 70, 45},
      {B::LeftLowerArm, 0.03f, 0, -0.36f, 0.045f, {}, {}, JointKind::Hinge, {0, 1, 0}, {}, -15, 140, 0},
      {B::RightUpperArm, 0.035f, 0, 0.28f, 0.055f, {}, {}, JointKind::ConeTwist, {1, 0, 0}, {0, 0, 1}, 80, 70, 45},
      {B::RightLowerArm, 0.03f, 0, 0.36f, 0.045f, {}, {}, JointKind::Hinge, {0, -1, 0}, {}, -15, 140, 0},
      {B::LeftUpperLeg, 0.11f, 1, -0.43f, 0.075f, {}, {}, JointKind::ConeTwist, {0, -1, 0}, {1, 0, 0}, 70, 35, 20},
      {B::LeftLowerLeg, 0.065f, 1, -0.42f, 0.06f, {}, {}, JointKind::Hinge, {1, 0, 0}, {}, -5, 140, 0},
      {B::RightUpperLeg, 0.11f, 1, -0.43f, 0.075f, {}, {}, JointKind::ConeTwist, {0, -1, 0}, {1, 0, 0}, 70, 35, 20},
      {B::RightLowerLeg, 0.065f, 1, -0.42f, 0.06f, {}, {}, JointKind::Hinge, {1, 0, 0}, {}, -5, 140, 0},
  };
  return specs;
}

// The neutral pose the joint limits are measured from, as local rotations of bones.
Quat NeutralRotation(B bone) {
  switch (bone) {
    case B::LeftUpperArm: return AngleAxis(45, {0, 0, 1});
    case B::RightUpperArm: return AngleAxis(-45, {0, 0, 1});
    case B::LeftUpperLeg:
    case B::RightUpperLeg: return AngleAxis(-30, {1, 0, 0});
    default: return Quat(1, 0, 0, 0);
  }
}

GameObject* FindNamed(GameObject& root, const char* name) {
  for (auto& c : root.children()) {
    if (c->name == name) return c.get();
    if (GameObject* g = FindNamed(*c, name)) return g;
  }
  return nullptr;
}

Rigidbody* BodyAbove(Transform& bone) {
  for (GameObject* o = bone.gameObject().parent(); o; o = o->parent())
    if (auto* rb = o->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

}  // namespace

void Ragdoll::Awake() { Build(); }

Transform* Ragdoll::Bone(HumanBone bone) const {
  if (Animator* a = GetComponent<Animator>())
    if (Transform* t = a->GetBoneTransform(bone)) return t;
  GameObject* g = FindNamed(gameObject(), HumanBoneInfoOf(bone).name);
  return g ? &g->transform() : nullptr;
}

Transform* Ragdoll::root() const { return hips_.get(); }

void Ragdoll::Build() {
  if (built_) return;
  for (const BodySpec& s : Specs())
    if (!Bone(s.bone)) return;  // not a humanoid (yet): nothing to build on
  built_ = true;
  hips_.reset(Bone(B::Hips));
  const float w = Clamp(build, 0.5f, 2.0f);

  // Bodies and colliders, in the rest pose of the bones as they are now.
  std::vector<Joint*> joints;
  std::vector<std::pair<Transform*, Quat>> saved;
  for (const BodySpec& s : Specs()) {
    Transform& bone = *Bone(s.bone);
    GameObject& g = bone.gameObject();
    Rigidbody* rb = g.GetComponent<Rigidbody>();
    if (rb) {  // placed in the data: kept as it is
      tracks_.push_back(Track{Ref<Rigidbody>(rb)});
      continue;
    }
    rb = g.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->mass = std::max(0.01f, totalMass * s.massShare);
    rb->drag = drag;
    rb->angularDrag = angularDrag;
    Collider* collider = nullptr;
    if (s.length != 0) {
      auto* c = g.AddComponent<CapsuleCollider>();
      c->direction = s.shapeAxis;
      c->radius = s.radius * w;
      c->height = std::fabs(s.length);
      Vec3 centre(0.0f);
      centre[s.shapeAxis] = s.length * 0.5f;
      c->center = centre;
      collider = c;
    } else if (s.radius > 0) {
      auto* c = g.AddComponent<SphereCollider>();
      c->radius = s.radius;
      c->center = s.boxCenter;
      collider = c;
    } else {
      auto* c = g.AddComponent<BoxCollider>();
      c->size = Vec3(s.boxSize.x * w, s.boxSize.y, s.boxSize.z * w);
      c->center = s.boxCenter;
      collider = c;
    }
    std::vector<Collider*> parts{collider};
    // The feet ride on the lower legs.
    if (s.bone == B::LeftLowerLeg || s.bone == B::RightLowerLeg)
      if (Transform* foot = Bone(s.bone == B::LeftLowerLeg ? B::LeftFoot : B::RightFoot)) {
        auto* c = foot->gameObject().AddComponent<BoxCollider>();
        c->size = Vec3(0.11f, 0.08f, 0.25f);
        c->center = Vec3(0, -0.035f, 0.05f);
        parts.push_back(c);
      }
    for (Collider* c : parts) {
      c->friction = friction;
      c->set_enabled(false);
    }
    if (s.joint != JointKind::None) {
      Joint* j = nullptr;
      if (s.joint == JointKind::ConeTwist) {
        auto* cone = g.AddComponent<ConeTwistJoint>();
        cone->swing1Limit = s.limitA;
        cone->swing2Limit = s.limitB;
        cone->twistLimit = s.limitC;
        cone->secondaryAxis = s.secondaryAxis;
        j = cone;
      } else {
        auto* hinge = g.AddComponent<HingeJoint>();
        hinge->minAngle = s.limitA;
        hinge->maxAngle = s.limitB;
        hinge->secondaryAxis = std::fabs(s.axis.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        j = hinge;
      }
      j->axis = s.axis;
      j->connectedBody.reset(BodyAbove(bone));
      j->autoConfigureConnectedAnchor = false;
      // The spine joint sits at the spine bone, the neck joint at the neck: where the body
      // bends, below the bone that carries the body.
      if (s.bone == B::Chest || s.bone == B::Head) {
        const B below = s.bone == B::Chest ? B::Spine : B::Neck;
        if (Transform* t = Bone(below)) j->anchor = bone.InverseTransformPoint(t->position());
      }
      joints.push_back(j);
    }
    tracks_.push_back(Track{Ref<Rigidbody>(rb)});
  }

  // The joint frames from the neutral pose, then the bones back as they were.
  for (const BodySpec& s : Specs()) {
    const Quat neutral = NeutralRotation(s.bone);
    if (neutral == Quat(1, 0, 0, 0)) continue;
    Transform& bone = *Bone(s.bone);
    saved.emplace_back(&bone, bone.localRotation());
    bone.setLocalRotation(neutral);
  }
  for (Joint* j : joints) j->ConfigureConnectedFrame();
  for (auto& [bone, rotation] : saved) bone->setLocalRotation(rotation);
}

std::vector<Rigidbody*> Ragdoll::bodies() const {
  std::vector<Rigidbody*> out;
  for (const Track& t : tracks_)
    if (Rigidbody* rb = t.body.get()) out.push_back(rb);
  return out;
}

bool Ragdoll::simulated() const {
  const Rigidbody* hips = tracks_.empty() ? nullptr : tracks_.front().body.get();
  return hips && !hips->isKinematic;
}

void Ragdoll::SetSimulated(bool on) {
  Build();
  if (Transform* hips = root()) SetSimulatedBelow(*hips, on);
}

void Ragdoll::SetSimulatedBelow(Transform& top, bool on) {
  std::vector<Rigidbody*> bodies;
  top.gameObject().GetComponentsInChildren<Rigidbody>(bodies, true);
  for (Rigidbody* rb : bodies) rb->isKinematic = !on;
  std::vector<Collider*> colliders;
  top.gameObject().GetComponentsInChildren<Collider>(colliders, true);
  for (Collider* c : colliders) c->set_enabled(on);
}

void Ragdoll::LateUpdate() {
  // After the animation: where each bone is, for the velocities at the hand-over.
  const float dt = Time::deltaTime();
  if (dt <= 0) return;
  for (Track& t : tracks_) {
    Rigidbody* rb = t.body.get();
    if (!rb) continue;
    t.lastPosition = t.position;
    t.lastRotation = t.rotation;
    t.position = rb->transform().position();
    t.rotation = rb->transform().rotation();
  }
  sampleDt_ = dt;
  ++samples_;
}

void Ragdoll::FixedUpdate() {
  // A body that turned dynamic since the last step moves on as its bone moved.
  for (Track& t : tracks_) {
    Rigidbody* rb = t.body.get();
    if (!rb) continue;
    const bool dynamic = !rb->isKinematic;
    if (dynamic && !t.dynamic && samples_ >= 2 && sampleDt_ > 0) {
      rb->setVelocity((t.position - t.lastPosition) / sampleDt_);
      const Quat turn = glm::normalize(t.rotation * Inverse(t.lastRotation));
      const float angle = 2.0f * std::acos(Clamp(std::fabs(turn.w), 0.0f, 1.0f));
      Vec3 axis(turn.x, turn.y, turn.z);
      if (turn.w < 0) axis = -axis;
      if (Magnitude(axis) > 1e-6f) rb->setAngularVelocity(Normalized(axis) * (angle / sampleDt_));
    }
    t.dynamic = dynamic;
  }
}

}  // namespace cape
