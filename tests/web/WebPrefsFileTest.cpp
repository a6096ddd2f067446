// The browser's saved-values file: what it reads back, and the faults it refuses by name.
#include "platform/storage/WebPrefsFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/storage/PrefsStore.h"

using cape::ReadWebPrefsFile;
using cape::StoreError;
using cape::WriteWebPrefsFile;

namespace {

const std::string kPath = "/save/prefs.json";

// The message of the StoreError that reading `text` throws ("" when it reads).
std::string ReadError(const std::string& text) {
  try {
    ReadWebPrefsFile(text, kPath);
  } catch (const StoreError& e) {
    return e.what();
  }
  return "";
}

TEST(WebPrefsFile, WrittenValuesReadBackWholeIncludingTheInt32Ends) {
  const std::map<std::string, std::int32_t> values = {
      {"Coins", 1250}, {"audio", 0}, {"12", -7}, {"key with \"quotes\" and ü", 3},
      {"Low", std::numeric_limits<std::int32_t>::min()}, {"High", std::numeric_limits<std::int32_t>::max()}};
  EXPECT_EQ(ReadWebPrefsFile(WriteWebPrefsFile(values), kPath), values);
  EXPECT_TRUE(ReadWebPrefsFile(WriteWebPrefsFile({}), kPath).empty());
}

TEST(WebPrefsFile, DamagedTextIsRefusedWithTheFileAndThePlace) {
  const std::string broken = ReadError("{\n \"Coins\": 10,\n \"audio\" 1\n}\n");
  EXPECT_NE(broken.find(kPath), std::string::npos) << broken;
  EXPECT_NE(broken.find("line 3, column"), std::string::npos) << broken;

  EXPECT_NE(ReadError("").find("not JSON"), std::string::npos);
  EXPECT_NE(ReadError("{\"Coins\": 10").find("not JSON"), std::string::npos);  // cut off mid-write
  EXPECT_NE(ReadError("[1, 2]").find("no object of keys"), std::string::npos);
  EXPECT_NE(ReadError("17").find("no object of keys"), std::string::npos);
}

TEST(WebPrefsFile, ValuesThatAreNotInt32AreRefusedByKey) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"Coins": 1.5})", "\"Coins\" is not a whole number"},
      {R"({"Coins": "12"})", "\"Coins\" is not a whole number"},
      {R"({"Coins": null})", "\"Coins\" is not a whole number"},
      {R"({"Coins": true})", "\"Coins\" is not a whole number"},
      {R"({"Coins": 2147483648})", "\"Coins\" (2147483648) is not a 32-bit integer"},
      {R"({"Coins": -2147483649})", "\"Coins\" (-2147483649) is not a 32-bit integer"},
      {R"({"Coins": 18446744073709551615})", "is not a 32-bit integer"},
  };
  for (const Case& c : cases) {
    const std::string error = ReadError(c.text);
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    EXPECT_NE(error.find(kPath), std::string::npos) << error;
  }
}

}  // namespace
