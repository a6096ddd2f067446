#pragma once
// A walker that finds its own way to a destination on the ground plane: it turns towards the
// destination, speeds up and brakes within its acceleration, steers round the navigation
// obstacles in its way (never stepping into the circle an obstacle keeps clear) and stops
// within stoppingDistance. The height of the object is left as it is: the ground is flat.
// Cutscenes send agents to their marks; scene data can do the same (SetDestinationTo).
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class NavMeshAgent : public Component {
  CAPE_COMPONENT(NavMeshAgent)
public:
  NonNegativeFloat speed{3.5f};            // metres per second at most
  NonNegativeFloat angularSpeed{120};      // degrees per second of turning
  NonNegativeFloat acceleration{8};        // metres per second per second, speeding up and braking
  NonNegativeFloat stoppingDistance{0};    // metres from the destination at which it stops
  NonNegativeFloat radius{0.5f};           // metres kept between its centre and obstacles
  bool autoBraking = true;                 // slow down so as to stop at the destination
  bool updatePosition = true;              // moves its object (else only plans and reports velocity)
  bool updateRotation = true;              // turns its object to face the way it walks
  bool isStopped = false;                  // holds still, keeping the destination

  // Sets out for `target` (its height is ignored). Returns false when the agent is not active.
  bool SetDestination(Vec3 target);
  // Data-callable: sets out for the place of an object.
  void SetDestinationTo(GameObject* target);
  // Forgets the destination and brakes.
  void ResetPath();

  bool hasPath() const { return hasPath_; }
  Vec3 destination() const { return destination_; }
  Vec3 velocity() const { return velocity_; }
  float remainingDistance() const { return remaining_; }

  void Update() override;

  // Metres beyond the obstacle's circle plus this radius that the steering starts to bend at.
  static constexpr float kClearance = 0.2f;

private:
  Vec3 Steering(Vec3 position, Vec3 direction) const;
  Vec3 KeepClear(Vec3 position) const;

  bool hasPath_ = false;
  Vec3 destination_{0.0f};
  Vec3 velocity_{0.0f};
  float remaining_ = 0;  // metres left, on the ground plane
};

}  // namespace cape
