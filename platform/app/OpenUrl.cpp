#include "platform/app/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace cape {

bool OpenWithDefaultHandler(const std::string& url) {
  // "--" is not understood by xdg-open, so an address that looks like an option is refused.
  if (url.empty() || url[0] == '-') return false;
  std::string opener = "xdg-open";
  std::vector<char*> argv = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // xdg-open hands the address over and returns quickly; reap it so no zombie stays.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace cape
