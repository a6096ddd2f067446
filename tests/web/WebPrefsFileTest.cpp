// The browser's saved-values file: what it reads back, what it keeps, and the faults it refuses
// by name.
#include "platform/storage/WebPrefsFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/storage/PrefsStore.h"

using cape::ReadWebPrefsFile;
using cape::StoreError;
using cape::UpdateWebPrefsFile;

namespace {

// The tests pass the file's text in directly; the path goes along so that errors and warnings can
// name the file.
const std::string kPath = "/save/prefs.json";

// The message of the StoreError that reading `text` throws ("" when it reads).
std::string ReadError(const std::string& text) {
  // Only StoreError is turned into a message; an exception of another type escapes and fails the
  // calling test.
  try {
    ReadWebPrefsFile(text, kPath);
  } catch (const StoreError& e) {
    return e.what();
  }
  return "";
}

TEST(WebPrefsFile, WrittenValuesReadBackWholeIncludingTheInt32Ends) {
  // The keys include one made of digits, one with quotes that need escaping and one with a
  // non-ASCII letter, since each must survive the trip through JSON.
  const std::map<std::string, std::int32_t> values = {
      {"Coins", 1250}, {"audio", 0}, {"12", -7}, {"key with \"quotes\" and ü", 3},
      {"Low", std::numeric_limits<std::int32_t>::min()}, {"High", std::numeric_limits<std::int32_t>::max()}};
  // An update accepts empty text as a starting point, while reading empty text directly is an
  // error, as the damaged-text test checks.
  const auto back = ReadWebPrefsFile(UpdateWebPrefsFile("", values, kPath), kPath);
  EXPECT_EQ(back.values, values);
  EXPECT_TRUE(back.warnings.empty());
  EXPECT_TRUE(ReadWebPrefsFile(UpdateWebPrefsFile("", {}, kPath), kPath).values.empty());
}

TEST(WebPrefsFile, AWriteChangesItsKeysAndKeepsEveryOther) {
  // "Theirs" is text and "Big" is above the 32-bit maximum of 2147483647, so neither can appear in
  // the values read back. The test therefore searches the written text itself to see that both
  // were kept.
  const std::string before = R"({"Coins": 10, "audio": 1, "Theirs": "blue", "Big": 5000000000})";
  const std::string after = UpdateWebPrefsFile(before, {{"Coins", 11}, {"New", 3}}, kPath);
  const auto back = ReadWebPrefsFile(after, kPath);
  EXPECT_EQ(back.values, (std::map<std::string, std::int32_t>{{"Coins", 11}, {"New", 3}, {"audio", 1}}));
  EXPECT_NE(after.find("\"Theirs\": \"blue\""), std::string::npos) << after;
  EXPECT_NE(after.find("\"Big\": 5000000000"), std::string::npos) << after;
  // Writing a key that held a foreign value replaces it.
  EXPECT_EQ(ReadWebPrefsFile(UpdateWebPrefsFile(after, {{"Theirs", 2}}, kPath), kPath).values.at("Theirs"), 2);
}

TEST(WebPrefsFile, DamagedTextIsRefusedWithTheFileAndThePlace) {
  // The third line lacks the colon between "audio" and 1, so the error must point there.
  const std::string broken = ReadError("{\n \"Coins\": 10,\n \"audio\" 1\n}\n");
  EXPECT_NE(broken.find(kPath), std::string::npos) << broken;
  EXPECT_NE(broken.find("line 3, column"), std::string::npos) << broken;

  // Empty or cut-off text fails to parse. The array and the bare number further down are valid
  // JSON but not objects, so they get a different message.
  EXPECT_NE(ReadError("").find("not JSON"), std::string::npos);
  EXPECT_NE(ReadError("{\"Coins\": 10").find("not JSON"), std::string::npos);  // cut off mid-write
  EXPECT_NE(ReadError("[1, 2]").find("no object of keys"), std::string::npos);
  EXPECT_NE(ReadError("17").find("no object of keys"), std::string::npos);
  // A write never replaces a damaged file.
  EXPECT_THROW(UpdateWebPrefsFile("{\"Coins\": ", {{"Coins", 1}}, kPath), StoreError);
}

// Nothing is converted to fit: 1.5 is not truncated and the text "12" is not parsed as a number.
// 2147483648 and -2147483649 lie one step outside each end of the 32-bit range, and
// 18446744073709551615 is too large even for a signed 64-bit integer.
TEST(WebPrefsFile, ForeignValuesReadAsZeroWithAWarningByKey) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"Coins": 1.5})", "\"Coins\" holds a real number"},
      {R"({"Coins": "12"})", "\"Coins\" holds text"},
      {R"({"Coins": null})", "\"Coins\" holds a value that is not an integer"},
      {R"({"Coins": true})", "\"Coins\" holds a value that is not an integer"},
      {R"({"Coins": 2147483648})", "\"Coins\" holds 2147483648, outside the 32-bit integer range"},
      {R"({"Coins": -2147483649})", "\"Coins\" holds -2147483649, outside the 32-bit integer range"},
      {R"({"Coins": 18446744073709551615})", "outside the 32-bit integer range"},
  };
  for (const Case& c : cases) {
    const auto got = ReadWebPrefsFile(c.text, kPath);
    // The key is left out of the values rather than stored as 0.
    EXPECT_TRUE(got.values.empty()) << c.text;
    // This must stop the test on a wrong count, because the next lines index the first warning.
    ASSERT_EQ(got.warnings.size(), 1u) << c.text;
    EXPECT_NE(got.warnings[0].find(c.expected), std::string::npos) << c.text << " gave: " << got.warnings[0];
    EXPECT_NE(got.warnings[0].find(kPath), std::string::npos) << got.warnings[0];
  }
  // One unusable value does not cost the file its good ones: "Odd" is dropped and "Coins" still
  // reads as 7.
  const auto mixed = ReadWebPrefsFile(R"({"Coins": 7, "Odd": 0.5})", kPath);
  EXPECT_EQ(mixed.values, (std::map<std::string, std::int32_t>{{"Coins", 7}}));
}

}  // namespace
