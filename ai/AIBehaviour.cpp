/*
 * Rolls a person's temper once, then runs a small state machine on the distance to the player.
 * Start finds the components on the same object and sets the weapon manager's start flag. Update
 * keeps a Normal person empty-handed; for an Aggressive one it switches between RunTowards and
 * Insane and sets the melee input and weapon index through BareHands and WeaponAction. A state
 * chosen in one frame is acted on in the next.
 */
#include "ai/AIBehaviour.h"

#include "combat/MeleeCombatSystem.h"
#include "combat/WeaponManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/kit/vehicle/Despawn.h"

namespace cape {

CAPE_REGISTER(AIBehaviour) {
  b.field("aggressionProbability", &AIBehaviour::aggressionProbability);
  b.field("armedProbability", &AIBehaviour::armedProbability);
  b.field("agentBehaviour", &AIBehaviour::agentBehaviour);
  b.field("agentCurrentState", &AIBehaviour::agentCurrentState);
  b.field("target", &AIBehaviour::target);
  b.field("minDistanceForWeaponAttack", &AIBehaviour::minDistanceForWeaponAttack);
  b.field("minDistanceForMeleeAttack", &AIBehaviour::minDistanceForMeleeAttack);
  b.state("meleeCombat", &AIBehaviour::meleeCombat);
  b.state("weaponManager", &AIBehaviour::weaponManager);
  b.state("destroyScript", &AIBehaviour::destroyScript);
  b.op("UpdateAgentState", &AIBehaviour::UpdateAgentState);
}

void AIBehaviour::UpdateAgentState(bool _normal) { agentCurrentState = _normal ? AgentState::Normal : AgentState::Insane; }

void AIBehaviour::Start() {
  meleeCombat = GetComponent<MeleeCombatSystem>();
  weaponManager = GetComponent<WeaponManager>();
  destroyScript = GetComponent<Despawn>();
  Random& random = Random::Current();
  WeaponManager* weapons = weaponManager.get();
  // The draw is a whole number from 0 to 9, so a probability of 3 succeeds on 0, 1 and 2: three
  // times in ten.
  if (random.RangeExclusive(0, 10) < aggressionProbability) {
    agentBehaviour = AgentBehaviour::Aggressive;
    const bool armed = random.RangeExclusive(0, 10) < armedProbability;
    if (weapons) weapons->setectRandomWeaponOnStart = armed;
  } else {
    if (weapons) weapons->setectRandomWeaponOnStart = false;
    agentBehaviour = AgentBehaviour::Normal;
  }
}

bool AIBehaviour::Armed() const {
  const WeaponManager* weapons = weaponManager.get();
  return weapons && weapons->equippedWeapons.size() > 1;
}

void AIBehaviour::BareHands(bool attack) {
  if (MeleeCombatSystem* melee = meleeCombat.get()) melee->SetMeleeAttackInput(attack);
  if (WeaponManager* weapons = weaponManager.get()) {
    weapons->index = 0;
    weapons->Switch();
  }
}

void AIBehaviour::WeaponAction() {
  if (MeleeCombatSystem* melee = meleeCombat.get()) melee->SetMeleeAttackInput(false);
  WeaponManager* weapons = weaponManager.get();
  // The switch is made only from the bare hands, so it is not repeated in each frame of shooting.
  // Entry 1 exists because the caller has tested Armed() first.
  if (weapons && weapons->index == 0) {
    weapons->index = 1;
    weapons->Switch();
  }
}

void AIBehaviour::Update() {
  if (!target)
    if (GameObject* player = Engine::Current().FindWithTag("Player")) target = &player->transform();

  // Tested before the target, so a Normal person needs no player here; its state is left as others
  // set it.
  if (agentBehaviour == AgentBehaviour::Normal) {
    // Walking or running away: the steering picks the direction, the hands stay empty.
    BareHands(false);
    return;
  }
  Transform* player = target.get();
  if (!player) return;
  const float d = Distance(player->position(), transform().position());
  switch (agentCurrentState) {
    case AgentState::Insane:
      if (d < minDistanceForMeleeAttack) BareHands(true);
      else if (d < minDistanceForWeaponAttack && Armed()) WeaponAction();
      else agentCurrentState = AgentState::RunTowards;
      break;
    // Take a melee distance of 2 and a weapon distance of 10. At 5 m an unarmed person stays in
    // this state, while an armed one turns Insane and draws the weapon next frame. At 1.5 m either
    // turns Insane and punches next frame.
    case AgentState::RunTowards:
      if (d > minDistanceForWeaponAttack) {
        BareHands(false);
      } else if (d < minDistanceForMeleeAttack) {
        agentCurrentState = AgentState::Insane;
      } else if (d < minDistanceForWeaponAttack) {
        if (Armed()) agentCurrentState = AgentState::Insane;
        BareHands(false);
      }
      // At exactly minDistanceForWeaponAttack nothing happens this frame.
      break;
    case AgentState::Normal:
      BareHands(false);
      break;
  }
}

}  // namespace cape
