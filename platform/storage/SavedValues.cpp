#include "platform/storage/SavedValues.h"

#include <typeindex>

#include "platform/math/Saturating.h"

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

namespace {
// How long a write waits for another writer's lock while the store is healthy, in
// milliseconds: enough for another copy of the game to finish a commit, short enough not to
// stall a frame. A write that still fails stays pending and the frames retry it.
constexpr int kWriteWaitMs = 100;
}  // namespace

void SavedValues::Open(const std::string& directory) {
  store_ = std::make_unique<PrefsStore>(directory);
  memory_.clear();
  for (const std::string& w : store_->warnings()) Log::Warning(w);
}

std::int32_t SavedValues::Get(const std::string& key) const {
  if (store_) return store_->Get(key);
  auto it = memory_.find(key);
  return it == memory_.end() ? 0 : it->second;
}

template <class Write> void SavedValues::Store(const std::string& key, Write write) {
  const bool alreadyPending = store_->IsPending(key);
  // While writes are failing a new one does not wait for the lock: the frames retry them all.
  store_->SetBusyTimeout(store_->HasPending() ? 0 : kWriteWaitMs);
  try {
    write();
  } catch (const StoreError& e) {
    if (!alreadyPending)
      Log::Error("cannot store \"" + key + "\" now (" + e.what() + "); the game keeps the value and stores it as soon as it can");
  }
}

void SavedValues::Set(const std::string& key, std::int32_t value) {
  if (!store_) {
    memory_[key] = value;
    return;
  }
  Store(key, [&] { store_->Set(key, value); });
}

void SavedValues::Add(const std::string& key, std::int64_t delta) {
  if (!store_) {
    memory_[key] = SaturatingAdd(Get(key), delta);
    return;
  }
  Store(key, [&] { store_->Add(key, delta); });
}

std::map<std::string, std::int32_t> SavedValues::All() const { return store_ ? store_->All() : memory_; }

std::map<std::string, std::int32_t> SavedValues::Stored() const { return store_ ? store_->Stored() : memory_; }

std::map<std::string, std::int32_t> SavedValues::pending() const {
  return store_ ? store_->pending() : std::map<std::string, std::int32_t>();
}

bool SavedValues::Flush(int waitMs, std::string* why) {
  if (!store_ || !store_->HasPending()) return true;
  store_->SetBusyTimeout(waitMs);
  try {
    store_->Flush();
    return true;
  } catch (const StoreError& e) {
    if (why) *why = e.what();
    return false;
  }
}

void SavedValues::FrameEnd() {
  if (!store_ || !store_->HasPending()) return;
  std::string keys;
  for (const auto& [key, value] : store_->pending()) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
  if (Flush(0)) Log::Info("saved values stored: " + keys);
}

}  // namespace cape
