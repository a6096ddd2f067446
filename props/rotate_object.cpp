/*
 * Passes x, y and z to a single Rotate call without scaling them by frame time.
 */
#include "props/rotate_object.h"

#include "platform/core/Transform.h"

namespace cape {

CAPE_REGISTER(rotate_object) {
  b.field("x", &rotate_object::x);
  b.field("y", &rotate_object::y);
  b.field("z", &rotate_object::z);
}

void rotate_object::Update() { transform().Rotate(Vec3(x, y, z), Space::Self); }

}  // namespace cape
