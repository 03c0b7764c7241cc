/*
 * Tests the encoder that turns source text into CP932 bytes. In strict mode it collects characters
 * without a form as findings; in approximate mode it writes substitutes and counts them. One
 * encoder takes line after line and gathers what it meets, and throw_if_refused is called at the
 * end to report it all at once. The last tests check that a line read in place gives the same
 * result as the same line taken character by character.
 */
#include "import/datafile/cp932_text.hpp"

#include <gtest/gtest.h>

#include "encoding/cp932.hpp"
#include "import/datafile/unicode_forms.hpp"
#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;

// The bytes are turned back into UTF-8 so that cases can be written as readable text. encode
// itself does not report a refusal, so throw_if_refused has to be called before the result means
// anything.
std::string written(const std::string& utf8, bool approximate = false) {
  TextEncoder encoder(approximate);
  std::string bytes = cp932_bytes(encoder.encode(text(utf8)));
  encoder.throw_if_refused();
  return cp932_to_utf8(bytes);
}

// One encoder sees all the lines, so findings from different lines come back in one list. The list
// is empty when nothing is refused.
std::vector<Finding> findings_of(const std::string& utf8) {
  TextEncoder encoder(false);
  for (const SourceText& line : split_lines(text(utf8))) encoder.encode(line);
  try {
    encoder.throw_if_refused();
  } catch (const FileRefused& refused) {
    return refused.findings();
  }
  return {};
}

TEST(TextEncoder, WritesWhatCp932Holds) {
  TextEncoder encoder(false);
  EncodedLine line = encoder.encode(text("漢字ｶﾅ abc①"));
  EXPECT_EQ(cp932_bytes(line), utf8_to_cp932("漢字ｶﾅ abc①"));
  ASSERT_EQ(line.codes.size(), 9u);
  EXPECT_EQ(line.codes[0], U'漢');
  // Offset 4 is where ｶ starts, after two kanji of two bytes each.
  EXPECT_EQ(cp932_character_length(line.bytes, 4), 1u);  // half-width katakana: one byte
}

struct WrittenCase {
  const char* input;
  const char* expected;
};

class SameCharacters : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(SameCharacters, AreWrittenWithoutAsking) {
  EXPECT_EQ(written(GetParam().input), GetParam().expected) << GetParam().input;
}

// Tabs fill up to the next multiple of eight columns, and a kanji counts as two. In the last case
// 漢 takes 2 columns and the tab 6, then x takes 1 and the tab 7.
INSTANTIATE_TEST_SUITE_P(
    Forms, SameCharacters,
    ::testing::Values(WrittenCase{"か\u3099 は\u309A", "が ぱ"},       // composed, as NFC gives
                      WrittenCase{"\u00A5100 \u203E", "￥100 ￣"},     // not a backslash or tilde
                      WrittenCase{"\u301C \u2212 \u2014", "～ － ―"},  // CP932's forms of these
                      WrittenCase{"a\u0007b\u007Fc\u0085d\u001Ae", "abcde"},  // controls dropped
                      WrittenCase{"ab\tc", "ab      c"},
                      WrittenCase{"漢\tx\t", "漢      x       "}));

TEST(TextEncoder, RefusesACharacterAtItsPositionNamingIt) {
  std::vector<Finding> findings = findings_of("ok\nsmile: 😀!\n");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].at, (SourcePosition{2, 8}));
  EXPECT_EQ(findings[0].message,
            "U+1F600 GRINNING FACE (😀) has no CP932 (Shift-JIS) form that MEMORA can show; "
            "replace it, or import without --strict");
}

TEST(TextEncoder, RefusesAccentsPrivateUseAndInvisibleCharacters) {
  // Unlike か with its voicing mark, e with an acute accent composes to a character CP932 lacks, so
  // the e stays and the accent is refused on its own at column 7.
  std::vector<Finding> findings = findings_of("café e\u0301 \uE000 a\u200Db");
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_EQ(findings[0].at.column, 4);
  EXPECT_EQ(findings[1].at.column, 7);  // the combining accent itself
  // The "h" of "has" follows the name directly, which shows that the mark is not quoted in
  // brackets.
  EXPECT_EQ(findings[1].message.substr(0, 31), "U+0301 COMBINING ACUTE ACCENT h");
  EXPECT_EQ(findings[2].message.substr(0, 7), "U+E000 ");
  // An invisible character is named but not quoted.
  EXPECT_EQ(findings[3].message.substr(0, 38), "U+200D ZERO WIDTH JOINER has no CP932 ");
}

