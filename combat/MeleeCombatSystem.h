#pragma once
// Punches and kicks, for the player and for the people of the city. While the attack input is
// held and the fighter stands on the ground ("OnGround"), empty-handed ("isHoldingWeapon"
// false), out of any vehicle ("DriveCar", "DriveBike" false) and below a run ("Forward" under
// 1.5), the animator's "meleeAttack" trigger fires at most once per `waitForNextCombo` seconds;
// the animator's attack states chain the combo. Each blow lands when its animation's event calls ApplyDamageToTarget with its damage: everything
// that can be hurt in a sphere 1 m up and 0.4 m ahead of the fighter is hurt (the lookup goes
// up the struck collider's parents), with a hit sound, or a whoosh on a miss.
//
// Struck things also flash: `hitFlash`, when set, is spawned where each blow lands, beside the
// struck thing's own hit effect.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/data/Codecs.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class Animator;
class AudioSource;

class MeleeCombatSystem : public Component {
  CAPE_COMPONENT(MeleeCombatSystem)
public:
  FloatInRange<0, 1> waitForNextCombo{0.5f};  // seconds between two attack triggers
  float detectionRadius = 0.5f;  // metres
  LayerMask detectableLayers;
  std::vector<AudioClipRef> hitSounds;
  std::vector<AudioClipRef> airWooshSounds;
  TemplateRef hitFlash;  // spawned where a blow lands; may be empty

  void Start() override;
  void Update() override;

  void SetMeleeAttackInput(bool attack);
  // Lands one blow of `damage` (called by the attack animations' events).
  void ApplyDamageToTarget(float damage);

  bool canAttackNow() const { return canAttack; }
  float comboCounter() const { return counter; }

  static constexpr float kRunForward = 1.5f;    // "Forward" at and above which no blow starts
  static constexpr float kReachUp = 1.0f;       // metres above the fighter's position
  static constexpr float kReachForward = 0.4f;  // metres ahead

private:
  void PlaySound(const std::vector<AudioClipRef>& clips);

  bool canAttack = false;
  bool attack = false;
  float counter = 0;
  Ref<Animator> animator;
  Ref<AudioSource> audioSource;
};

}  // namespace cape
