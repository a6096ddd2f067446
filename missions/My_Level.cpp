/*
 * Draws the reward at start and pays it before the completion callbacks, which therefore find the
 * coins already raised.
 */
#include "missions/My_Level.h"

#include "platform/core/Random.h"

namespace cape {

CAPE_REGISTER(My_Level) { b.base<MissionLevel>(); }

void My_Level::Start() { completionReward = Random::Current().RangeExclusive(100, 500); }

void My_Level::LevelCompleted() {
  PayReward();
  OnLevelComplete.Invoke();
  DisableAllObjectives();
}

}  // namespace cape
