#pragma once
// A kinematic walker's mover: moves the capsule on its object by a velocity for one step,
// stopping at what it meets and sliding along it, the way a crowd member or any scripted
// character walks without being a simulated body. It pushes nothing: dynamic bodies meet it as
// an immovable obstacle in the physics step.
//
// Expected on the object: a kinematic Rigidbody (no children) and a CapsuleCollider. The capsule
// keeps its rotation; only the position moves.
//
// Each move sweeps the capsule along what is left of the motion; at a hit it stops `skinWidth`
// short of the surface, takes the part of the motion (and of the velocity) across the surface
// away, and sweeps again with the rest, up to `maxSlides` sweeps. A surface whose normal lies
// within `slopeLimit` of up is floor. The first sweep of a resting walker meets its floor at
// once and the second carries the walk, so a free walk costs two sweeps.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

class CharacterMover : public Component {
  CAPE_COMPONENT(CharacterMover)
public:
  // ---- Tuning (scene data) -------------------------------------------------------------------
  NonNegativeFloat slopeLimit{45.0f};  // degrees from up: the steepest surface that is floor
  IntIn<1, 16> maxSlides{4};           // sweeps per move at most
  NonNegativeFloat skinWidth{0.001f};  // metres kept between the capsule and what it stops at
  LayerMask solidLayers = Physics::DefaultRaycastLayers;  // what the capsule stops at

  // Moves by velocity · dt (metres per second, seconds) and returns the velocity left after the
  // slides: the parts across the surfaces met are gone (a walker on the floor gets y = 0 back).
  Vec3 MoveAndSlide(Vec3 velocity, float dt);

  bool isOnFloor() const { return onFloor_; }
  bool isOnWall() const { return onWall_; }
  Vec3 floorNormal() const { return floorNormal_; }
  int lastSweepCount() const { return sweeps_; }  // sweeps of the last move

  void Awake() override;

private:
  Ref<Rigidbody> body_;
  Ref<CapsuleCollider> capsule_;
  bool onFloor_ = false;
  bool onWall_ = false;
  Vec3 floorNormal_{0, 1, 0};
  int sweeps_ = 0;
};

}  // namespace cape
