/*
 * Checks the conversions between numbers and their text form at the edges: parsing that wraps into
 * a signed 16-bit value or throws Failure, and formatting whose width depends on sign and size.
 */
#include "textfile/numbers.hpp"

#include <gtest/gtest.h>

#include "textfile/failure.hpp"

namespace memora {
namespace {

TEST(TextToNumber, ReadsFieldsTheWayTheFilesWriteThem) {
  struct Case {
    const char* text;
    int value;
  };
  // Parsing stops at the first character that doesn't fit, so "- 3" gives 0. Values from 32768 to
  // 65535 wrap by 65536: 65535 - 65536 = -1.
  for (const Case& c :
       {Case{" 12ab", 12}, Case{"", 0}, Case{"-5", -5}, Case{"+7", 7}, Case{"  25", 25},
        Case{"2x", 2}, Case{"abcd", 0}, Case{" 8", 8}, Case{"412    ", 412}, Case{"65535", -1},
        Case{"32768", -32768}, Case{"32767", 32767}, Case{"&1F", 31}, Case{"&ff", 255},
        Case{"&", 0}, Case{"0012", 12}, Case{"- 3", 0}}) {
    EXPECT_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, ValuesAbove65535FailWithCodeI) {
  for (const char* text : {"65536", "99999", " 100000", "-70000"}) {
    try {
      text_to_number(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 'I') << text;
    }
  }
}

TEST(NumberToText, HasALeadingBlankOrMinus) {
  EXPECT_EQ(number_to_text(1001), " 1001");
  EXPECT_EQ(number_to_text(0), " 0");
  EXPECT_EQ(number_to_text(-5), "-5");
}

TEST(ThreeDigits, AreTheLastThreeOfValuePlus1000) {
  EXPECT_EQ(three_digits(1), "001");
  EXPECT_EQ(three_digits(7), "007");
  EXPECT_EQ(three_digits(412), "412");
  EXPECT_EQ(three_digits(0), "000");
  EXPECT_EQ(three_digits(1234), "234");
}

TEST(ThreeDigits, ValuesThatGiveFewerCharactersGiveThemAll) {
  // -995 + 1000 = 5 has one digit and no leading blank; -2000 + 1000 = -1000 loses its minus with
  // the cut to three characters.
  EXPECT_EQ(three_digits(-995), "5");
  EXPECT_EQ(three_digits(-1005), "-5");
  EXPECT_EQ(three_digits(-2000), "000");
}

}  // namespace
}  // namespace memora
