#pragma once
// The saved values of the running game: the engine's link to its persistent store. Until a
// store is opened (tests, code-built worlds) values live in memory only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/storage/PrefsStore.h"

namespace cape {

class SavedValues : public EngineSystem {
public:
  static SavedValues& Current();

  // Opens (or creates) the store in `directory`; throws StoreError, leaving the file untouched.
  void Open(const std::string& directory);
  bool persistent() const { return static_cast<bool>(store_); }
  const PrefsStore* store() const { return store_.get(); }

  // 0 for a key never written.
  std::int32_t Get(const std::string& key) const;
  // Visible at once to later reads. A failed write is logged as an error; the running game
  // keeps the new value.
  void Set(const std::string& key, std::int32_t value);
  std::map<std::string, std::int32_t> All() const;

private:
  std::unique_ptr<PrefsStore> store_;
  std::map<std::string, std::int32_t> memory_;
};

}  // namespace cape
