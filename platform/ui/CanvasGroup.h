#pragma once
// Settings for a whole UI subtree: its alpha multiplies into every graphic below (groups
// nested under each other multiply), and it can make the subtree ignore the pointer or stop
// its controls from reacting.
//
// blocksRaycasts false: the graphics below are transparent to the pointer (what lies beneath
//   receives the events).
// interactable false: the graphics below still catch the pointer, but nothing below receives
//   pointer events and buttons and sliders read as not interactable.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class CanvasGroup : public Component {
  CAPE_COMPONENT(CanvasGroup)
public:
  UnitFraction alpha{1};
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;  // groups above this one have no effect below it

  // The groups above and on `o` folded together (only enabled groups count).
  struct Effect {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Effect Of(const GameObject& o);
  // The effect of the groups on `o` alone, folded into `above`.
  static Effect Apply(const GameObject& o, const Effect& above);
};

}  // namespace cape
