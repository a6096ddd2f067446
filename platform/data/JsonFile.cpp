#include "platform/data/JsonFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace cape {

namespace {

// "line L, column C" of a byte offset.
std::string LineAndColumn(const std::string& text, std::size_t offset) {
  std::size_t line = 1, col = 1;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else ++col;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The offset of the first bracket that opens a level beyond `limit`, or npos. A plain scan
// (strings skipped) so the place can be named before the parser builds anything.
std::size_t FindTooDeep(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

// Builds the document from the parser's events, refusing a key that an object already has.
class DomBuilder {
public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(number_integer_t v) { return Put(v); }
  bool number_unsigned(number_unsigned_t v) { return Put(v); }
  bool number_float(number_float_t v, const string_t&) { return Put(v); }
  bool string(string_t& v) { return Put(std::move(v)); }
  bool binary(binary_t& v) { return Put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(string_t& k) {
    Level& top = levels_.back();
    if (top.value->contains(k)) {
      duplicate_ = k;
      return false;
    }
    top.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    errorAt_ = position;
    error_ = e.what();
    return false;
  }

  Json root;
  std::size_t errorAt_ = 0;
  std::string error_;
  std::string duplicate_;  // the repeated key, when that stopped the parse

  // The JSON pointer of the object holding the repeated key, with the key.
  std::string DuplicatePointer() const {
    std::string p;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const Level& l = levels_[i];
      p += "/";
      const std::string seg =
          i + 1 < levels_.size() ? (l.value->is_array() ? std::to_string(l.value->size() - 1) : l.key) : duplicate_;
      for (char c : seg) {
        if (c == '~') p += "~0";
        else if (c == '/') p += "~1";
        else p += c;
      }
    }
    return p;
  }

private:
  struct Level {
    Json* value;
    std::string key;  // of the member being read (objects)
  };
  // The slot a new value goes into.
  Json* Slot() {
    if (levels_.empty()) return &root;
    Level& top = levels_.back();
    if (top.value->is_array()) {
      top.value->push_back(nullptr);
      return &top.value->back();
    }
    return &(*top.value)[top.key];
  }
  bool Put(Json v) {
    *Slot() = std::move(v);
    return true;
  }
  bool Open(Json v) {
    Json* s = Slot();
    *s = std::move(v);
    levels_.push_back({s, {}});
    return true;
  }
  bool Close() {
    levels_.pop_back();
    return true;
  }
  std::vector<Level> levels_;
};

}  // namespace

Json ParseJsonText(const std::string& text, const std::string& shownName) {
  const std::size_t deep = FindTooDeep(text, kMaxJsonDepth);
  if (deep != std::string::npos)
    throw DataError(shownName, LineAndColumn(text, deep),
                    "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  DomBuilder dom;
  if (Json::sax_parse(text, &dom)) return std::move(dom.root);
  if (!dom.duplicate_.empty())
    throw DataError(shownName, dom.DuplicatePointer(), "key \"" + dom.duplicate_ + "\" appears twice in one object");
  // The parser's own text after its "[json.exception...] " tag and its own position.
  std::string what = dom.error_;
  if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
  else if (auto tag = what.find("] "); tag != std::string::npos) what = what.substr(tag + 2);
  throw DataError(shownName, LineAndColumn(text, dom.errorAt_ > 0 ? dom.errorAt_ - 1 : 0), "malformed JSON: " + what);
}

Json ReadJsonFile(const std::string& path, const std::string& shownName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::is_directory(st)) throw DataError(shownName, "", "is a directory, not a file");
  if (fs::exists(st) && !fs::is_regular_file(st)) throw DataError(shownName, "", "is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(shownName, "", "cannot read the file");
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw DataError(shownName, "", "cannot read the file");
  return ParseJsonText(ss.str(), shownName);
}

}  // namespace cape
