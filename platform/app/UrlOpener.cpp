/*
 * Hands web addresses, mail addresses and files to a helper program without waiting for it. The
 * constructor looks the program up once; Open and OpenFile check their argument and pass it to
 * Spawn, which starts a child and notes it in running_. Poll collects the children that have ended
 * and returns their failures as messages, so it has to be called from time to time.
 */
#include "platform/app/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace cape {

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

}  // namespace

// An unset PATH becomes an empty string, with which the constructor finds no program.
std::string UrlOpener::DefaultSearchPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

// The first absolute directory with an executable regular file of that name wins; empty and
// relative entries are skipped. If none fits, program_ stays empty and Spawn reports it.
UrlOpener::UrlOpener(const std::string& program, const std::string& searchPath) : name_(program) {
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    const std::filesystem::path dir = searchPath.substr(start, end - start);
    start = end + 1;
    if (!dir.is_absolute()) continue;
    const std::filesystem::path candidate = dir / program;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) {
      program_ = candidate.string();
      return;
    }
  }
}

// Poll does not block, so a helper still running does not delay the exit.
UrlOpener::~UrlOpener() { Poll(); }

std::string UrlOpener::CheckAddress(const std::string& url) {
  // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return "an address has no spaces or control characters";
  if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) {
    const std::size_t host = url.find("//") + 2;
    if (host >= url.size() || url[host] == '/' || url[host] == '?' || url[host] == '#') return "a web address needs a host";
    return "";
  }
  if (StartsWithNoCase(url, "mailto:")) return url.size() > 7 ? "" : "a mail address needs a recipient";
  return "only http, https and mailto addresses are opened";
}

bool UrlOpener::Open(const std::string& url, std::string* why) {
  if (std::string refused = CheckAddress(url); !refused.empty()) {
    if (why) *why = refused;
    return false;
  }
  return Spawn(url, why);
}

bool UrlOpener::OpenFile(const std::string& path, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::path(path).is_absolute() || !std::filesystem::is_regular_file(path, ec)) {
    if (why) *why = "only files of the game are opened";
    return false;
  }
  return Spawn(path, why);
}

bool UrlOpener::Spawn(const std::string& url, std::string* why) {
  if (program_.empty()) {
    if (why) *why = "no " + name_ + " found in PATH";
    return false;
  }
  // The opener reads nothing: its input is the null device, not the game's terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The arguments reach the program directly, with no shell to interpret characters such as & in
  // an address.
  std::vector<char*> argv = {program_.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so strerror gets `rc` and not errno.
  if (rc != 0) {
    if (why) *why = "cannot start " + program_ + ": " + std::strerror(rc);
    return false;
  }
  running_.push_back({pid, url});
  return true;
}

std::vector<std::string> UrlOpener::Poll() {
  std::vector<std::string> failures;
  for (auto it = running_.begin(); it != running_.end();) {
    int status = 0;
    pid_t r;
    do r = waitpid(it->pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) {  // still running
      ++it;
      continue;
    }
    std::string failure;
    if (r < 0) failure = "cannot tell how " + program_ + " ended: " + std::strerror(errno);
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) failure = program_ + " exited with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) failure = program_ + " was stopped by signal " + std::to_string(WTERMSIG(status));
    if (!failure.empty()) failures.push_back("could not open address " + it->url + ": " + failure);
    // Removed whatever the outcome, since a collected pid may be reused by the system.
    it = running_.erase(it);
  }
  return failures;
}

}  // namespace cape
