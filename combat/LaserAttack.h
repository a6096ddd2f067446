#pragma once
// The hero's laser: while the laser input is held and he neither sprints, holds a gun, hangs on
// the grapple line, crawls nor rides a vehicle ("DriveCar", "DriveBike"), and has energy left, a beam runs from his head to what the
// centre of the camera's view falls on (within `range`), burning 2 energy per second, and
// pushes and hurts what it touches per second of contact. Off, the energy comes back at 2 per
// second (once the player's health manager lets it). The beam's look is the laser-beam kit's
// (platform/kit/laser): a copy of `laserPrefab`, placed at the head and aimed every frame.
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class Animator;
class Camera;
class LaserBeam;
class PlayerHealthManager;

class LaserAttack : public Component {
  CAPE_COMPONENT(LaserAttack)
public:
  TemplateRef laserPrefab;
  float damage = 0;                // per second of contact
  float range = 0;                 // metres
  LayerMask detectableLayers;
  float forceToApplyOnObject = 0;  // velocity change per second of contact, m/s

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void SetLaserInput(bool startLaser);
  bool beamOn() const { return static_cast<bool>(laserObj); }

  static constexpr float kEnergyPerSecond = 2;  // spent while firing, regained while off

private:
  void BeamOff(float dt);
  void ApplyBeam(const struct RaycastHit& hit, float dt);

  bool canAttack = true;
  bool startLaser = false;
  Ref<Transform> startPoint;
  Ref<GameObject> laserObj;
  Ref<Transform> endPoint;
  Ref<LaserBeam> laser;
  Ref<Camera> cam;
  Ref<Animator> animator;
  Ref<PlayerHealthManager> playerHealthManager;
  Vec3 aimPoint_{0.0f};  // where this frame's beam is aimed (world)
};

}  // namespace cape
