/*
 * Makes the price, ownership and stats reachable by name as data fields; it has no behaviour of
 * its own.
 */
#include "shell/CharacterDetails.h"

namespace cape {

CAPE_REGISTER(CharacterDetails) {
  b.field("owned", &CharacterDetails::owned);
  b.field("price", &CharacterDetails::price);
  b.field("speed", &CharacterDetails::speed);
  b.field("strength", &CharacterDetails::strength);
  b.field("height", &CharacterDetails::height);
}

}  // namespace cape
