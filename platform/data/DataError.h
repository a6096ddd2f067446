#pragma once
// Bad input data: one message naming the file, the place in it (a JSON pointer or a line and
// column) and what is wrong.
#include <stdexcept>
#include <string>

namespace cape {

class DataError : public std::runtime_error {
public:
  DataError(std::string file, std::string where, const std::string& message)
      : std::runtime_error(file + ": " + (where.empty() ? std::string("/") : where) + ": " + message),
        file_(std::move(file)), where_(std::move(where)), message_(message) {}
  const std::string& file() const { return file_; }
  const std::string& where() const { return where_; }
  const std::string& message() const { return message_; }

private:
  std::string file_, where_, message_;
};

}  // namespace cape
