#include "player/PlayerEffects.h"

namespace cape {

CAPE_REGISTER(PlayerEffects) {
  b.field("fastRunWindEffect", &PlayerEffects::fastRunWindEffect);
  b.state("animator", &PlayerEffects::animator);
}

void PlayerEffects::Start() { animator = GetComponent<Animator>(); }

void PlayerEffects::Update() {
  Animator* a = animator.get();
  ParticleSystem* wind = fastRunWindEffect.get();
  if (!a || !wind) return;
  const bool sprint = a->GetBool("isSprinting");
  const bool grapple = a->GetBool("grapple");
  // The state is looked at only while the flag says gliding.
  const bool glide = a->GetBool("isGliding") && a->GetCurrentStateName(0) == "Glide";
  const bool ground = a->GetBool("OnGround");
  if (grapple || glide || (sprint && ground)) wind->Play();  // a playing effect keeps playing
  else wind->Stop();
}

}  // namespace cape
