#pragma once
// The log: every line is kept (tests and the runner's dump read them) and, when echo is on,
// also written to standard error.
#include <string>
#include <vector>

namespace cape {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
  // Lines as kept: the message for info, "warning: ..." and "error: ..." for the others.
  const std::vector<std::string>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  void SetEcho(bool echo) { echo_ = echo; }
  void Write(LogLevel level, const std::string& message);

  // The current engine's log (a process-wide fallback when no engine exists).
  static Log& Current();
  static void Info(const std::string& m) { Current().Write(LogLevel::Info, m); }
  static void Warning(const std::string& m) { Current().Write(LogLevel::Warning, m); }
  static void Error(const std::string& m) { Current().Write(LogLevel::Error, m); }

private:
  std::vector<std::string> lines_;
  bool echo_ = false;
};

}  // namespace cape
