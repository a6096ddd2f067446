#pragma once
// A hinge (elbows, knees, doors): the body turns only about `axis`, through the anchor, and
// with `useLimits` only between `minAngle` and `maxAngle` degrees (see Joint.h for the sense
// of an angle; 0 is the pose the connected frame was taken in).
#include "platform/data/RangedFields.h"
#include "platform/physics/Joint.h"

namespace cape {

class HingeJoint : public Joint {
  CAPE_COMPONENT(HingeJoint)
public:
  bool useLimits = true;
  FloatInRange<-180, 180> minAngle{-90};  // degrees
  FloatInRange<-180, 180> maxAngle{90};   // degrees; below minAngle counts as minAngle

  // This body's current angle about the axis (degrees); same as CurrentTwist().
  float angle() const { return CurrentTwist(); }

protected:
  std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                          const btTransform& frameB) const override;
};

}  // namespace cape
