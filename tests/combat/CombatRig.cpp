/*
 * Registers the probe's settings as fields and what GetDamage records as state.
 */
#include "tests/combat/CombatRig.h"

namespace cape::test {

CAPE_REGISTER(DamageProbe) {
  b.field("hitImpact", &DamageProbe::hitImpact);
  b.field("health", &DamageProbe::health);
  b.state("hits", &DamageProbe::hits);
  b.state("lastAttacker", &DamageProbe::lastAttacker);
}

}  // namespace cape::test
