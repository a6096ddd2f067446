// Runs one whole-game scenario: the runner with the scenario's arguments and input, then the
// checks on its dump.
//
//   {"args": ["--scene", "Gameplay", "--frames", "100"], "input": {"events": [...]},
//    "runs": 1, "allowStderr": ["warning: click at frame"], "checks": [
//      {"pointer": "/prefs/audio", "equals": 1},
//      {"object": "/GameManager", "component": "GameManager", "field": "forceStopAudio", "equals": false},
//      {"object": "/Canvas/Text", "active": false},
//      {"log": "contains", "text": "Wasted"},
//      {"pointer": "/time", "near": 5.0, "tolerance": 1e-3},
//      {"object": "/Canvas/Label", "component": "Text", "field": "color", "index": 3, "above": 0.9},
//      {"object": "/Player", "key": "position", "along": [0.5, 0, 0.866], "near": 9.69, "tolerance": 0.05},
//      {"atFrame": 30, "object": "/Player", "component": "GrappleSystem", "field": "isGrappling", "equals": true}],
//    "cases": [{"name": "slow", "args": [...], "input": {...}, "checks": [...]}]}
//
// Every run must exit with "expectExit" (default 0). A run meant to succeed must write a dump
// that parses and has run the frames asked for, and print nothing on stderr but lines that
// contain an "allowStderr" text, a "stderr" check's text or the text of a "log" "contains" check.
//
// "runs" > 1 repeats the run on the same save directory: the first run gets the input, the later
// ones none, so the last dump shows what the first run stored (durability across runs). Checks
// apply to the last dump.
//
// A check with "atFrame": F looks at the state after F frames: a run of its own with "--frames F"
// and the input events before frame F. A scenario first shows that something happened (the pull,
// the pause), then that it ended.
//
// "cases" is a table of variants: each row is one scenario whose "args", "input", "runs",
// "expectExit" and "allowStderr" replace the shared ones when given, and whose "checks" are added
// to the shared checks.
//
// A scenario with input must need it: run without its input, at least one of its checks fails.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// A member of a JSON object, or nullptr when `j` is no object or lacks it.
const Json* Member(const Json& j, const std::string& key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

const Json* FindObject(const Json& dump, const std::string& path) {
  const Json* objects = Member(dump, "objects");
  if (!objects || !objects->is_array()) return nullptr;
  for (auto& o : *objects)
    if (const Json* p = Member(o, "path"); p && *p == path) return &o;
  return nullptr;
}

// Picks the value a check looks at; false with `why` when it is not there.
bool Select(const Json& dump, const Json& c, Json& value, std::string& why) {
  if (c.contains("pointer")) {
    Json::json_pointer ptr(c["pointer"].get<std::string>());
    if (!dump.contains(ptr)) {
      why = "nothing at " + c["pointer"].get<std::string>();
      return false;
    }
    value = dump[ptr];
    return true;
  }
  if (!c.contains("object")) {
    why = "check names nothing to look at";
    return false;
  }
  const Json* o = FindObject(dump, c["object"]);
  if (!o) {
    why = "no object " + c["object"].get<std::string>();
    return false;
  }
  std::string key = c.contains("active") ? "active" : c.value("key", "");
  if (!key.empty()) {
    const Json* v = Member(*o, key);
    if (!v) {
      why = "object has no \"" + key + "\"";
      return false;
    }
    value = *v;
    return true;
  }
  if (!c.contains("component")) {
    why = "check names nothing to look at";
    return false;
  }
  const Json* comp = nullptr;
  if (const Json* comps = Member(*o, "components"); comps && comps->is_array())
    for (auto& k : *comps)
      if (const Json* type = Member(k, "type"); type && *type == c["component"]) comp = &k;
  if (!comp) {
    why = "no component " + c["component"].get<std::string>();
    return false;
  }
  const std::string field = c.value("field", "");
  const Json* fields = Member(*comp, "fields");
  const Json* v = field.empty() ? Member(*comp, "enabled") : fields ? Member(*fields, field) : nullptr;
  if (!v) {
    why = field.empty() ? "component has no \"enabled\"" : "no field " + field;
    return false;
  }
  value = *v;
  return true;
}

bool CheckOnDump(const Json& dump, const Json& c, const std::string& stderrText, std::string& why) {
  if (c.contains("log")) {
    const std::string text = c["text"];
    bool found = false;
    if (const Json* log = Member(dump, "log"); log && log->is_array())
      for (auto& l : *log)
        if (l.is_string() && l.get<std::string>().find(text) != std::string::npos) found = true;
    if (found != (c["log"] == "contains")) {
      why = "log " + std::string(found ? "contains" : "lacks") + " \"" + text + "\"";
      return false;
    }
    return true;
  }
  if (c.contains("stderr")) {
    if (stderrText.find(c["stderr"].get<std::string>()) == std::string::npos) {
      why = "stderr lacks \"" + c["stderr"].get<std::string>() + "\": " + stderrText;
      return false;
    }
    return true;
  }
  Json value;
  if (!Select(dump, c, value, why)) return c.contains("absent");
  if (c.contains("active")) {
    why = "active is " + value.dump();
    return value == c["active"];
  }
  // "along" [x, y, z] takes a vector value's length along that direction (a walk along the
  // camera's forward, none across it).
  if (c.contains("along")) {
    const Json& d = c["along"];
    if (!value.is_array() || value.size() != 3 || !d.is_array() || d.size() != 3) {
      why = "\"along\" needs two 3-vectors, got " + value.dump() + " and " + d.dump();
      return false;
    }
    double dot = 0, len = 0;
    for (int i = 0; i < 3; ++i) {
      dot += value[i].get<double>() * d[i].get<double>();
      len += d[i].get<double>() * d[i].get<double>();
    }
    value = Json(dot / std::sqrt(len));
  }
  // "index" picks one element of a list value (a colour's alpha is index 3).
  if (c.contains("index")) {
    const std::size_t i = c["index"].get<std::size_t>();
    if (!value.is_array() || i >= value.size()) {
      why = "no element " + std::to_string(i) + " in " + value.dump();
      return false;
    }
    value = Json(value[i]);
  }
  why = "value is " + value.dump();
  if (c.contains("equals")) return value == c["equals"];
  if (c.contains("near")) {
    if (!value.is_number()) return false;
    double tol = c.value("tolerance", 1e-4);
    return std::fabs(value.get<double>() - c["near"].get<double>()) <= tol;
  }
  if (c.contains("below")) return value.is_number() && value.get<double>() < c["below"].get<double>();
  if (c.contains("above")) return value.is_number() && value.get<double>() > c["above"].get<double>();
  if (c.contains("absent")) return false;
  why = "check has no comparison";
  return false;
}

// A check that cannot even be read (a wrong type in the dump or in the check) fails with the
// library's words instead of ending the checker.
bool Check(const Json& dump, const Json& c, const std::string& stderrText, std::string& why) {
  try {
    return CheckOnDump(dump, c, stderrText, why);
  } catch (const Json::exception& e) {
    why = std::string("cannot read: ") + e.what();
    return false;
  }
}

// The value of the last "--frames" of a run's arguments, or -1.
int FramesAsked(const std::vector<std::string>& args) {
  int frames = -1;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--frames") frames = std::atoi(args[i + 1].c_str());
  return frames;
}

struct Case {
  std::string name;  // the scenario's name, with the row's after a colon
  std::vector<std::string> args;
  Json input;  // null when the scenario has none
  int runs = 1;
  int expectExit = 0;
  std::vector<std::string> allowStderr;
  Json checks = Json::array();
};

// What one run (or a series of runs on one save directory) left behind.
struct Outcome {
  std::vector<std::string> problems;  // bad exit, bad dump, unexpected stderr
  Json dump;
  std::string stderrText;
};

class Runner {
public:
  Runner(std::string runner, fs::path sourceDir) : runner_(std::move(runner)), sourceDir_(std::move(sourceDir)) {}

  // Runs `runs` times on one save directory under `dir`; only the first run gets `input`.
  Outcome Run(const Case& c, const std::vector<std::string>& args, const Json& input, int runs, const fs::path& dir) const {
    Outcome out;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int frames = FramesAsked(args);
    for (int i = 0; i < runs; ++i) {
      const fs::path dumpPath = dir / "dump.json", errPath = dir / ("stderr" + std::to_string(i + 1) + ".txt");
      fs::remove(dumpPath);
      std::string cmd = Quote(runner_) + " --headless --save-dir " + Quote((dir / "save").string()) + " --dump " +
                        Quote(dumpPath.string());
      if (i == 0 && !input.is_null()) {
        std::ofstream(dir / "input.json") << input.dump(1);
        cmd += " --input " + Quote((dir / "input.json").string());
      }
      for (const std::string& a : args) cmd += " " + Quote(a);
      cmd += " 2>" + Quote(errPath.string());
      int status = std::system(cmd.c_str());
      status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      const std::string run = runs > 1 ? "run " + std::to_string(i + 1) + ": " : "";
      const std::string err = ReadAll(errPath);
      out.stderrText = err;
      if (status != c.expectExit) {
        out.problems.push_back(run + "runner exited " + std::to_string(status) + ", expected " +
                               std::to_string(c.expectExit) + (err.empty() ? "" : "\n" + err));
        return out;
      }
      for (const std::string& line : UnexpectedStderr(c, err)) out.problems.push_back(run + "unexpected stderr: " + line);
      if (c.expectExit != 0) continue;
      const std::string text = ReadAll(dumpPath);
      if (text.empty()) {
        out.problems.push_back(run + "no dump written");
        return out;
      }
      try {
        out.dump = Json::parse(text);
      } catch (const Json::exception& e) {
        out.problems.push_back(run + "the dump does not parse: " + e.what());
        return out;
      }
      const Json* done = Member(out.dump, "frames");
      if (!done || !done->is_number_integer() || !Member(out.dump, "objects")) {
        out.problems.push_back(run + "the dump lacks \"frames\" or \"objects\"");
        return out;
      }
      if (frames >= 0 && done->get<int>() != frames)
        out.problems.push_back(run + "ran " + done->dump() + " frames, asked for " + std::to_string(frames));
    }
    return out;
  }

  // The arguments with "@/path" made a path of the source tree.
  std::vector<std::string> Resolve(const Json& args) const {
    std::vector<std::string> out;
    for (auto& a : args) {
      std::string s = a.get<std::string>();
      if (s.rfind("@/", 0) == 0) s = (sourceDir_ / s.substr(2)).string();
      out.push_back(s);
    }
    return out;
  }

private:
  // Lines of stderr that nothing in the scenario expects. A run that is to fail says why there;
  // the runner also prints its log lines there, so a log line a check looks for is expected.
  static std::vector<std::string> UnexpectedStderr(const Case& c, const std::string& err) {
    if (c.expectExit != 0) return {};
    std::vector<std::string> allowed = c.allowStderr;
    for (auto& k : c.checks) {
      if (k.contains("stderr")) allowed.push_back(k["stderr"].get<std::string>());
      if (k.value("log", "") == "contains") allowed.push_back(k["text"].get<std::string>());
    }
    std::vector<std::string> bad;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      bool ok = false;
      for (const std::string& a : allowed) ok = ok || line.find(a) != std::string::npos;
      if (!ok) bad.push_back(line);
    }
    return bad;
  }

  std::string runner_;
  fs::path sourceDir_;
};

