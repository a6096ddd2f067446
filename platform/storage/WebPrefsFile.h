#pragma once
// The text of the browser's saved-values file (WebPrefsStore.cpp): one JSON object of keys to
// 32-bit integers. Reading checks all of it; a file that fails is reported and left alone.
#include <cstdint>
#include <map>
#include <string>

namespace cape {

// The values in `text`; throws StoreError naming `path` and the place (line and column, or the
// key) of the first fault.
std::map<std::string, std::int32_t> ReadWebPrefsFile(const std::string& text, const std::string& path);
// The text that ReadWebPrefsFile reads back as `values`.
std::string WriteWebPrefsFile(const std::map<std::string, std::int32_t>& values);

}  // namespace cape