TEST(TextEncoder, ShowsTwentyFindingsAndCountsTheRest) {
  std::string emoji;
  for (int i = 0; i < 25; ++i) emoji += "😀";
  std::vector<Finding> findings = findings_of(emoji);
  // Of 25 emoji, 20 get a finding each, and a 21st finding stands for the other 5.
  ASSERT_EQ(findings.size(), 21u);
  EXPECT_EQ(findings[19].at.column, 20);
  EXPECT_EQ(findings[20].message, "5 more characters without a CP932 form");
}

// approximated counts characters spelled another way or dropped, replaced counts those that became
// the mark 〓.
struct ApproximationCase {
  const char* input;
  const char* expected;
  int approximated;
  int replaced;
};

class Approximation : public ::testing::TestWithParam<ApproximationCase> {};

TEST_P(Approximation, NormalisesThenMarks) {
  TextEncoder encoder(true);
  std::string bytes = cp932_bytes(encoder.encode(text(GetParam().input)));
  EXPECT_EQ(cp932_to_utf8(bytes), GetParam().expected) << GetParam().input;
  EXPECT_EQ(encoder.approximated(), GetParam().approximated) << GetParam().input;
  EXPECT_EQ(encoder.replaced(), GetParam().replaced) << GetParam().input;
  // Substitutes are not refusals, so in this mode even a line with 〓 in it passes.
  EXPECT_NO_THROW(encoder.throw_if_refused());
}

// In "Straße – Ørsted" the ß, the dash and the Ø make 3, although ß becomes two letters. The
// variation selector after the heart adds no mark of its own, while the skin tone after the thumb
// is a second character and gets a second 〓.
INSTANTIATE_TEST_SUITE_P(Characters, Approximation,
                         ::testing::Values(ApproximationCase{"漢字 abc", "漢字 abc", 0, 0},
                                           ApproximationCase{"café naïve", "cafe naive", 2, 0},
                                           ApproximationCase{"ﬁne", "fine", 1, 0},
                                           ApproximationCase{"a\u00A0b", "a b", 1, 0},
                                           ApproximationCase{"Straße – Ørsted", "Strasse - Orsted",
                                                             3, 0},
                                           ApproximationCase{"½", "1/2", 1, 0},
                                           ApproximationCase{"a\u200Db\u00ADc", "abc", 2, 0},
                                           ApproximationCase{"smile 😀!", "smile 〓!", 0, 1},
                                           ApproximationCase{"❤\uFE0F", "〓", 0, 1},
                                           ApproximationCase{"👍🏽", "〓〓", 0, 2}));

TEST(Approximation, CommonPunctuationAndLettersBecomeSomethingSensible) {
  // The curly quotes, the ellipsis, × and → have CP932 forms, so they pass unchanged among the
  // characters that are approximated.
  EXPECT_EQ(written("– — ‘ ’ “ ” … ² ³ ½ × → é ñ ř", true), "- ― ‘ ’ “ ” … 2 3 1/2 × → e n r");
}

TEST(Approximation, EachDistinctCharacterIsOneWarningWithItsCountAndFirstPlace) {
  TextEncoder encoder(true);
  for (const SourceText& line : split_lines(text("a – b\nc – d é\n😀"))) encoder.encode(line);
  std::vector<Finding> warnings = replacement_warnings(encoder);
  // Warnings come in the order of first appearance, not of code points: the dash U+2013 is ahead
  // of é, U+00E9.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].at, (SourcePosition{1, 3}));
  EXPECT_EQ(warnings[0].message, "U+2013 EN DASH (–) written as \"-\", 2 times");
  EXPECT_EQ(warnings[1].message, "U+00E9 LATIN SMALL LETTER E WITH ACUTE (é) written as \"e\"");
  EXPECT_EQ(warnings[2].message, "U+1F600 GRINNING FACE (😀) written as \"〓\"");
}

