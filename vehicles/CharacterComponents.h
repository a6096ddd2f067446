/*
 * Groups the references to a character's own components that DriveVehicle turns off for a ride and
 * on again after it, and lets them be stored together as one record. Fields pairs each reference
 * with a name, and the codec at the end works from those pairs.
 */
#pragma once
// The parts of a humanoid that are switched off while it sits in a vehicle. Any may be absent.
#include "ai/AIAgent.h"
#include "combat/MeleeCombatSystem.h"
#include "platform/data/RecordCodec.h"
#include "platform/kit/nav/NavMeshObstacle.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "combat/WeaponManager.h"
#include "player/GlidingSystem.h"
#include "player/GrappleSystem.h"
#include "player/IK.h"
#include "player/OtherInputs.h"
#include "player/ThirdPersonUserControl.h"
#include "player/WallCrawlingSystem.h"

namespace cape {

struct CharacterComponents {
  // Unlike the components that are simply disabled, the body is made kinematic for the ride.
  Ref<Rigidbody> myRigidbody;
  Ref<Collider> myCollider;
  Ref<NavMeshObstacle> myNavMeshObstacle;
  Ref<ThirdPersonCharacter> myThirdPersonCharacter;
  Ref<ThirdPersonUserControl> myThirdPersonUserControl;
  Ref<OtherInputs> otherInputs;
  Ref<GlidingSystem> glidingSystem;
  Ref<GrappleSystem> grapplingSystem;
  Ref<WallCrawlingSystem> wallCrawlingSystem;
  Ref<WeaponManager> weaponManager;
  Ref<IK> ik;
  Ref<MeleeCombatSystem> meleeCombat;
  Ref<AIAgent> agent;

  static auto Fields() {
    using C = CharacterComponents;
    // The codec learns of a reference only through this tuple, so a new member needs its own entry
    // here. The strings are the names used in the data; renaming one breaks the match with records
    // already written.
    return std::make_tuple(RecordField("myRigidbody", &C::myRigidbody), RecordField("myCollider", &C::myCollider),
                           RecordField("myNavMeshObstacle", &C::myNavMeshObstacle),
                           RecordField("myThirdPersonCharacter", &C::myThirdPersonCharacter),
                           RecordField("myThirdPersonUserControl", &C::myThirdPersonUserControl),
                           RecordField("otherInputs", &C::otherInputs), RecordField("glidingSystem", &C::glidingSystem),
                           RecordField("grapplingSystem", &C::grapplingSystem),
                           RecordField("wallCrawlingSystem", &C::wallCrawlingSystem),
                           RecordField("weaponManager", &C::weaponManager), RecordField("ik", &C::ik),
                           RecordField("meleeCombat", &C::meleeCombat), RecordField("agent", &C::agent));
  }
};

// Has to be declared before anything uses the codec for this type, or the general template would
// be instantiated instead.
template <> struct FieldCodec<CharacterComponents> : RecordCodec<CharacterComponents> {};

}  // namespace cape
