/*
 * Registers through the shared helper and adds no entries of its own.
 */
#include "shell/Diffcultloading.h"

namespace cape {

CAPE_REGISTER(Diffcultloading) { RegisterShared(b); }

}  // namespace cape
