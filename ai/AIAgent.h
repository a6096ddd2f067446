#pragma once
// The legs of a person of the city: every frame it feels ahead with five rays, turns the body
// away from whatever they hit, and sends one move request to the character controller: towards
// the player while an aggressive person chases him, away from him otherwise. What the person
// wants (its temper and state) comes from AIBehaviour on the same object.
//
// In a generated city a person who only walks (state Normal) keeps to the sidewalks: where the way
// ahead would step onto the carriageway it walks on along the kerb instead, crosses the street
// only on a zebra crossing, and heads back to the nearest sidewalk when it finds itself on the
// road. Running away and chasing take the straight way and may cross anywhere.
#include "platform/data/Codecs.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class AIBehaviour;
class ThirdPersonCharacter;

class AIAgent : public Component {
  CAPE_COMPONENT(AIAgent)
public:
  NonNegativeFloat rayLength{0};  // metres of the side rays; the front ray is 1.3 times as long
  FloatIn<0, 180> maxAngle{0};    // degrees between the front ray and the outer side rays
  LayerMask detectableLayers;     // what the rays feel
  NonNegativeFloat turnSpeed{0};  // degrees per second of turning away from a hit
  Ref<Transform> player;          // found by tag while empty

  void Start() override;
  void Update() override;

  static constexpr float kFrontRayFactor = 1.3f;  // front ray length / rayLength
  static constexpr float kRayHeight = 0.5f;       // metres above the feet
  static constexpr float kFleeFactor = -100;      // move vector of a fleeing person / offset to the player
  static constexpr float kWalkLookAhead = 1.2f;   // metres ahead a walker checks for the kerb

private:
  // The horizontal unit direction `_angle` degrees right of the body's heading.
  Vec3 DirectionFormAngle(float _angle) const;
  // A ray at `angle` hits, or else (only then) the one at half of it.
  bool SideHit(Vec3 origin, float angle) const;

  // The walk's move kept on the sidewalks and crossings of `city` (same length as `move`).
  Vec3 KeepToTheWalk(const class CityGenerator& city, Vec3 move) const;

  Vec3 moveDir{0.0f};
  bool leftSideRayHit = false;
  bool rightSideRayHit = false;
  bool frontRayHit = false;
  Ref<AIBehaviour> aiBehaviour;
  Ref<ThirdPersonCharacter> character;
  Ref<class CityGenerator> city_;  // the city whose sidewalks a walker keeps to (taken at start)
};

}  // namespace cape
