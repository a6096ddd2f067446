#pragma once
// The animation phase of the frame loop: every enabled Animator on an active object advances
// once per frame, in the order in which the animators were enabled. The system also keeps the
// engine's cache of animator controllers, keyed by the resolved file path.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace cape {

class Animator;
class AnimatorController;

class AnimationSystem : public EngineSystem {
public:
  // dt is the scaled frame time; animators in unscaled mode use the real frame time instead.
  void Animate(float dt) override;

  // Called by Animator::OnEnable / OnDisable.
  void Add(Animator& animator);
  void Remove(Animator& animator);
  std::size_t animatorCount() const;

  std::shared_ptr<const AnimatorController> FindCachedController(const std::string& path) const;
  void CacheController(const std::string& path, std::shared_ptr<const AnimatorController> controller);
  void ClearControllerCache() { controllers_.clear(); }

private:
  std::vector<Ref<Animator>> animators_;  // empty slots are compacted after each pass
  std::size_t live_ = 0;
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

}  // namespace cape
