/*
 * Pins how wrap_line breaks one encoded line into lines the viewer can show whole. Input is
 * written as UTF-8, encoded to CP932, wrapped, and decoded again, so expectations stay readable
 * while widths are counted in encoded bytes. A table of named cases fixes the exact breaks, and a
 * seeded random run checks what has to hold for mixed text: the width limit, and that the
 * characters other than blanks all come out in order.
 */
#include "import/datafile/line_wrap.hpp"

#include <gtest/gtest.h>

#include <random>

#include "data/line_widths.hpp"
#include "encoding/cp932.hpp"
#include "import_fixture.hpp"

namespace memora::import {
namespace {

using Lines = std::vector<std::string>;

// The wrapped lines of a UTF-8 line, decoded again.
Lines wrapped(const std::string& utf8) {
  TextEncoder encoder(false);
  Lines lines;
  for (const std::string& line : wrap_line(encoder.encode(testing::text(utf8)))) {
    lines.push_back(cp932_to_utf8(line));
  }
  return lines;
}

// times counts copies of unit, not bytes: 40 copies of one kanji are 120 bytes in UTF-8 but 80 in
// CP932, a full line.
std::string repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

// expected is the whole result, so a surplus or missing line fails a case just as a wrong break
// does.
struct WrapCase {
  const char* what;
  std::string input;
  Lines expected;
};

// The plain TEST further down can share this name, since googletest registers the table's cases
// under the prefix Breaks/WrapLine.
class WrapLine : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLine, KeepsEveryCharacterInView) {
  EXPECT_EQ(wrapped(GetParam().input), GetParam().expected) << GetParam().what;
}

// Kanji and kana take two bytes each. Sixteen times "word " and then "end": the sixteenth "word"
// stops at byte 79, its blank is byte 80 and "end" no longer fits, so the break takes that blank.
// Forty kana fill 80 bytes, but "。" may not open a line, so the last kana moves down with it. An
// added backslash uses a byte too: 1 + 2 + 77 = 80 leaves three x.
INSTANTIATE_TEST_SUITE_P(
    Breaks, WrapLine,
    ::testing::Values(
        WrapCase{"an empty line stays", "", {""}},
        WrapCase{"80 bytes fit", std::string(80, 'x'), {std::string(80, 'x')}},
        WrapCase{"40 kanji fit", repeat("漢", 40), {repeat("漢", 40)}},
        WrapCase{"at the last blank that fits, the blank dropped",
                 repeat("word ", 16) + "end",
                 {repeat("word ", 15) + "word", "end"}},
        WrapCase{"a blank right after the 80th byte",
                 std::string(80, 'x') + " next",
                 {std::string(80, 'x'), "next"}},
        WrapCase{"a word longer than a line is cut where it is full",
                 "see " + std::string(90, 'u'),
                 {"see", std::string(80, 'u'), std::string(10, 'u')}},
        WrapCase{"a kanji never split: 79 bytes and then two",
                 std::string(79, 'x') + "漢字",
                 {std::string(79, 'x'), "漢字"}},
        WrapCase{
            "Japanese breaks between characters", repeat("日本", 21), {repeat("日本", 20), "日本"}},
        WrapCase{"between kana and a Latin word, not inside the word",
                 repeat("あ", 39) + "word",
                 {repeat("あ", 39), "word"}},
        WrapCase{"no closing punctuation at the start of a line",
                 repeat("あ", 40) + "。次",
                 {repeat("あ", 39), "あ。次"}},
        WrapCase{"no opening bracket at the end of a line",
                 repeat("あ", 39) + "「引用」",
                 {repeat("あ", 39), "「引用」"}},
        WrapCase{"blanks at the end go, indentation stays", "  indented   ", {"  indented"}},
        WrapCase{"a marker-like line gets a backslash", "Q#0001#", {"\\Q#0001#"}},
        WrapCase{"in any case and width", "ａ＃ note", {"\\ａ＃ note"}},
        WrapCase{"after blanks too", "  A# major", {"\\  A# major"}},
        WrapCase{"also where a break makes one",
                 std::string(78, 'x') + " A# major",
                 {std::string(78, 'x'), "\\A# major"}},
        WrapCase{"the backslash counts against the width",
                 "q#" + std::string(80, 'x'),
                 {"\\q#" + std::string(77, 'x'), std::string(3, 'x')}},
        WrapCase{"other lines keep their hash", "C# and Q&A #1", {"C# and Q&A #1"}}));

// Random mixes of English words, Japanese runs, punctuation and long words: no line is wider
// than the viewer shows, every character arrives in order, and blanks go only where a line ends.
TEST(WrapLine, NoCharacterIsLostOrHidden) {
  // No piece holds a backslash, so the loop below can take one at the start of a line for an added
  // one.
  const std::vector<std::string> pieces = {"the ",
                                           "answer ",
                                           "is ",
                                           "日本語",
                                           "の",
                                           "「引用」",
                                           "、",
                                           "。",
                                           "ｶﾀｶﾅ",
                                           "(note) ",
                                           "  ",
                                           "Q#",
                                           "a#",
                                           "https://example.org/a/very/long/path/that/goes/on ",
                                           "supercalifragilisticexpialidocious",
                                           "漢字かな交じり文"};
  // The fixed seed repeats the same inputs on every run with the same standard library.
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::string input;
    int count = std::uniform_int_distribution<int>(1, 60)(random);
    for (int i = 0; i < count; ++i) {
      input += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    TextEncoder encoder(false);
    std::string joined;
    for (const std::string& line : wrap_line(encoder.encode(testing::text(input)))) {
      // Measured before decoding, because the limit is in CP932 bytes, and with any added
      // backslash still in place.
      ASSERT_LE(line.size(), kViewerLineBytes) << input;
      std::string text = cp932_to_utf8(line);
      // Takes off one backslash at most: a second would stay in joined and fail the comparison.
      if (!text.empty() && text[0] == '\\') text.erase(0, 1);
      joined += text;
    }
    // A break drops blanks, so they are taken out of both sides before the comparison.
    auto without_blanks = [](std::string text) {
      std::erase(text, ' ');
      return text;
    };
    ASSERT_EQ(without_blanks(joined), without_blanks(input));
  }
}

}  // namespace
}  // namespace memora::import
