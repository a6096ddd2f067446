#pragma once
// Opens addresses with the desktop's default handler (xdg-open). Only web and mail addresses go
// out, each as one argument of the opener, never through a shell. The opener is looked up once,
// when this is made; the game never waits for it: Open starts it and returns, and Poll, called
// once a frame, collects the openers that have ended without ever blocking.
#include <cstddef>
#include <string>
#include <vector>

namespace cape {

class UrlOpener {
public:
  // Looks `program` up in the absolute folders of `searchPath` (PATH's form: folders joined by
  // ':'; relative entries, which would name the game's working folder, are skipped).
  explicit UrlOpener(const std::string& program = "xdg-open", const std::string& searchPath = DefaultSearchPath());
  // Openers still running are left to end on their own.
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // "" for an address that may be opened: http:// or https:// with a host, or mailto: with a
  // recipient, without spaces or control characters. Otherwise why it is refused.
  static std::string CheckAddress(const std::string& url);

  // Starts the opener on `url`. False, with the reason in `why`, when the address is refused,
  // no opener was found or it cannot be started.
  bool Open(const std::string& url, std::string* why);
  // Starts the opener on a regular file of the game's (a document shipped in its assets).
  bool OpenFile(const std::string& path, std::string* why);
  // Reaps the openers that have ended; one line for each that did not succeed.
  std::vector<std::string> Poll();

  const std::string& program() const { return program_; }  // the opener found, "" for none
  std::size_t running() const { return running_.size(); }

private:
  static std::string DefaultSearchPath();
  bool Spawn(const std::string& argument, std::string* why);
  struct Running {
    int pid;
    std::string url;
  };
  std::string name_;
  std::string program_;
  std::vector<Running> running_;
};

}  // namespace cape
