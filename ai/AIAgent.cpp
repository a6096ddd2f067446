/*
 * Steers a person on foot from the state AIBehaviour holds. Each frame Update casts rays from the
 * body, yaws it away from hits, builds a move vector from the offset to the player, and hands its
 * direction to ThirdPersonCharacter. The length of that vector matters only for the stop check, so
 * the helpers that bend the move keep its length. Start must have fetched the sibling components
 * and the city first; without a player nothing runs.
 */
#include "ai/AIAgent.h"

#include <algorithm>
#include <cmath>

#include "ai/AIBehaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/kit/city/CityGenerator.h"
#include "platform/physics/Physics.h"

namespace cape {

CAPE_REGISTER(AIAgent) {
  b.field("rayLength", &AIAgent::rayLength);
  b.field("maxAngle", &AIAgent::maxAngle);
  b.field("detectableLayers", &AIAgent::detectableLayers);
  b.field("turnSpeed", &AIAgent::turnSpeed);
  b.state("moveDir", &AIAgent::moveDir);
  b.state("leftSideRayHit", &AIAgent::leftSideRayHit);
  b.state("rightSideRayHit", &AIAgent::rightSideRayHit);
  b.state("frontRayHit", &AIAgent::frontRayHit);
  b.field("player", &AIAgent::player);
  b.state("aiBehaviour", &AIAgent::aiBehaviour);
  b.state("character", &AIAgent::character);
  b.state("city", &AIAgent::city_);
}

void AIAgent::Start() {
  character = GetComponent<ThirdPersonCharacter>();
  aiBehaviour = GetComponent<AIBehaviour>();
  city_ = CityGenerator::Instance();
}

Vec3 AIAgent::KeepToTheWalk(const CityGenerator& city, Vec3 move) const {
  const Vec3 at = transform().position();
  Vec3 dir(move.x, 0, move.z);
  // Taken from the whole move, height included, so the stop check in Update sees the same
  // magnitude after a detour.
  const float length = Magnitude(move);
  if (Magnitude(dir) < 1e-4f) return move;
  dir = Normalized(dir);
  if (!city.Walkable(at)) {
    // On the road (pushed or spawned there): back to the nearest sidewalk.
    Vec3 back = city.NearestSidewalk(at) - at;
    back.y = 0;
    return Magnitude(back) > 1e-3f ? Normalized(back) * length : move;
  }
  if (city.Walkable(at + dir * kWalkLookAhead)) return move;
  // The kerb ahead: on along it, the way closest to the wanted one (streets run along the
  // city's own axes), never back towards what it walks away from while another way is open.
  const Vec3 x = Normalized(city.transform().right()), z = Normalized(city.transform().forward());
  // Sorted by agreement with the wanted direction, the opposite way last. With axes along the
  // world's and dir (0.8, 0, 0.6), the order is x, z, -z, -x.
  Vec3 ways[4] = {x, -x, z, -z};
  std::sort(std::begin(ways), std::end(ways), [&](Vec3 a, Vec3 b) { return Dot(a, dir) > Dot(b, dir); });
  for (const Vec3& w : ways)
    if (city.Walkable(at + w * kWalkLookAhead)) return w * length;
  return move;
}

Vec3 AIAgent::DirectionFormAngle(float _angle) const {
  // Yaw counts from +z towards +x, hence sine for x and cosine for z: a heading of 90 degrees
  // gives (1, 0, 0).
  const float theta = (transform().eulerAngles().y + _angle) * 0.017453292f;
  return Normalized(Vec3(std::sin(theta), 0, std::cos(theta)));
}

bool AIAgent::SideHit(Vec3 origin, float angle) const {
  return Physics::Raycast(origin, DirectionFormAngle(angle), rayLength, detectableLayers) ||
         Physics::Raycast(origin, DirectionFormAngle(0.5f * angle), rayLength, detectableLayers);
}

void AIAgent::Update() {
  // Looked up again each frame until a tagged player exists, so a player spawned later is still
  // found.
  if (!player)
    if (GameObject* p = Engine::Current().FindWithTag("Player")) player = &p->transform();
  Transform* target = player.get();
  if (!target) return;

  Transform& self = transform();
  const Vec3 origin = self.position() + Vec3(0, kRayHeight, 0);
  frontRayHit = Physics::Raycast(origin, DirectionFormAngle(0), rayLength * kFrontRayFactor, detectableLayers);
  rightSideRayHit = SideHit(origin, maxAngle);
  leftSideRayHit = SideHit(origin, -maxAngle);

  // Turn away from the blocked side; a free way ahead lets the walker turn towards the move.
  float turn = 0;
  bool updateRotation = false;
  // A blocked front prefers a left turn, then right; with both sides blocked too, the body keeps
  // its heading.
  if (frontRayHit) {
    if (!leftSideRayHit) turn = -1;
    else if (!rightSideRayHit) turn = 1;
  } else if (leftSideRayHit) {
    turn = 1;
  } else if (rightSideRayHit) {
    turn = -1;
  } else {
    updateRotation = true;
  }
  if (turn != 0) {
    Vec3 e = self.eulerAngles();
    e.y += turn * turnSpeed * Time::deltaTime();
    self.setEulerAngles(e);
  }

  const AIBehaviour* mind = aiBehaviour.get();
  const bool chasing = mind && (mind->agentCurrentState == AgentState::RunTowards || mind->agentCurrentState == AgentState::Insane);
  const Vec3 toPlayer = target->position() - self.position();
  // Anyone not both aggressive and chasing moves away, walkers included. At 3 m a fleeing move is
  // 300 long and clears a stop distance of 5, while a chaser's stays 3 and halts.
  moveDir = mind && mind->agentBehaviour == AgentBehaviour::Aggressive && chasing ? toPlayer : kFleeFactor * toPlayer;
  const CityGenerator* city = city_.get();
  const bool walking = mind && mind->agentCurrentState == AgentState::Normal;
  if (city && walking) moveDir = KeepToTheWalk(*city, moveDir);

  ThirdPersonCharacter* walker = character.get();
  if (!walker) return;
  const float stopDistance = mind ? static_cast<float>(mind->minDistanceForWeaponAttack) : 0.0f;
  // The strict comparison also keeps a zero move from being normalized when the stop distance is
  // 0.
  if (Magnitude(moveDir) > stopDistance) walker->Move(Normalized(moveDir), false, false, false, updateRotation, !chasing);
  else walker->Move(Vec3(0.0f), false, false, false, false, false);
}

}  // namespace cape
