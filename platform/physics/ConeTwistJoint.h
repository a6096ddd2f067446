#pragma once
// A ball-and-socket joint with a cone of swing and a range of twist (shoulders, hips, a neck):
// `axis` may swing away from the connected frame's first axis by up to `swing1Limit` degrees
// about `secondaryAxis` and `swing2Limit` degrees about the third axis (an elliptic cone), and
// twist about itself by up to ±`twistLimit` degrees. The anchor points stay together.
#include "platform/data/RangedFields.h"
#include "platform/physics/Joint.h"

namespace cape {

class ConeTwistJoint : public Joint {
  CAPE_COMPONENT(ConeTwistJoint)
public:
  FloatInRange<0, 180> swing1Limit{45};  // degrees
  FloatInRange<0, 180> swing2Limit{45};  // degrees
  FloatInRange<0, 180> twistLimit{20};   // degrees
  // Share of each limit inside which the joint moves freely before the limit pushes back.
  UnitFraction softness{0.9f};

protected:
  std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                          const btTransform& frameB) const override;
};

}  // namespace cape
