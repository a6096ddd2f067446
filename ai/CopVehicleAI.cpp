#include "ai/CopVehicleAI.h"

#include <cmath>

#include "ai/AIBehaviour.h"
#include "ai/PathFinding.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/kit/vehicle/AIVehicle.h"
#include "vehicles/CarComponents.h"
#include "vehicles/DriveVehicle.h"

namespace cape {

CAPE_REGISTER(CopVehicleAI) {
  b.field("nodes", &CopVehicleAI::nodes);
  b.state("stopCheck", &CopVehicleAI::stopCheck);
  b.state("firstNode", &CopVehicleAI::firstNode);
  b.field("driver", &CopVehicleAI::driver);
  b.state("playerTransform", &CopVehicleAI::playerTransform);
  b.state("aiBehaviour", &CopVehicleAI::aiBehaviour);
  b.state("aiVehicle", &CopVehicleAI::aiVehicle);
  b.state("pathFinding", &CopVehicleAI::pathFinding);
}

void CopVehicleAI::Start() {
  Engine& engine = Engine::Current();
  if (GameObject* player = engine.FindWithTag("Player")) playerTransform = &player->transform();
  pathFinding = engine.FindObjectOfType<PathFinding>();
  aiVehicle = GetComponent<AIVehicle>();
  if (Transform* d = driver.get()) aiBehaviour = d->gameObject().GetComponent<AIBehaviour>();

  // Without a player or a path finder there is nothing to plan: the car stays where it was made.
  PathFinding* finder = pathFinding.get();
  Transform* player = playerTransform.get();
  if (!finder || !player) return;
  Random& random = Random::Current();
  const bool otherSide = random.RangeInclusive(0, 9) > 4;
  nodes.clear();
  for (Transform* t : finder->GetPathNodes(player, otherSide)) nodes.emplace_back(t);
  if (nodes.empty()) return;

  // A little off the far node, never more than 2 m from it on either axis, above the road.
  const float a = static_cast<float>(random.RangeInclusive(-2, 1));
  const float b = static_cast<float>(random.RangeInclusive(-2, 1));
  Transform* last = nodes.back().get();
  if (last) transform().setPosition(last->position() + Vec3(a, kSpawnHeight, b));
  firstNode = nodes.front();
  // The way back is driven on the lanes that lead towards the player, each in its own direction
  // and through the junctions' exits, to a node beside the first one (across the street, or the
  // first one itself). Where the lanes lead no way back, the path itself is driven back.
  std::vector<Transform*> way = PathFinding::LaneRoute(last, firstNode.get(), kBesideFirstNode);
  if (!way.empty()) {  // a single node: the far end already lies beside the first one
    nodes.clear();
    for (auto it = way.rbegin(); it != way.rend(); ++it) nodes.emplace_back(*it);  // far end last, as planned
  }
  // Facing the way it drives first, so that the drive does not begin with a turn on the spot.
  if (nodes.size() >= 2 && last)
    if (Transform* towards = nodes[nodes.size() - 2].get()) {
      Vec3 d = towards->position() - last->position();
      d.y = 0;
      if (Magnitude(d) > 0.01f) transform().setRotation(Euler(0, std::atan2(d.x, d.z) * Rad2Deg, 0));
    }
  if (AIVehicle* ai = aiVehicle.get()) ai->currentNode = nodes.back();
  nodes.pop_back();
}

void CopVehicleAI::Update() {
  Transform* first = firstNode.get();
  if (!first) return;
  if (Distance(transform().position(), first->position()) >= kBrakeDistance) return;
  if (AIVehicle* ai = aiVehicle.get()) ai->forceBrake = true;
  if (!stopCheck) StartCoroutine(StopSequence());
}

Routine CopVehicleAI::StopSequence() {
  stopCheck = true;
  co_await WaitForSeconds(kFirstWait);
  if (CarComponents* parts = GetComponent<CarComponents>()) {
    co_await WaitForSeconds(kDoorWait);
    // True while the officer sits at the wheel: his wish to drive is now a wish to get out.
    if (Transform* d = driver.get())
      if (DriveVehicle* drive = d->gameObject().GetComponent<DriveVehicle>()) drive->drive = parts->driving;
    co_await WaitForSeconds(kGetOutWait);
  } else {
    co_await WaitForSeconds(kGetOutWait);
  }
  if (AIBehaviour* mind = aiBehaviour.get()) mind->agentCurrentState = AgentState::Insane;
}

}  // namespace cape
