// Runs one whole-game scenario: the runner with the scenario's arguments and input, then the
// checks on its dump.
//
//   {"args": ["--frames", "100"], "input": {"events": [...]},
//    "runs": 1, "checks": [
//      {"pointer": "/prefs/audio", "equals": 1},
//      {"object": "/GameManager", "component": "GameManager", "field": "forceStopAudio", "equals": false},
//      {"object": "/Canvas/Text", "active": false},
//      {"log": "contains", "text": "Wasted"},
//      {"pointer": "/time", "near": 5.0, "tolerance": 1e-3},
//      {"object": "/Canvas/Label", "component": "Text", "field": "color", "index": 3, "above": 0.9}]}
//
// "runs" > 1 repeats the run on the same save directory (durability across runs); checks apply
// to the last dump. "expectExit" with "stderr" checks a run that must fail.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const Json* FindObject(const Json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

bool Check(const Json& dump, const Json& c, const std::string& stderrText, std::string& why) {
  const Json* value = nullptr;
  Json holder;
  if (c.contains("pointer")) {
    Json::json_pointer ptr(c["pointer"].get<std::string>());
    if (!dump.contains(ptr)) {
      why = "nothing at " + c["pointer"].get<std::string>();
      return c.contains("absent");
    }
    holder = dump[ptr];
    value = &holder;
  } else if (c.contains("object")) {
    const Json* o = FindObject(dump, c["object"]);
    if (!o) {
      why = "no object " + c["object"].get<std::string>();
      return c.contains("absent");
    }
    if (c.contains("active")) {
      holder = (*o)["active"];
      if (holder != c["active"]) {
        why = "active is " + holder.dump();
        return false;
      }
      return true;
    }
    if (c.contains("component")) {
      const Json* comp = nullptr;
      for (auto& k : (*o)["components"])
        if (k["type"] == c["component"]) comp = &k;
      if (!comp) {
        why = "no component " + c["component"].get<std::string>();
        return false;
      }
      if (c.contains("field")) {
        if (!(*comp)["fields"].contains(c["field"].get<std::string>())) {
          why = "no field " + c["field"].get<std::string>();
          return false;
        }
        holder = (*comp)["fields"][c["field"].get<std::string>()];
      } else holder = (*comp)["enabled"];
    } else if (c.contains("key")) {
      holder = (*o)[c["key"].get<std::string>()];
    }
    value = &holder;
  } else if (c.contains("log")) {
    const std::string text = c["text"];
    bool found = false;
    for (auto& l : dump["log"])
      if (l.get<std::string>().find(text) != std::string::npos) found = true;
    if (found != (c["log"] == "contains")) {
      why = "log " + std::string(found ? "contains" : "lacks") + " \"" + text + "\"";
      return false;
    }
    return true;
  } else if (c.contains("stderr")) {
    if (stderrText.find(c["stderr"].get<std::string>()) == std::string::npos) {
      why = "stderr lacks \"" + c["stderr"].get<std::string>() + "\": " + stderrText;
      return false;
    }
    return true;
  }
  if (!value) {
    why = "check names nothing to look at";
    return false;
  }
  // "index" picks one element of a list value (a colour's alpha is index 3).
  if (c.contains("index")) {
    const std::size_t i = c["index"].get<std::size_t>();
    if (!value->is_array() || i >= value->size()) {
      why = "no element " + std::to_string(i) + " in " + value->dump();
      return false;
    }
    holder = Json((*value)[i]);
    value = &holder;
  }
  why = "value is " + value->dump();
  if (c.contains("equals")) return *value == c["equals"];
  if (c.contains("near")) {
    if (!value->is_number()) return false;
    double tol = c.value("tolerance", 1e-4);
    return std::fabs(value->get<double>() - c["near"].get<double>()) <= tol;
  }
  if (c.contains("below")) return value->is_number() && value->get<double>() < c["below"].get<double>();
  if (c.contains("above")) return value->is_number() && value->get<double>() > c["above"].get<double>();
  if (c.contains("absent")) return false;
  why = "check has no comparison";
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: scenario_check RUNNER SCENARIO.json OUTDIR\n";
    return 2;
  }
  const std::string runner = argv[1];
  const fs::path scenarioPath = argv[2];
  const std::string name = scenarioPath.stem().string();
  Json scenario = Json::parse(ReadAll(scenarioPath));
  const fs::path out = fs::path(argv[3]) / name;
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path sourceDir = scenarioPath.parent_path().parent_path().parent_path();

  std::string cmd = Quote(runner) + " --headless --save-dir " + Quote((out / "save").string()) + " --dump " +
                    Quote((out / "dump.json").string());
  if (scenario.contains("input")) {
    std::ofstream(out / "input.json") << scenario["input"].dump(1);
    cmd += " --input " + Quote((out / "input.json").string());
  }
  for (auto& a : scenario.value("args", Json::array())) {
    std::string s = a.get<std::string>();
    // "@/path" names a file of the source tree.
    if (s.rfind("@/", 0) == 0) s = (sourceDir / s.substr(2)).string();
    cmd += " " + Quote(s);
  }
  cmd += " 2>" + Quote((out / "stderr.txt").string());
  const int runs = scenario.value("runs", 1);
  int status = 0;
  for (int i = 0; i < runs; ++i) {
    status = std::system(cmd.c_str());
    status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  const int expectExit = scenario.value("expectExit", 0);
  const std::string err = ReadAll(out / "stderr.txt");
  if ((expectExit == 0) != (status == 0) || (expectExit != 0 && status != expectExit)) {
    std::cerr << name << ": runner exited " << status << ", expected " << expectExit << "\n" << err;
    return 1;
  }
  Json dump;
  if (status == 0) dump = Json::parse(ReadAll(out / "dump.json"));
  int failed = 0;
  for (auto& c : scenario.value("checks", Json::array())) {
    std::string why;
    if (!Check(dump, c, err, why)) {
      std::cerr << name << ": check failed: " << c.dump() << " (" << why << ")\n";
      ++failed;
    }
  }
  if (failed) return 1;
  std::cout << name << ": " << scenario.value("checks", Json::array()).size() << " checks passed\n";
  return 0;
}
