#pragma once
// A component's registered fields as the runner's dump shows them, private state included: for
// tests that check state a class keeps to itself.
#include <string>

#include "platform/data/Dump.h"
#include "platform/data/ProjectSettings.h"

namespace cape::test {

// The dumped value of `key` on the first component of `type` on `o`; null when there is none.
inline Json DumpedField(GameObject& o, const std::string& type, const std::string& key) {
  const Json dump = DumpObject(o, ProjectSettings());
  for (const Json& c : dump["components"])
    if (c["type"] == type) return c["fields"].value(key, Json());
  return Json();
}

}  // namespace cape::test
