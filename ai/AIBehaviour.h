#pragma once
// The mind of a person of the city (a pedestrian or a police officer on foot). Before its
// first frame it rolls the person's temper and, for an aggressive one, whether it carries a
// gun; every frame it moves the person between walking, running and attacking, and for an
// aggressive person picks fists or the gun by the distance to the player. AIAgent on the same
// object does the steering from the state chosen here.
//
// The roll must come before the weapon manager's own start step (which reads
// setectRandomWeaponOnStart), so AIBehaviour is listed before WeaponManager on the object.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class Despawn;
class MeleeCombatSystem;
class WeaponManager;

// The temper, fixed by the start roll.
enum class AgentBehaviour { Aggressive = 0, Normal = 1 };
// What the person does now: walk; run to the player (aggressive) or away (normal); attack
// (aggressive) or run away (normal).
enum class AgentState { Normal = 0, RunTowards = 1, Insane = 2 };

template <> struct FieldCodec<AgentBehaviour> : ClosedEnumCodec<AgentBehaviour, 2> {};
template <> struct FieldCodec<AgentState> : ClosedEnumCodec<AgentState, 3> {};

class AIBehaviour : public Component {
  CAPE_COMPONENT(AIBehaviour)
public:
  int aggressionProbability = 0;  // tenths: 0 never aggressive, 10 always
  int armedProbability = 0;       // tenths: chance that an aggressive person carries a gun
  AgentBehaviour agentBehaviour = AgentBehaviour::Aggressive;  // overwritten by the start roll
  AgentState agentCurrentState = AgentState::Normal;  // also set by police cars and the wanted level
  Ref<Transform> target;                 // the player, found by tag while empty
  NonNegativeFloat minDistanceForWeaponAttack{0};  // metres: below it an armed person shoots; the chase stops here
  NonNegativeFloat minDistanceForMeleeAttack{0};   // metres: below it the person punches

  // Normal when `_normal`, else Insane (bound in the data, e.g. to a health callback).
  void UpdateAgentState(bool _normal);

  void Start() override;
  void Update() override;

private:
  // The equipped count is above 1: a weapon besides the bare hands.
  bool Armed() const;
  // Fists (attack or not) with the bare hands drawn.
  void BareHands(bool attack);
  void WeaponAction();

  Ref<MeleeCombatSystem> meleeCombat;
  Ref<WeaponManager> weaponManager;
  Ref<Despawn> destroyScript;
};

}  // namespace cape
