#pragma once
// The camera that follows a vehicle while someone drives it: a chase view behind and above
// `target` that swings round smoothly as the vehicle turns, or one of the fixed views on the
// vehicle. SwitchView steps through the chase view and then each fixed view in turn.
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/kit/vehicle/CameraViewSetting.h"

namespace cape {

class VehicleCamera : public Component {
  CAPE_COMPONENT(VehicleCamera)
public:
  Ref<Transform> target;                    // the vehicle's root
  float distance = 6;                       // metres behind
  float height = 2;                         // metres above
  float Angle = 8;                          // degrees of downward pitch
  std::vector<Ref<Transform>> cameraViews;  // fixed views after the chase view
  float followSharpness = 4;                // per second: how fast the chase view swings round

  // Takes the framing of one vehicle and snaps behind it.
  void SetView(const CameraViewSetting& s, Transform* vehicle);
  // Next view: chase, then each fixed view, then chase again.
  void SwitchView();
  int currentView() const { return view_; }

  void OnEnable() override;
  void LateUpdate() override;

private:
  void Place(float blend);
  int view_ = 0;  // 0 = chase, n = cameraViews[n - 1]
  float yaw_ = 0;
};

}  // namespace cape
