#pragma once
// Bad input data: one message naming the file, the place in it (a JSON pointer or a line and
// column) and what is wrong. A place or message longer than a screen line or two (a bad value
// of megabytes quoted in it) keeps its start and says how long it was.
#include <stdexcept>
#include <string>

namespace cape {

// `text` when at most `limit` bytes, else its first `limit` bytes (whole UTF-8 characters)
// followed by "... (N bytes)".
inline std::string ShortenedForMessage(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

class DataError : public std::runtime_error {
public:
  static constexpr std::size_t kPlaceLimit = 4096, kMessageLimit = 1000;
  DataError(std::string file, std::string where, const std::string& message)
      : DataError(std::move(file), ShortenedForMessage(where, kPlaceLimit), ShortenedForMessage(message, kMessageLimit), 0) {}
  const std::string& file() const { return file_; }
  const std::string& where() const { return where_; }
  const std::string& message() const { return message_; }

private:
  DataError(std::string file, std::string where, std::string message, int)
      : std::runtime_error(file + ": " + (where.empty() ? std::string("/") : where) + ": " + message),
        file_(std::move(file)), where_(std::move(where)), message_(std::move(message)) {}
  std::string file_, where_, message_;
};

}  // namespace cape
