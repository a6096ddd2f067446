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
  // Visible at once to later reads. A write the store cannot take now (another writer holds
  // the lock, the disk is full) is logged once per key and kept pending: the end of every
  // frame tries again, without waiting, until it is stored.
  void Set(const std::string& key, std::int32_t value);
  // Adds `delta` to the value under `key`, stopping at the ends of the 32-bit range. With a
  // store it is one change of the stored value (what another game added meanwhile stays);
  // one that cannot be stored now stays pending like a Set.
  void Add(const std::string& key, std::int64_t delta);
  std::map<std::string, std::int32_t> All() const;     // as the game reads them
  std::map<std::string, std::int32_t> Stored() const;  // as the store holds them
  std::map<std::string, std::int32_t> pending() const; // written but not stored yet
  // Tries to store every pending value, waiting up to `waitMs` milliseconds for another
  // writer's lock. True when nothing is left pending; otherwise `why` says what failed.
  bool Flush(int waitMs, std::string* why = nullptr);

  void FrameEnd() override;

private:
  // A write to the store: reported once when it cannot be stored yet (it stays pending).
  template <class Write> void Store(const std::string& key, Write write);
  std::unique_ptr<PrefsStore> store_;
  std::map<std::string, std::int32_t> memory_;
};

}  // namespace cape
