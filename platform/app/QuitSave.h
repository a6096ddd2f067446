#pragma once
// The end of a run: the last try to store the saved values that are still pending (another
// writer held the lock, the disk was full), and, when some still cannot be stored, one message
// saying so: an error line in the log and a notice drawn over the picture, once per run.
#include <chrono>
#include <optional>
#include <string>

namespace cape {

class Engine;

class QuitSave {
public:
  explicit QuitSave(Engine& engine);
  ~QuitSave();
  QuitSave(const QuitSave&) = delete;
  QuitSave& operator=(const QuitSave&) = delete;

  // Tries to store what is pending, the first time waiting up to kLockWaitMs for another
  // writer's lock. True when nothing is left unstored; otherwise says so (the first time only).
  bool Store();
  // Asked by a window about to close: true while it should stay open to show the notice (up
  // to kHoldSeconds, trying again each frame); false once everything is stored or time is up.
  bool HoldWindow();
  bool noticeShown() const { return said_; }
  const std::string& notice() const { return text_; }  // the notice's second line

  static constexpr int kLockWaitMs = 1000;
  static constexpr double kHoldSeconds = 4;

private:
  void Show(const std::string& text);
  void Hide();

  Engine& engine_;
  bool said_ = false;
  int painter_ = -1;  // the overlay painter drawing the notice
  std::string text_;
  std::optional<std::chrono::steady_clock::time_point> holdStart_;
};

}  // namespace cape
