#pragma once
// The text of the browser's saved-values file (WebPrefsStore.cpp): one JSON object of keys to
// 32-bit integers. A file that is not such an object is reported and left alone; a key whose
// value is not a 32-bit integer (another program's, an older format's) reads as 0 with a
// warning, and its value stays in the file until the game writes that key.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cape {

struct WebPrefsContents {
  std::map<std::string, std::int32_t> values;
  std::vector<std::string> warnings;  // one line per foreign value
};

// The values in `text`; throws StoreError naming `path` and the place (line and column) when
// the text is not a JSON object.
WebPrefsContents ReadWebPrefsFile(const std::string& text, const std::string& path);
// The file `text` (empty: no file yet) with `values` written over their keys; every other key
// keeps its value as it was. Throws StoreError as ReadWebPrefsFile does.
std::string UpdateWebPrefsFile(const std::string& text, const std::map<std::string, std::int32_t>& values,
                               const std::string& path);

}  // namespace cape
