/*
 * Converts between JSON text and the map of saved values without touching a file: the caller
 * supplies the text and gets back values or new text. Reading and updating both parse through one
 * helper, so bad text throws StoreError before any result exists. Reading sorts each entry into
 * values or warnings, while updating overlays the given values on the whole document, which keeps
 * the entries that reading skipped.
 */
#include "platform/storage/WebPrefsFile.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/storage/PrefsStore.h"

namespace cape {

namespace {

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

nlohmann::json ParseObject(const std::string& text, const std::string& path) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw StoreError("preferences store " + path + ": is damaged: not JSON at " + Place(text, e.byte));
  }
  if (!doc.is_object()) throw StoreError("preferences store " + path + ": is damaged: it holds no object of keys");
  return doc;
}

// What a value that is not a 32-bit integer is, for the warning; empty for a 32-bit integer.
std::string Foreign(const nlohmann::json& v) {
  if (v.is_string()) return "text";
  // Whole numbers written as 1.0 land here too, as do integers too large for 64 bits, which the
  // parser turns into floats.
  if (v.is_number_float()) return "a real number";
  if (!v.is_number_integer()) return "a value that is not an integer";
  // Unsigned values are compared unsigned, because 18446744073709551615 read as int64 would become
  // -1 and pass as in range.
  const bool tooHigh = v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                              : v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max();
  const bool tooLow = !v.is_number_unsigned() && v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min();
  if (tooHigh || tooLow) return v.dump() + ", outside the 32-bit integer range";
  return "";
}

}  // namespace

WebPrefsContents ReadWebPrefsFile(const std::string& text, const std::string& path) {
  WebPrefsContents out;
  const nlohmann::json doc = ParseObject(text, path);
  for (auto& [key, value] : doc.items()) {
    const std::string foreign = Foreign(value);
    if (!foreign.empty()) {
      out.warnings.push_back("preferences store " + path + ": key \"" + key + "\" holds " + foreign +
                             "; it reads as 0, and its stored value is kept until the game writes that key");
      continue;
    }
    // Foreign has already bounded the value, so the cast loses nothing.
    out.values[key] = static_cast<std::int32_t>(value.get<std::int64_t>());
  }
  return out;
}

std::string UpdateWebPrefsFile(const std::string& text, const std::map<std::string, std::int32_t>& values,
                               const std::string& path) {
  // The parser rejects empty text, so a first write starts from an empty object instead.
  nlohmann::json doc = text.empty() ? nlohmann::json::object() : ParseObject(text, path);
  for (auto& [k, v] : values) doc[k] = v;
  return doc.dump(1) + "\n";
}

}  // namespace cape
