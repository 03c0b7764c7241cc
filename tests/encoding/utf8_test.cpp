/*
 * Checks how UTF-8 is told from other bytes at three levels: one character decoded from a view,
 * one line fed in pieces, and a whole file judged line by line. Tables pair inputs with the
 * expected answers, and their text names the case that fails. The quick three-byte check is held
 * against the decoder itself, so a change to either that parts them shows up here. A Utf8Line is
 * begun, given its pieces and only then asked; Utf8File takes each finished line with its number.
 */
#include "encoding/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace memora {
namespace {

TEST(Utf8Decoder, TakesWellFormedCharactersOnly) {
  struct Case {
    const char* what;
    std::string_view bytes;
    std::size_t length;  // 0: no character
    char32_t code_point;
  };
  // Several refused rows sit just past a limit: C1 BF would give 0x7F, which fits one byte, E0 9F
  // BF 0x7FF, which fits two, and F4 90 80 80 0x110000, one above the last code point. The x after
  // C3 A9 checks that length counts the character's bytes, not the view's.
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

// The check without decoding takes exactly the three-byte characters of those leads: every
// sequence of three bytes from 0xE0 on, and each cut short.
TEST(Utf8Decoder, PlainThreeByteCharactersAreWhatTheDecoderTakes) {
  for (unsigned lead = 0xE0; lead <= 0xFF; ++lead) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      for (unsigned third = 0; third <= 0xFF; ++third) {
        const unsigned char bytes[] = {static_cast<unsigned char>(lead),
                                       static_cast<unsigned char>(second),
                                       static_cast<unsigned char>(third)};
        const std::optional<Utf8Character> decoded =
            decode_utf8_character(std::string_view(reinterpret_cast<const char*>(bytes), 3));
        // E0 and ED are left out because their second byte has a narrower range: at least 0xA0
        // after E0, or the form is overlong, and at most 0x9F after ED, or it is a surrogate. So
        // E0 A0 80 decodes, yet the check must refuse it.
        const bool plain_lead = lead >= 0xE1 && lead <= 0xEF && lead != 0xED;
        ASSERT_EQ(starts_with_plain_three_byte_character(bytes, 3),
                  plain_lead && decoded && decoded->length == 3)
            << lead << " " << second << " " << third;
      }
      const unsigned char cut[] = {static_cast<unsigned char>(lead),
                                   static_cast<unsigned char>(second)};
      ASSERT_FALSE(starts_with_plain_three_byte_character(cut, 2)) << lead << " " << second;
    }
  }
}

// A line given in pieces, cut anywhere, reads as the whole line does.
TEST(Utf8Line, ReadsALineGivenInPieces) {
  struct Case {
    const char* what;
    std::vector<std::string_view> pieces;
    bool beyond_ascii;
    // False for pure ASCII too: it takes at least one character beyond ASCII, and no malformed
    // byte.
    bool utf8;
  };
  for (const Case& c : {
           Case{"ASCII alone", {"abc", "def"}, false, false},
           Case{"a whole character", {"x\xE3\x81\x82"}, true, true},
           Case{"a character cut by a piece's end", {"x\xE3", "\x81\x82y"}, true, true},
           Case{"a character cut twice", {"\xF0\x9F", "\x98", "\x80"}, true, true},
           Case{"ASCII where the cut character goes on", {"\xE3\x81", "abc", "\x82"}, true, false},
           Case{"a line that ends inside a character", {"ab\xE3\x81"}, true, false},
           Case{"an overlong form across pieces", {"\xC1", "\xBF"}, true, false},
           Case{"CP932 text", {"\x82\xA0\x82\xA2"}, true, false},
           Case{"UTF-8, then CP932", {"\xE3\x81\x82", "\x82\xA0"}, true, false},
       }) {
    Utf8Line line;
    line.begin();
    for (std::string_view piece : c.pieces) line.add(piece);
    EXPECT_EQ(line.beyond_ascii(), c.beyond_ascii) << c.what;
    EXPECT_EQ(line.is_utf8(), c.utf8) << c.what;
  }
}

// A file is UTF-8 when every line beyond ASCII is, and one is at least.
TEST(Utf8File, OneLineThatIsNotUtf8TellsACp932File) {
  auto verdict = [](const std::vector<std::string_view>& lines) {
    Utf8File file;
    Utf8Line line;
    long n = 0;
    for (std::string_view text : lines) {
      line.begin();
      line.add(text);
      // Lines count from 1, which leaves 0 free to mean that there is no such line.
      file.line(++n, line);
    }
    return std::make_pair(file.first_utf8_line(), file.first_line_not_utf8());
  };
  EXPECT_EQ(verdict({"abc", "abc"}), std::make_pair(0L, 0L));
  EXPECT_EQ(verdict({"abc", "\xE3\x81\x82", "abc", "\xC3\xA9"}), std::make_pair(2L, 0L));
  EXPECT_EQ(verdict({"\xE3\x81\x82", "\x82\xA0", "\xC3\xA9"}), std::make_pair(0L, 2L));
}

}  // namespace
}  // namespace memora
