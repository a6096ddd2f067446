#include "platform/data/ProjectSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace cape {

namespace {
const char* const kBuiltInTags[] = {"Untagged", "MainCamera", "Player", "Respawn", "Finish", "EditorOnly", "GameController"};
}

Json ReadJsonFile(const std::string& path, const std::string& shownName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(shownName, "", "cannot read the file");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // Turn the byte offset into a line and column.
    std::size_t line = 1, col = 1;
    const std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else ++col;
    }
    std::string what = e.what();
    auto pos = what.find("syntax error");
    if (pos != std::string::npos) what = what.substr(pos);
    throw DataError(shownName, "line " + std::to_string(line) + ", column " + std::to_string(col),
                    "malformed JSON: " + what);
  }
}

ProjectSettings::ProjectSettings() {
  layers[0] = "Default";
  layers[1] = "TransparentFX";
  layers[2] = "Ignore Raycast";
  layers[4] = "Water";
  layers[5] = "UI";
  for (const char* t : kBuiltInTags) tags.emplace_back(t);
}

int ProjectSettings::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (layers[i] == name) return i;
  return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
  if (layer < 0 || layer >= 32) return "";
  return layers[layer].empty() ? std::to_string(layer) : layers[layer];
}

bool ProjectSettings::HasTag(std::string_view tag) const {
  for (auto& t : tags)
    if (t == tag) return true;
  return false;
}

ProjectSettings ProjectSettings::Load(const std::string& assetsDir) {
  namespace fs = std::filesystem;
  ProjectSettings p;
  const std::string path = (fs::path(assetsDir) / "project.json").string();
  p.file = path;
  Json j = ReadJsonFile(path, path);
  ReadContext ctx;
  ctx.file = path;
  if (!j.is_object()) ctx.Fail("expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope s(ctx, it.key());
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == "scenes") {
      if (!v.is_array()) ctx.Fail("expected a list of scenes");
      for (std::size_t i = 0; i < v.size(); ++i) {
        ReadContext::Scope si(ctx, i);
        const Json& e = v[i];
        if (!e.is_object()) ctx.Fail("expected {\"index\", \"name\", \"file\"}");
        BuildScene b;
        for (auto f = e.begin(); f != e.end(); ++f) {
          ReadContext::Scope sf(ctx, f.key());
          if (f.key() == "index") FieldCodec<int>::Read(f.value(), b.index, ctx);
          else if (f.key() == "name") FieldCodec<std::string>::Read(f.value(), b.name, ctx);
          else if (f.key() == "file") FieldCodec<std::string>::Read(f.value(), b.file, ctx);
          else ctx.Fail("unknown key \"" + f.key() + "\"");
        }
        if (b.name.empty() || b.file.empty()) ctx.Fail("a scene needs a name and a file");
        fs::path rel(b.file);
        if (rel.is_absolute() || rel.lexically_normal().string().rfind("..", 0) == 0)
          ctx.Fail("scene file \"" + b.file + "\" must lie inside the assets folder");
        for (auto& other : p.scenes)
          if (other.index == b.index || other.name == b.name)
            ctx.Fail("scene index " + std::to_string(b.index) + " or name \"" + b.name + "\" appears twice");
        b.file = (fs::path(assetsDir) / rel).lexically_normal().string();
        p.scenes.push_back(b);
      }
    } else if (key == "tags") {
      if (!v.is_array()) ctx.Fail("expected a list of tag names");
      for (std::size_t i = 0; i < v.size(); ++i) {
        ReadContext::Scope si(ctx, i);
        std::string t;
        FieldCodec<std::string>::Read(v[i], t, ctx);
        if (!p.HasTag(t)) p.tags.push_back(t);
      }
    } else if (key == "layers") {
      if (!v.is_object()) ctx.Fail("expected an object of layer index to name");
      for (auto f = v.begin(); f != v.end(); ++f) {
        ReadContext::Scope sf(ctx, f.key());
        int index = -1;
        try {
          std::size_t used = 0;
          index = std::stoi(f.key(), &used);
          if (used != f.key().size()) index = -1;
        } catch (...) {
        }
        if (index < 0 || index > 31) ctx.Fail("a layer index is a number from 0 to 31");
        FieldCodec<std::string>::Read(f.value(), p.layers[index], ctx);
      }
    } else if (key == "layerCollisions") {
      p.layerCollisions = v;
    } else if (key == "inputAxes") {
      p.inputAxes = v;
    } else if (key == "bindings") {
      p.bindings = v;
    } else {
      ctx.Fail("unknown key \"" + key + "\" (expected scenes, tags, layers, layerCollisions, inputAxes, bindings)");
    }
  }
  if (p.scenes.empty()) ctx.Fail("the build list of scenes is empty");
  return p;
}

}  // namespace cape
