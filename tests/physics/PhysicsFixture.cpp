/*
 * Registers the probe once, however many tests include its header.
 */
#include "tests/physics/PhysicsFixture.h"

namespace cape::test {

CAPE_REGISTER_AS(ContactProbe, "PhysicsTestContactProbe") {}

}  // namespace cape::test