std::vector<std::string> Strings(const Json& j) {
  std::vector<std::string> out;
  for (auto& s : j) out.push_back(s.get<std::string>());
  return out;
}

Case MakeCase(const Runner& runner, const Json& shared, const Json& row, const std::string& name) {
  auto pick = [&](const char* key) -> const Json* {
    if (row.contains(key)) return &row[key];
    if (shared.contains(key)) return &shared[key];
    return nullptr;
  };
  Case c;
  c.name = row.contains("name") ? name + ":" + row["name"].get<std::string>() : name;
  if (const Json* a = pick("args")) c.args = runner.Resolve(*a);
  if (const Json* i = pick("input")) c.input = *i;
  if (const Json* r = pick("runs")) c.runs = r->get<int>();
  if (const Json* e = pick("expectExit")) c.expectExit = e->get<int>();
  if (const Json* s = pick("allowStderr")) c.allowStderr = Strings(*s);
  for (auto& k : shared.value("checks", Json::array())) c.checks.push_back(k);
  if (&row != &shared)
    for (auto& k : row.value("checks", Json::array())) c.checks.push_back(k);
  return c;
}

// Input events that apply before frame `frames`.
Json InputBefore(const Json& input, int frames) {
  if (input.is_null()) return input;
  Json out = input;
  out["events"] = Json::array();
  for (auto& e : input.value("events", Json::array()))
    if (e.value("frame", 0) < frames) out["events"].push_back(e);
  return out;
}

