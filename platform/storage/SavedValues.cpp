#include "platform/storage/SavedValues.h"

#include <typeindex>

namespace cape {

namespace {
[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(-90, typeid(SavedValues), [] { return std::make_unique<SavedValues>(); });
  return true;
}();
}  // namespace

SavedValues& SavedValues::Current() {
  auto* s = Engine::Current().GetSystem<SavedValues>();
  if (!s) throw std::logic_error("the engine has no saved values");
  return *s;
}

void SavedValues::Open(const std::string& directory) {
  store_ = std::make_unique<PrefsStore>(directory);
  memory_.clear();
}

std::int32_t SavedValues::Get(const std::string& key) const {
  if (store_) return store_->Get(key);
  auto it = memory_.find(key);
  return it == memory_.end() ? 0 : it->second;
}

void SavedValues::Set(const std::string& key, std::int32_t value) {
  if (!store_) {
    memory_[key] = value;
    return;
  }
  try {
    store_->Set(key, value);
  } catch (const StoreError& e) {
    Log::Error(std::string("saving \"") + key + "\" failed: " + e.what());
  }
}

std::map<std::string, std::int32_t> SavedValues::All() const { return store_ ? store_->All() : memory_; }

}  // namespace cape
