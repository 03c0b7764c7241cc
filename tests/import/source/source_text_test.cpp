#include "import/source/source_text.hpp"

#include <gtest/gtest.h>

#include "import/source/findings.hpp"

namespace memora::import {
namespace {

// A text's UTF-8 is its characters' one after the other, of one to four bytes each; a code that
// is no character (a surrogate, beyond U+10FFFF) is written as U+FFFD.
TEST(ToUtf8, WritesEachCharacterAsItsOwnUtf8) {
  SourceText text;
  std::string expected;
  for (char32_t code : {U'a', U'\t', U'\u00e9', U'\u3042', U'\U0001F600', char32_t{0xD800},
                        char32_t{0x110000}, U'z'}) {
    text.push_back({code, {}});
    expected += to_utf8(code);
  }
  EXPECT_EQ(to_utf8(text), expected);
  EXPECT_EQ(expected, "a\t\u00e9\u3042\U0001F600\uFFFD\uFFFDz");
  EXPECT_EQ(to_utf8(SourceText{}), "");
}

// unpositioned takes most characters straight from the bytes and leaves the rest to the reader:
// either way it must give what the reader gives, without the positions.
class Unpositioned : public ::testing::TestWithParam<const char*> {};

TEST_P(Unpositioned, GivesTheReadersCharactersAtNoPosition) {
  const std::string bytes = GetParam();
  SourceText expected = decode_utf8(bytes);
  for (SourceChar& c : expected) c.at = {};
  EXPECT_EQ(unpositioned(bytes), expected) << bytes;
}

INSTANTIATE_TEST_SUITE_P(Texts, Unpositioned,
                         ::testing::Values("", "plain words", "日本語の文", "a\tb\nc",
                                           "a\r\nb\rc\n", "\xEF\xBB\xBFx", "x\xEF\xBB\xBFy",
                                           "！全角で始まる", "é and e\xCC\x81",
                                           "\xF0\x9F\x98\x80 face", "bell\a", "\x7F",
                                           "ends in a line end\r"));

TEST(Unpositioned, RefusesBytesThatAreNotUtf8AsTheReaderDoes) {
  for (const char* bytes : {"\x8B", "abc\xE3\x81", "日本\xFF語"}) {
    EXPECT_THROW(unpositioned(bytes), FileRefused) << bytes;
  }
}

}  // namespace
}  // namespace memora::import
