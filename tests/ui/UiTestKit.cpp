/*
 * Registers the pointer probe with reflection, exposing its label as a field.
 */
#include "tests/ui/UiTestKit.h"

namespace cape::test {

CAPE_REGISTER(UiEventProbe) { b.field("label", &UiEventProbe::label); }

}  // namespace cape::test