TEST(Cp932Prefix, NeverEndsInsideADoubleByteCharacter) {
  std::string bytes = utf8_to_cp932("ab漢字");
  // The bytes are a, b and two for each kanji. A limit of 3 falls inside 漢 and drops back to 2, a
  // limit of 4 takes it whole, and one beyond the 6 bytes returns everything.
  EXPECT_EQ(cp932_prefix(bytes, 3), "ab");
  EXPECT_EQ(cp932_prefix(bytes, 4), bytes.substr(0, 4));
  EXPECT_EQ(cp932_prefix(bytes, 99), bytes);
}

}  // namespace
}  // namespace memora::import

namespace memora::import {
namespace {

// The encoder's runs rely on it: a character that follows one to be encoded is looked up as a
// combining mark only when it has no CP932 form of its own.
TEST(TextEncoder, NoCharacterWithACp932FormIsACombiningMark) {
  int holdable = 0;
  for (char32_t code = 0x80; code < 0x10000; ++code) {
    // Surrogates are not characters by themselves.
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    // A new encoder for each code keeps the findings of earlier codes out of it.
    TextEncoder encoder(false);
    EncodedLine line = encoder.encode(SourceText{{code, {1, 1}}});
    // Characters that are dropped, refused or written as another one are passed over; only those
    // encoded as themselves matter here.
    if (line.codes != std::u32string(1, code) || line.bytes.empty()) continue;
    ++holdable;
    EXPECT_FALSE(is_combining_mark(code)) << static_cast<unsigned>(code);
  }
  // Without this check the test would also pass if the encoder held no character at all.
  EXPECT_GT(holdable, 7000);  // the forms were found
}

// A line read in place is encoded as the same line of characters is: the same bytes, the same
// findings at the same places, the same replacements.
struct PlainEncoding {
  const char* what;
  std::string utf8;
};

class PlainLines : public ::testing::TestWithParam<PlainEncoding> {};

TEST_P(PlainLines, AreEncodedAsTheirCharacters) {
  const SourcePosition at{7, 5};
  const std::string& utf8 = GetParam().utf8;
  const SourceText label = text("Name: ");
  for (bool approximate : {false, true}) {
    // The label goes in front of the text and takes six columns, so a tab after it fills a
    // different number of spaces than in the run without one.
    for (const SourceText* with_label : {static_cast<const SourceText*>(nullptr), &label}) {
      TextEncoder characters(approximate);
      SourceText line = with_label ? *with_label : SourceText{};
      SourceText decoded = decode_plain_line(utf8, at);
      line.insert(line.end(), decoded.begin(), decoded.end());
      EncodedLine expected = characters.encode(line);
      TextEncoder bytes(approximate);
      EncodedLine encoded;
      // The label is passed beside the line here, whereas the other encoder got both joined into
      // one text.
      bytes.encode_into(PlainLine{utf8, at}, with_label, encoded);
      EXPECT_EQ(encoded.bytes, expected.bytes) << approximate;
      EXPECT_EQ(encoded.codes, expected.codes) << approximate;
      auto findings = [](const TextEncoder& encoder) {
        try {
          encoder.throw_if_refused();
        } catch (const FileRefused& refused) {
          return refused.findings();
        }
        return std::vector<Finding>{};
      };
      EXPECT_EQ(findings(bytes), findings(characters));
      EXPECT_EQ(replacement_warnings(bytes), replacement_warnings(characters));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlainLines,
    ::testing::Values(PlainEncoding{"ascii", "plain words"},
                      PlainEncoding{"japanese", "日本語の文。ｶﾀｶﾅ￥"},
                      PlainEncoding{"combining_marks", "e\u0301 あ\u3099 \u0301x"},
                      PlainEncoding{"tabs_after_double_bytes", "日本\tx\t\ty"},
                      PlainEncoding{"controls", "a\x01\x7f\u0085b"},
                      PlainEncoding{"lacking", "é – 😀 ß ﬁ \u200d \ue000 end"},
                      PlainEncoding{"noncharacters", "\ufdd0a\uffff"},
                      PlainEncoding{"zero_width_no_break_space_first", "\ufeffa"}),
    [](const ::testing::TestParamInfo<PlainEncoding>& info) {
      // GoogleTest takes only letters, digits and underscores in this part of a test's name, and
      // it must be unique within the suite.
      return std::string(info.param.what);
    });

}  // namespace
}  // namespace memora::import
