#include "platform/kit/vehicle/Junction.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/kit/vehicle/WayPoint.h"

namespace cape {

CAPE_REGISTER(Junction) {
  b.field("numberOfExits", &Junction::numberOfExits);
  b.field("exit1", &Junction::exit1);
  b.field("exit2", &Junction::exit2);
  b.field("exit3", &Junction::exit3);
  b.field("exit4", &Junction::exit4);
  b.state("holder", &Junction::holder_);
}

Transform* Junction::Exit(int k) const {
  if (k < 1 || k > numberOfExits) return nullptr;
  const Ref<Transform>* exits[4] = {&exit1, &exit2, &exit3, &exit4};
  return exits[k - 1]->get();
}

namespace {
// The way a lane runs at `node` on the ground plane: towards its next node, else from its
// previous one, else from `from` to the node.
Vec3 LaneHeading(const Transform& node, Vec3 from) {
  Vec3 d(0.0f);
  if (const WayPoint* w = node.gameObject().GetComponent<WayPoint>()) {
    if (const Transform* n = w->nextNode.get()) d = n->position() - node.position();
    else if (const Transform* p = w->previousNode.get()) d = node.position() - p->position();
  }
  if (Magnitude(Vec3(d.x, 0, d.z)) < 1e-3f) d = node.position() - from;
  d.y = 0;
  return Magnitude(d) < 1e-3f ? Vec3(0.0f) : Normalized(d);
}
}  // namespace

Transform* Junction::ChooseExit(const Transform* cameFrom, Vec3 heading) const {
  const int n = numberOfExits < 1 ? 0 : (numberOfExits > 4 ? 4 : numberOfExits);
  // An exit turns back when its lane runs against the arriving one (more than 135 degrees off).
  const Vec3 here = transform().position();
  heading.y = 0;
  Vec3 arriving = Magnitude(heading) > 1e-3f ? Normalized(heading) : Vec3(0.0f);
  if (cameFrom) {
    arriving = LaneHeading(*cameFrom, cameFrom->position());
    if (Magnitude(arriving) < 0.5f) {
      Vec3 d = here - cameFrom->position();
      d.y = 0;
      if (Magnitude(d) > 1e-3f) arriving = Normalized(d);
    }
  }
  auto turnsBack = [&](const Transform* exit) {
    if (exit == cameFrom) return true;
    if (Magnitude(arriving) < 0.5f) return false;
    const Vec3 leaving = LaneHeading(*exit, here);
    return Magnitude(leaving) > 0.5f && Dot(arriving, leaving) < -0.7071f;
  };
  int usable = 0;
  for (int k = 1; k <= n; ++k) usable += Exit(k) && !turnsBack(Exit(k));
  if (usable == 0) {
    for (int k = 1; k <= n; ++k)
      if (Exit(k)) return Exit(k);  // a dead end: back the way it came
    return nullptr;
  }
  int pick = Random::Current().RangeInclusive(1, usable);
  for (int k = 1; k <= n; ++k)
    if (Exit(k) && !turnsBack(Exit(k)) && --pick == 0) return Exit(k);
  return nullptr;
}

bool Junction::TryEnter(GameObject& car) {
  if (GameObject* h = holder_.get(); h && h != &car && h->activeInHierarchy()) return false;
  holder_ = &car;
  return true;
}

void Junction::Leave(GameObject& car) {
  if (holder_.get() == &car) holder_ = nullptr;
}

}  // namespace cape
