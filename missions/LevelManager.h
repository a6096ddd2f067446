#pragma once
// The self-advancing mission list: starts the current mission, switches the others off, and
// moves on to the next on request, remembering it under "CurrentLevel" across runs.
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace cape {

class LevelManager : public Component {
  CAPE_COMPONENT(LevelManager)
public:
  int currentLevelIndex = 0;
  std::vector<Ref<GameObject>> levels;  // in order, each with a Level
  Ref<Text> objectiveUIText;

  void Start() override;
  // With true: the current mission is done, advance. Then start the current one, disable the rest.
  void UpdateLevel(bool _update);
  void SetObjectiveText(std::string _text);
};

}  // namespace cape
