#pragma once
// Spins its object about one of its own axes at a steady rate: rooftop fans, turbines, signs.
#include "platform/data/Reflection.h"

namespace cape {

class Fan : public Component {
  CAPE_COMPONENT(Fan)
public:
  float speed = 250;  // degrees per second
  // The axis to spin about (own axes); the first one set in the order x, y, z wins, none: still.
  bool x = false, y = false, z = false;
  bool Clock_Wise = false;  // true turns by -speed, false by +speed

  // Reverses the direction of spin.
  void Change_Rotation();

  void Start() override;
  void Update() override;

private:
  int c = 1;  // the sign of the spin: -1 clockwise, else 1
};

}  // namespace cape
