/*
 * Builds the JSON dump by walking the live objects and letting each component's registered fields
 * write themselves, with layer numbers turned into names through the project settings.
 */
#include "platform/data/Dump.h"

#include "platform/data/AssetDatabase.h"
#include "platform/data/Reflection.h"

namespace cape {

Json DumpObject(GameObject& o, const ProjectSettings& project) {
  Json comps = Json::array();
  for (auto& c : o.components()) {
    Json fields = Json::object();
    for (auto& f : c->type().fields) fields[f.key] = f.write(*c);
    comps.push_back({{"type", c->type().name}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
  }
  const Vec3 p = o.transform().position();
  const Vec3 e = o.transform().eulerAngles();
  return {{"path", o.path()},
          {"active", o.activeInHierarchy()},
          {"activeSelf", o.activeSelf()},
          {"tag", o.tag},
          {"layer", project.LayerToName(o.layer)},
          {"position", WriteFloats(&p.x, 3)},
          {"euler", WriteFloats(&e.x, 3)},
          {"components", std::move(comps)}};
}

Json DumpObjects(Engine& engine) {
  Json out = Json::array();
  // Without an AssetDatabase system the built-in project serves, so an object on layer 8 is
  // written with layer "8". The conditional yields a temporary, which this reference keeps alive
  // until the function returns.
  const ProjectSettings& project = engine.GetSystem<AssetDatabase>() ? AssetDatabase::Current().project() : ProjectSettings();
  engine.ForEachLiveObject([&](GameObject& o) { out.push_back(DumpObject(o, project)); });
  return out;
}

}  // namespace cape
