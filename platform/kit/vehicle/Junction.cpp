#include "platform/kit/vehicle/Junction.h"

#include "platform/core/Random.h"

namespace cape {

CAPE_REGISTER(Junction) {
  b.field("numberOfExits", &Junction::numberOfExits);
  b.field("exit1", &Junction::exit1);
  b.field("exit2", &Junction::exit2);
  b.field("exit3", &Junction::exit3);
  b.field("exit4", &Junction::exit4);
}

Transform* Junction::Exit(int k) const {
  if (k < 1 || k > numberOfExits) return nullptr;
  const Ref<Transform>* exits[4] = {&exit1, &exit2, &exit3, &exit4};
  return exits[k - 1]->get();
}

Transform* Junction::ChooseExit(const Transform* cameFrom) const {
  const int n = numberOfExits < 1 ? 0 : (numberOfExits > 4 ? 4 : numberOfExits);
  int usable = 0;
  for (int k = 1; k <= n; ++k) usable += Exit(k) && Exit(k) != cameFrom;
  if (usable == 0) {
    for (int k = 1; k <= n; ++k)
      if (Exit(k)) return Exit(k);  // a dead end: back the way it came
    return nullptr;
  }
  int pick = Random::Current().RangeInclusive(1, usable);
  for (int k = 1; k <= n; ++k)
    if (Exit(k) && Exit(k) != cameFrom && --pick == 0) return Exit(k);
  return nullptr;
}

}  // namespace cape
