#pragma once
// The name of the hero the character screen displays, in a text label: the name at the
// screen's `currentIndex`, kept up to date as the player pages.
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace cape {

class CharacterSelectionBehaviour;

class CharacterNameLabel : public Component {
  CAPE_COMPONENT(CharacterNameLabel)
public:
  Ref<CharacterSelectionBehaviour> selection;
  Ref<Text> label;
  std::vector<std::string> names;  // per character index; an index without a name shows ""

  void LateUpdate() override;
};

}  // namespace cape
