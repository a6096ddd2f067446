#pragma once
// Where lanes meet: up to four exits, each the first way-point node of a lane leaving the
// junction (or another junction). Traffic slows down on the way in and picks an exit at random,
// never straight back the way it came when there is a choice.
//
// A junction is also the right of way over its crossing: one AI car at a time holds it, from its
// stop line until it has left the crossing along its exit lane; the others wait at their stop
// lines. Crossing paths then never meet, and two cars can never each wait for the other.
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"

namespace cape {

class Junction : public Component {
  CAPE_COMPONENT(Junction)
public:
  int numberOfExits = 1;  // 1 to 4
  Ref<Transform> exit1, exit2, exit3, exit4;

  // Exit k (1-based), empty beyond numberOfExits.
  Transform* Exit(int k) const;
  // A random exit other than a turn back onto the street the car arrives on, when there is a
  // choice (empty when there is no exit at all). The way it arrives is the lane of `cameFrom`
  // (the node it arrived from), else `heading` (its own forward) when that node is not known.
  Transform* ChooseExit(const Transform* cameFrom, Vec3 heading = Vec3(0.0f)) const;

  // Takes the right of way for `car` when nobody else holds it (true also when it already has it).
  bool TryEnter(GameObject& car);
  // Gives the right of way back (only its holder can).
  void Leave(GameObject& car);
  GameObject* holder() const { return holder_.get(); }

private:
  Ref<GameObject> holder_;
};

}  // namespace cape
