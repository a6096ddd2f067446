#pragma once
// A playable character's price and stats, on its object of the character screen.
#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"

namespace cape {

class CharacterDetails : public Component {
  CAPE_COMPONENT(CharacterDetails)
public:
  bool owned = false;    // mirrors the saved ownership; set at start and after a purchase
  int price = 0;         // coins
  float speed = 0;       // 0..100, the speed bar
  float strength = 0;    // 0..100, the strength bar
  float height = 0;      // 0..100, the height bar
};

}  // namespace cape
