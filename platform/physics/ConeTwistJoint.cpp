#include "platform/physics/ConeTwistJoint.h"

#include "platform/physics/PhysicsInternal.h"

namespace cape {

CAPE_REGISTER(ConeTwistJoint) {
  b.base<Joint>();
  b.field("swing1Limit", &ConeTwistJoint::swing1Limit);
  b.field("swing2Limit", &ConeTwistJoint::swing2Limit);
  b.field("twistLimit", &ConeTwistJoint::twistLimit);
  b.field("softness", &ConeTwistJoint::softness);
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                        const btTransform& frameB) const {
  auto c = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
  // Bullet's first swing span turns about the frame's third axis, the second about its second.
  c->setLimit(Radians(swing2Limit, 0, 180), Radians(swing1Limit, 0, 180), Radians(twistLimit, 0, 180),
              Clamp01(softness.value));
  return c;
}

}  // namespace cape
