/*
 * Activates the referenced object once at start; an empty reference does nothing.
 */
#include "props/CityActivator.h"

namespace cape {

CAPE_REGISTER(CityActivator) { b.field("Environment", &CityActivator::Environment); }

void CityActivator::Start() {
  if (GameObject* e = Environment.get()) e->SetActive(true);
}

}  // namespace cape
