// Opening addresses with the desktop's handler: which addresses go out, and that the game never
// waits for the handler.
#include "platform/app/UrlOpener.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TempAssets.h"

namespace cape {
namespace {

namespace fs = std::filesystem;

TEST(UrlOpenerTest, OnlyWebAndMailAddressesGoOut) {
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"https://example.com/store?id=1", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/", true},  // schemes are case-blind
      {"mailto:team@example.com", true},
      {"", false},
      {"--help", false},  // would be an option of the opener
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"steam://run/1", false},
      {"example.com", false},
      {"https://", false},  // no host
      {"https:example.com", false},
      {"mailto:", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--x", false},
  };
  for (const Case& c : cases) {
    const std::string why = UrlOpener::CheckAddress(c.url);
    EXPECT_EQ(why.empty(), c.allowed) << "\"" << c.url << "\": " << why;
  }
}

// A stand-in for xdg-open that records its argument and its process id, then waits until the
// test lets it go (at most about ten seconds) and exits with `status`.
std::string WriteFakeOpener(const test::TempAssets& dir, const std::string& folder, int status) {
  const std::string path = dir.Write(folder + "/fake-open",
                                     "#!/bin/sh\n"
                                     "echo \"$1\" > \"$0.arg\"\n"
                                     "echo $$ > \"$0.pid.tmp\" && mv \"$0.pid.tmp\" \"$0.pid\"\n"
                                     "i=0\n"
                                     "while [ ! -e \"$0.go\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                     "exit " + std::to_string(status) + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Polls until every opener has finished (the fake ones end within about ten seconds).
std::vector<std::string> Finish(UrlOpener& opener) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2000 && opener.running() > 0; ++i) {
    for (auto& l : opener.Poll()) lines.push_back(l);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return lines;
}

TEST(UrlOpenerTest, StartsTheOpenerAndReturnsWithoutWaitingForIt) {
  test::TempAssets dir;
  const std::string fake = WriteFakeOpener(dir, "bin", 0);
  UrlOpener opener("fake-open", dir.dir + "/bin");
  EXPECT_EQ(opener.program(), fake);
  std::string why;
  ASSERT_TRUE(opener.Open("https://example.com/a?b=1&c", &why)) << why;
  // The opener cannot have finished: it waits for the test.
  EXPECT_EQ(opener.running(), 1u);
  EXPECT_TRUE(opener.Poll().empty());
  EXPECT_EQ(opener.running(), 1u);
  std::ofstream(fake + ".go") << "";
  EXPECT_TRUE(Finish(opener).empty());
  EXPECT_EQ(opener.running(), 0u);
  // The address reached the opener as one argument, untouched.
  EXPECT_EQ(ReadFile(fake + ".arg"), "https://example.com/a?b=1&c\n");
}

TEST(UrlOpenerTest, AnOpenerThatFailsOrIsStoppedIsReported) {
  test::TempAssets dir;
  const std::string failing = WriteFakeOpener(dir, "fail", 4);
  UrlOpener opener("fake-open", dir.dir + "/fail");
  std::string why;
  ASSERT_TRUE(opener.Open("https://example.com", &why)) << why;
  std::ofstream(failing + ".go") << "";
  std::vector<std::string> lines = Finish(opener);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "could not open address https://example.com: " + failing + " exited with status 4");

  // Stopped by a signal: not a success either.
  fs::remove(failing + ".go");
  fs::remove(failing + ".pid");
  ASSERT_TRUE(opener.Open("mailto:a@example.com", &why)) << why;
  for (int i = 0; i < 1000 && !fs::exists(failing + ".pid"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int pid = std::stoi(ReadFile(failing + ".pid"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  lines = Finish(opener);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "could not open address mailto:a@example.com: " + failing + " was stopped by signal 15");
}

TEST(UrlOpenerTest, TheOpenerIsFoundOnceInAbsoluteFoldersOnly) {
  test::TempAssets dir;
  const std::string first = WriteFakeOpener(dir, "a", 0);
  WriteFakeOpener(dir, "b", 0);
  // A relative entry (here "a", which would be found from the temp folder) is never searched.
  std::error_code ec;
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.dir);
  UrlOpener relative("fake-open", "a:relative/bin");
  fs::current_path(cwd);
  EXPECT_EQ(relative.program(), "");
  std::string why;
  EXPECT_FALSE(relative.Open("https://example.com", &why));
  EXPECT_EQ(why, "no fake-open found in PATH");

  UrlOpener opener("fake-open", dir.dir + "/missing:" + dir.dir + "/a:" + dir.dir + "/b");
  EXPECT_EQ(opener.program(), first);
  // Found once: the opener that was found is the one used, even once it is gone.
  fs::remove(first);
  EXPECT_FALSE(opener.Open("https://example.com", &why));
  EXPECT_NE(why.find(first), std::string::npos) << why;
  EXPECT_EQ(opener.running(), 0u);

  // A refused address never reaches the opener.
  EXPECT_FALSE(opener.Open("file:///etc/passwd", &why));
  EXPECT_EQ(why, "only http, https and mailto addresses are opened");
}

}  // namespace
}  // namespace cape
