#pragma once
// The `capecity` runner: its command line, and a run of the game from it.
#include <optional>
#include <string>
#include <vector>

namespace cape {

struct RunnerOptions {
  bool headless = false;
  std::string scene;        // name or index; empty: build index 0
  int frames = -1;          // -1: the default of the mode
  float dt = 0.05f;         // seconds per headless frame
  std::uint64_t seed = 0;
  bool seedGiven = false;   // --seed was on the command line (else a recording's seed applies)
  std::string assets;       // empty: next to the binary
  std::string saveDir;      // empty: the user's data directory
  std::string input;
  std::string dump;
  std::string screenshot;
  std::string record;       // --record: where the run's recording goes
  bool offline = false;     // the internet reads as not reachable
  bool help = false;
  bool components = false;  // print the scene-data reference and stop
};

// Parses the command line; throws std::invalid_argument with one clear message.
RunnerOptions ParseRunnerArgs(const std::vector<std::string>& args);
std::string RunnerUsage();

// The exit status of a run that completed but could not store every saved value at quit.
constexpr int kExitNotStored = 3;

// Runs the game; returns the exit status (0 on a completed run). Errors go to stderr.
int RunGame(const RunnerOptions& options, const std::string& argv0);
int RunnerMain(int argc, char** argv);

}  // namespace cape
