/*
 * Times a key-value store on disk in two ways: bulk writes into a new store, and repeated reads of
 * keys already set. Both build their key strings beforehand, so formatting them is not measured.
 * Each store lives in an inner scope within its own scratch directory, which is deleted only once
 * the store has been destroyed.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/storage/PrefsStore.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWritesPerStore = 100000;

fs::path MakeScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::vector<std::string> MakeKeys(int count) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) keys.push_back("stat." + std::to_string(i));
  return keys;
}

// 100,000 writes into a fresh store, cycling over range(0) distinct keys: a few keys updated
// over and over (how the game uses it), or every write a new key.
void BM_SetIntoFreshStore(benchmark::State& state) {
  const std::vector<std::string> keys = MakeKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = MakeScratchDir();
    {
      // The clock is stopped while the store is opened and again before the scope closes, leaving
      // only the Set calls timed.
      cape::PrefsStore store(dir.string());
      state.ResumeTiming();
      for (int i = 0; i < kWritesPerStore; ++i) {
        // With 100 keys each is overwritten 1,000 times; with 100,000 each is written once. The
        // key count must not be zero, as it is the divisor.
        store.Set(keys[static_cast<size_t>(i) % keys.size()], i);
      }
      state.PauseTiming();
    }
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerStore);
}
BENCHMARK(BM_SetIntoFreshStore)->Arg(100)->Arg(kWritesPerStore)->Unit(benchmark::kMillisecond);

void BM_GetCached(benchmark::State& state) {
  const std::vector<std::string> keys = MakeKeys(static_cast<int>(state.range(0)));
  const fs::path dir = MakeScratchDir();
  {
    cape::PrefsStore store(dir.string());
    for (size_t i = 0; i < keys.size(); ++i) store.Set(keys[i], static_cast<int32_t>(i));
    size_t next = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(store.Get(keys[next]));
      // Wrapping by comparison keeps a division out of the timed loop.
      if (++next == keys.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_GetCached)->Arg(100)->Arg(10000);

}  // namespace
