/*
 * Reads project.json into a ProjectSettings that already holds the built-in tags and layers, so
 * the file adds tags and can rename layers. Load goes through the top-level keys one by one,
 * checks scenes, tags and layers itself, and copies the other three sections as raw JSON. An
 * unknown key stops the load. PathInsideFolder keeps scene files within the assets folder, and the
 * lookups by name or number work on the filled lists alone.
 */
#include "platform/data/ProjectSettings.h"

#include <filesystem>

namespace cape {

namespace {
const char* const kBuiltInTags[] = {"Untagged", "MainCamera", "Player", "Respawn", "Finish", "EditorOnly", "GameController"};
}

std::string PathInsideFolder(const std::string& dir, const std::string& relative) {
  namespace fs = std::filesystem;
  const fs::path rel(relative);
  if (relative.empty() || rel.has_root_path()) return "";
  const fs::path norm = rel.lexically_normal();
  if (norm.empty() || norm == ".") return "";
  // Decided on the resolved path: a symbolic link may lead out, and "..x/" is an ordinary name.
  std::error_code ec;
  // Both paths are made canonical so that they can be compared part by part. weakly_canonical also
  // accepts a path whose last parts do not exist, so a missing file is not refused here.
  const fs::path base = fs::weakly_canonical(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  if (ec) return "";
  const fs::path full = fs::weakly_canonical(base / norm, ec);
  if (ec) return "";
  auto b = base.begin();
  auto f = full.begin();
  // Compares whole path elements, not characters, so /data/assets2 does not pass as lying inside
  // /data/assets. An empty element, as a trailing slash leaves, ends the base early.
  for (; b != base.end() && !b->empty(); ++b, ++f)
    if (f == full.end() || *f != *b) return "";
  if (f == full.end()) return "";  // the folder itself
  return (fs::path(dir) / norm).string();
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
  // Unnamed layers are stored as empty strings, so an empty name would otherwise match layer 3 of
  // a default project.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (layers[i] == name) return i;
  return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
  if (layer < 0 || layer >= 32) return "";
  // An unnamed layer still gets a readable label: layer 3 becomes "3".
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
        const std::string inside = PathInsideFolder(assetsDir, b.file);
        if (inside.empty()) ctx.Fail("scene file \"" + b.file + "\" must lie inside the assets folder");
        // Index and name must each be unique: after {0, "A"}, both {0, "B"} and {1, "A"} fail.
        for (auto& other : p.scenes)
          if (other.index == b.index || other.name == b.name)
            ctx.Fail("scene index " + std::to_string(b.index) + " or name \"" + b.name + "\" appears twice");
        b.file = fs::path(inside).lexically_normal().string();
        p.scenes.push_back(b);
      }
    } else if (key == "tags") {
      if (!v.is_array()) ctx.Fail("expected a list of tag names");
      for (std::size_t i = 0; i < v.size(); ++i) {
        ReadContext::Scope si(ctx, i);
        std::string t;
        FieldCodec<std::string>::Read(v[i], t, ctx);
        // A repeated tag, or a built-in one such as "Player", is skipped quietly, whereas a
        // repeated scene is an error.
        if (!p.HasTag(t)) p.tags.push_back(t);
      }
    } else if (key == "layers") {
      if (!v.is_object()) ctx.Fail("expected an object of layer index to name");
      for (auto f = v.begin(); f != v.end(); ++f) {
        ReadContext::Scope sf(ctx, f.key());
        // Written plainly: "09", "+9" or " 9" would otherwise rename layer 9 under another key.
        const std::string& k = f.key();
        // At most two digits reach stoi, so it can neither throw nor overflow: "8" gives 8, "08"
        // gives -1, and "32" parses but fails the range check. That check has to end the load,
        // because index goes straight into the 32-slot array.
        const bool plain = !k.empty() && k.size() <= 2 && k.find_first_not_of("0123456789") == std::string::npos &&
                           (k.size() == 1 || k[0] != '0');
        const int index = plain ? std::stoi(k) : -1;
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
  // Checked after the loop so that it catches a missing "scenes" key as well as an empty list.
  if (p.scenes.empty()) ctx.Fail("the build list of scenes is empty");
  return p;
}

}  // namespace cape