std::vector<std::string> WithFrames(std::vector<std::string> args, int frames) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--frames") args[i + 1] = std::to_string(frames);
  if (FramesAsked(args) < 0) {
    args.push_back("--frames");
    args.push_back(std::to_string(frames));
  }
  return args;
}

// Runs one case; prints what failed (unless `quiet`) and returns the number of failures.
int RunCase(const Runner& runner, const Case& c, const fs::path& out, bool quiet = false) {
  int failed = 0;
  auto fail = [&](const std::string& what) {
    if (!quiet) std::cerr << c.name << ": " << what << "\n";
    ++failed;
  };
  // The checks of one frame (-1: the end of the run) on a dump.
  auto runChecks = [&](const Outcome& o, int frame) {
    for (auto& k : c.checks) {
      if (k.value("atFrame", -1) != frame) continue;
      std::string why;
      if (!Check(o.dump, k, o.stderrText, why)) fail("check failed: " + k.dump() + " (" + why + ")");
    }
  };

  Outcome last = runner.Run(c, c.args, c.input, c.runs, out / "run");
  for (auto& p : last.problems) fail(p);
  if (!last.problems.empty()) return failed;
  runChecks(last, -1);

  // One early run per frame that checks look at.
  std::set<int> frames;
  for (auto& k : c.checks)
    if (k.contains("atFrame")) frames.insert(k["atFrame"].get<int>());
  for (int f : frames) {
    Outcome early = runner.Run(c, WithFrames(c.args, f), InputBefore(c.input, f), 1, out / ("frame" + std::to_string(f)));
    for (auto& p : early.problems) fail("at frame " + std::to_string(f) + ": " + p);
    if (early.problems.empty()) runChecks(early, f);
  }

  // The input must matter: without it some check fails, at the end or at a given frame.
  if (!c.input.is_null() && c.expectExit == 0 && failed == 0) {
    Case bare = c;
    bare.input = Json();
    if (RunCase(runner, bare, out / "without-input", true) == 0)
      fail("passes without its input: the checks do not show what the input did");
  }
  return failed;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: scenario_check RUNNER SCENARIO.json OUTDIR\n";
    return 2;
  }
  const fs::path scenarioPath = argv[2];
  const std::string name = scenarioPath.stem().string();
  Json scenario;
  try {
    scenario = Json::parse(ReadAll(scenarioPath));
  } catch (const Json::exception& e) {
    std::cerr << scenarioPath.string() << ": " << e.what() << "\n";
    return 2;
  }
  const fs::path out = fs::path(argv[3]) / name;
  fs::remove_all(out);
  const Runner runner(argv[1], scenarioPath.parent_path().parent_path().parent_path());

  std::vector<Case> cases;
  try {
    if (scenario.contains("cases"))
      for (auto& row : scenario["cases"]) cases.push_back(MakeCase(runner, scenario, row, name));
    else cases.push_back(MakeCase(runner, scenario, scenario, name));
  } catch (const Json::exception& e) {
    std::cerr << scenarioPath.string() << ": " << e.what() << "\n";
    return 2;
  }

  int failed = 0, checks = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    failed += RunCase(runner, cases[i], cases.size() > 1 ? out / std::to_string(i) : out);
    checks += static_cast<int>(cases[i].checks.size());
  }
  if (failed) return 1;
  std::cout << name << ": " << cases.size() << " case(s), " << checks << " checks passed\n";
  return 0;
}
