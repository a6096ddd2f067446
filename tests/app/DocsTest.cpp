// The project's own documentation stays current: the scene-data reference is exactly what the
// runner prints from the component registry, and the README points only into the repository.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace cape {
namespace {

// A file that cannot be opened gives an empty string, not an error, so the tests below treat empty
// text as a missing file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The command runs through the shell with its error output dropped, so only what the runner prints
// to standard output is compared. If the pipe cannot be opened, the result is empty.
std::string RunnerOutput(const std::string& args) {
  std::string out;
  FILE* p = popen((std::string(CAPE_RUNNER_PATH) + " " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  // Only the n bytes just read are appended, because the last block is usually shorter than the
  // buffer; a read of 0 ends the loop.
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  pclose(p);
  return out;
}

TEST(Docs, TheSceneDataReferenceIsWhatTheRegistrySays) {
  const std::string printed = RunnerOutput("--components");
  // Stops here if the runner printed nothing useful, so that a failed run is not reported as an
  // outdated page.
  ASSERT_NE(printed.find("## PlayerCamera"), std::string::npos) << "the runner printed no reference";
  const std::string kept = ReadFile(std::string(CAPE_SOURCE_DIR) + "/docs/scene-data-reference.md");
  EXPECT_TRUE(printed == kept) << "docs/scene-data-reference.md is out of date: run\n"
                                  "  build/capecity --components > docs/scene-data-reference.md";
}

TEST(Docs, TheReadmeLinksOnlyIntoTheRepository) {
  const std::string readme = ReadFile(std::string(CAPE_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  // Captures what stands between "](" and the next ")": "[Rules](docs/a.md#b)" gives
  // "docs/a.md#b".
  const std::regex link(R"(\]\(([^)]+)\))");
  int docs = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), link); it != std::sregex_iterator(); ++it) {
    const std::string target = (*it)[1];
    // With start position 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_NE(target.rfind("../", 0), 0u) << target << " points outside the repository";
    EXPECT_EQ(target.find("://"), std::string::npos) << target;
    if (target.rfind("docs/", 0) == 0) {
      ++docs;
      // Cuts off the anchor: "docs/a.md#b" becomes "docs/a.md". Without a "#", find returns npos
      // and the whole target is kept.
      const std::string file = target.substr(0, target.find('#'));
      EXPECT_FALSE(ReadFile(std::string(CAPE_SOURCE_DIR) + "/" + file).empty()) << file << " is missing";
    }
  }
  // Without this count the test would also pass if the pattern matched no link at all.
  EXPECT_GE(docs, 3) << "the README points at the architecture, conventions and reference pages";
}

}  // namespace
}  // namespace cape
