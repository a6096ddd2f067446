#pragma once
// The state of the world as JSON: every object of the loaded scenes (inactive ones included)
// with its path, activity, tag, layer, transform and every registered field of its components.
#include "platform/core/Engine.h"
#include "platform/data/Codecs.h"

namespace cape {

Json DumpObject(GameObject& o, const class ProjectSettings& project);
// The "objects" list of the runner's dump.
Json DumpObjects(Engine& engine);

}  // namespace cape
