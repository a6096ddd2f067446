/*
 * Registers the shared progress-screen members for Loading, adding none of its own.
 */
#include "shell/Loading.h"

namespace cape {

CAPE_REGISTER(Loading) { RegisterShared(b); }

}  // namespace cape
