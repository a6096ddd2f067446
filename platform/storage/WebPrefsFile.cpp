#include "platform/storage/WebPrefsFile.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/storage/PrefsStore.h"

namespace cape {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw StoreError("preferences store " + path + ": " + what);
}

// Line and column (from 1) of a byte offset (from 1, as the JSON reader counts).
std::string Place(const std::string& text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::map<std::string, std::int32_t> ReadWebPrefsFile(const std::string& text, const std::string& path) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    Fail(path, "is damaged: not JSON at " + Place(text, e.byte));
  }
  if (!doc.is_object()) Fail(path, "is damaged: it holds no object of keys");
  std::map<std::string, std::int32_t> values;
  for (auto& [key, value] : doc.items()) {
    const std::string where = "the value of \"" + key + "\"";
    if (!value.is_number_integer()) Fail(path, where + " is not a whole number");
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
      Fail(path, where + " (" + value.dump() + ") is not a 32-bit integer");
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
      Fail(path, where + " (" + value.dump() + ") is not a 32-bit integer");
    values[key] = static_cast<std::int32_t>(v);
  }
  return values;
}

std::string WriteWebPrefsFile(const std::map<std::string, std::int32_t>& values) {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : values) doc[k] = v;
  return doc.dump(1) + "\n";
}

}  // namespace cape
