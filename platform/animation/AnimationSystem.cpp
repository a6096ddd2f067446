#include "platform/animation/AnimationSystem.h"

#include <typeindex>

#include "platform/animation/Animator.h"

namespace cape {

namespace {
// After the asset database (-100), so that scene data can refer to controllers at load time.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(100, typeid(AnimationSystem), [] { return std::make_unique<AnimationSystem>(); });
  return true;
}();
}  // namespace

void AnimationSystem::Add(Animator& a) {
  if (a.system_ == this) return;
  if (a.system_) a.system_->Remove(a);
  a.system_ = this;
  a.slot_ = animators_.size();
  animators_.emplace_back(&a);
  ++live_;
}

void AnimationSystem::Remove(Animator& a) {
  if (a.system_ != this) return;
  if (a.slot_ < animators_.size() && animators_[a.slot_].get() == &a) {
    animators_[a.slot_].reset();
    --live_;
  }
  a.system_ = nullptr;
}

std::size_t AnimationSystem::animatorCount() const { return live_; }

void AnimationSystem::Animate(float dt) {
  const float unscaled = Engine::Current().time().unscaledDeltaTime;
  // Animators enabled during the pass (by an event or an IK callback) start next frame.
  const std::size_t n = animators_.size();
  bool gaps = false;
  for (std::size_t k = 0; k < n; ++k) {
    Animator* a = animators_[k].get();
    if (!a) {
      gaps = true;
      continue;
    }
    if (!a->isActiveAndEnabled()) continue;
    a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt);
  }
  // Close the gaps left by removed animators, keeping the enable order.
  if (!gaps && live_ == animators_.size()) return;
  std::size_t out = 0;
  for (std::size_t k = 0; k < animators_.size(); ++k) {
    Animator* a = animators_[k].get();
    if (!a) continue;
    a->slot_ = out;
    animators_[out++] = animators_[k];
  }
  animators_.resize(out);
  live_ = out;
}

std::shared_ptr<const AnimatorController> AnimationSystem::FindCachedController(const std::string& path) const {
  auto it = controllers_.find(path);
  return it == controllers_.end() ? nullptr : it->second;
}

void AnimationSystem::CacheController(const std::string& path, std::shared_ptr<const AnimatorController> controller) {
  controllers_[path] = std::move(controller);
}

}  // namespace cape
