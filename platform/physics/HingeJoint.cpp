#include "platform/physics/HingeJoint.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace cape {

CAPE_REGISTER(HingeJoint) {
  b.base<Joint>();
  b.field("useLimits", &HingeJoint::useLimits);
  b.field("minAngle", &HingeJoint::minAngle);
  b.field("maxAngle", &HingeJoint::maxAngle);
  b.stateFn("angle", [](const HingeJoint& j) { return j.angle(); });
}

std::unique_ptr<btTypedConstraint> HingeJoint::Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const {
  // Bullet hinges turn about the frame's third axis: cycle the joint frame so that `axis` (its
  // first axis) comes third. With the connected side first, Bullet's hinge angle is the negative
  // of this body's angle about the axis in the sense of Joint.h, so the limits swap and negate.
  const btMatrix3x3 cycle(0, 0, 1, 1, 0, 0, 0, 1, 0);  // columns: y, z, x of the joint frame
  const btTransform ha(frameA.getBasis() * cycle, frameA.getOrigin());
  const btTransform hb(frameB.getBasis() * cycle, frameB.getOrigin());
  auto c = std::make_unique<btHingeConstraint>(a, b, ha, hb, false);
  if (useLimits) {
    const float lo = Radians(minAngle, -180, 180);
    const float hi = std::max(lo, Radians(maxAngle, -180, 180));
    c->setLimit(-hi, -lo, 0.9f, 0.3f, 1.0f);
  }
  return c;
}

}  // namespace cape
