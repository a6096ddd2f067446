#pragma once
// A wheeled body on Bullet's ray-cast vehicle: each wheel is a ray from its suspension mount
// down to the ground, pushing the body up like a spring and damper and turning engine force,
// brakes and side grip into impulses at the contact. The owner (a car or bike controller) calls
// Step once per fixed update, before the physics step; the impulses then act in that step.
//
// Wheels are placed in the body object's local space (+X right, +Y up, +Z forward). Forces in
// newtons, lengths in metres, steering in degrees (positive turns right). The wheel rays skip the
// body's own colliders and trigger volumes.
#include <cmath>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/Physics.h"

namespace cape {

class Rigidbody;

struct WheelSettings {
  Vec3 mount{0.0f};              // top of the suspension, object local
  float radius = 0.35f;          // metres
  float suspensionRest = 0.3f;   // metres of free travel below the mount
  float stiffness = 30;          // spring rate per unit of body mass (N/m/kg)
  float compressionDamping = 2.4f;  // damper while compressing (Bullet's unit, ~0.1..0.3 of 2√k)
  float relaxationDamping = 2.8f;   // damper while extending
  float friction = 2.0f;         // tyre grip: largest side/forward impulse per unit of load
  float maxSuspensionForce = 60000;  // newtons
  float rollInfluence = 0.1f;    // share of the side force that rolls the body (0..1)
  bool steered = false;          // front wheels

  // A wheel on a spring of `stiffness` with its dampers close to critical damping of a quarter
  // of the body on it (Bullet's units).
  static WheelSettings Sprung(Vec3 mount, float radius, float travel, float stiffness, float grip) {
    WheelSettings w;
    w.mount = mount;
    w.radius = radius;
    w.suspensionRest = travel;
    w.stiffness = stiffness;
    w.compressionDamping = 0.45f * std::sqrt(stiffness);
    w.relaxationDamping = 0.6f * std::sqrt(stiffness);
    w.friction = grip;
    return w;
  }
};

class RaycastVehicle {
public:
  explicit RaycastVehicle(Rigidbody& body, LayerMask groundMask = Physics::DefaultRaycastLayers);
  ~RaycastVehicle();
  RaycastVehicle(const RaycastVehicle&) = delete;
  RaycastVehicle& operator=(const RaycastVehicle&) = delete;

  int AddWheel(const WheelSettings& w);
  int wheelCount() const { return static_cast<int>(wheels_.size()); }
  const WheelSettings& settings(int wheel) const { return wheels_.at(static_cast<std::size_t>(wheel)); }

  void SetSteering(int wheel, float degrees);
  void SetEngineForce(int wheel, float newtons);  // positive drives forward
  void SetBrake(int wheel, float newtons);
  void SetFriction(int wheel, float friction);    // changes the tyre grip from now on

  // Raycasts every wheel, updates the suspension and applies the impulses of one step of `dt`.
  // Does nothing while the body is kinematic or out of the world.
  void Step(float dt);

  // Results of the last step.
  bool grounded(int wheel) const;
  // Spring compression 0 (fully extended) .. 1 (bottomed out); 0 in the air.
  float compression(int wheel) const;
  // 1 while the tyre grips, lower while it slides (the share of grip left).
  float skid(int wheel) const;
  // Wheel centre in world space and the wheel's spin about its axle (degrees).
  Vec3 wheelPosition(int wheel) const;
  float wheelSpin(int wheel) const;
  // Ground contact point of a grounded wheel.
  Vec3 contactPoint(int wheel) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<WheelSettings> wheels_;
};

}  // namespace cape
