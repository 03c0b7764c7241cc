#include "encoding/utf8.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

TEST(Utf8Decoder, TakesWellFormedCharactersOnly) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::size_t length;  // 0: no character
    char32_t code_point;
  };
  for (const Case& c : {
           Case{"ASCII", "a", 1, U'a'},
           Case{"two bytes", "\xC3\xA9x", 2, U'é'},
           Case{"three bytes", "\xE3\x81\x82", 3, U'あ'},
           Case{"four bytes", "\xF0\x9F\x98\x80", 4, U'😀'},
           Case{"the last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
           Case{"empty", "", 0, 0},
           Case{"a continuation byte alone", "\x80", 0, 0},
           Case{"an overlong two-byte form", "\xC1\xBF", 0, 0},
           Case{"an overlong three-byte form", "\xE0\x9F\xBF", 0, 0},
           Case{"an overlong four-byte form", "\xF0\x8F\xBF\xBF", 0, 0},
           Case{"a surrogate", "\xED\xA0\x80", 0, 0},
           Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
           Case{"a lead byte that starts nothing", "\xF8\x88\x80\x80\x80", 0, 0},
           Case{"cut short", "\xE3\x81", 0, 0},
           Case{"a continuation missing", "\xE3\x41\x82", 0, 0},
       }) {
    std::optional<Utf8Character> character = decode_utf8_character(c.bytes);
    if (c.length == 0) {
      EXPECT_FALSE(character) << c.what;
      continue;
    }
    ASSERT_TRUE(character) << c.what;
    EXPECT_EQ(character->length, c.length) << c.what;
    EXPECT_EQ(character->code_point, c.code_point) << c.what;
  }
}

}  // namespace
}  // namespace memora
