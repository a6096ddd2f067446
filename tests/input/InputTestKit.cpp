/*
 * Registers the kit's two components, with the reader's button and layer as fields.
 */
#include "tests/input/InputTestKit.h"

namespace cape::test {

CAPE_REGISTER(VirtualButtonReader) {
  b.field("button", &VirtualButtonReader::button);
  b.field("layer", &VirtualButtonReader::layer);
}

CAPE_REGISTER(UpdateHook) {}

}  // namespace cape::test
