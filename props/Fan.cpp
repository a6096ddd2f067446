/*
 * Turns the object a little each frame, scaled by frame time, with a sign derived from Clock_Wise
 * at start and on each toggle.
 */
#include "props/Fan.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace cape {

CAPE_REGISTER(Fan) {
  b.field("speed", &Fan::speed);
  b.field("x", &Fan::x);
  b.field("y", &Fan::y);
  b.field("z", &Fan::z);
  b.field("Clock_Wise", &Fan::Clock_Wise);
  b.state("c", &Fan::c);
  b.op("Change_Rotation", &Fan::Change_Rotation);
}

void Fan::Change_Rotation() {
  Clock_Wise = !Clock_Wise;
  c = Clock_Wise ? -1 : 1;
}

void Fan::Start() { c = Clock_Wise ? -1 : 1; }

void Fan::Update() {
  // At speed 250 a 0.02 s frame turns 5 degrees, or -5 clockwise. Only c is read here, so writing
  // Clock_Wise directly after start doesn't change the spin.
  const float degrees = c * speed * Time::deltaTime();
  if (x) transform().Rotate(Right, degrees, Space::Self);
  else if (y) transform().Rotate(Up, degrees, Space::Self);
  else if (z) transform().Rotate(Forward, degrees, Space::Self);
}

}  // namespace cape
