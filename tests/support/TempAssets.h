#pragma once
// A throwaway assets folder for tests: write files into it, point an engine at it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdexcept>

namespace cape::test {

class TempAssets {
public:
  TempAssets() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cape-assets-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temp dir");
    dir = tmpl;
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  // Writes `text` to `relative` (folders made as needed); returns the full path.
  std::string Write(const std::string& relative, const std::string& text) const {
    auto p = std::filesystem::path(dir) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  // A project.json whose build list holds the given scene names at indices 0.. (files
  // scenes/<name>.json).
  void WriteProject(std::initializer_list<const char*> scenes, const std::string& extra = "") const {
    std::string list;
    int i = 0;
    for (const char* s : scenes) {
      list += std::string(i ? "," : "") + "{\"index\": " + std::to_string(i) + ", \"name\": \"" + s +
              "\", \"file\": \"scenes/" + s + ".json\"}";
      ++i;
    }
    Write("project.json", "{\"scenes\": [" + list + "], \"tags\": [\"Vehicle\"], \"layers\": {\"8\": \"Impact\"}" + extra + "}");
  }

  std::string dir;
};

}  // namespace cape::test
