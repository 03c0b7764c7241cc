/*
 * Checks that Shift-JIS codeset names match whatever their case or separators, and that the other
 * names tried, EUC-JP among them, fall back to UTF-8.
 */
#include "terminal/locale_charset.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

TEST(LocaleCharset, ShiftJisSpellingsPassBytesThroughEverythingElseIsUtf8) {
  for (const char* name : {"SHIFT_JIS", "Shift-JIS", "sjis", "CP932", "WINDOWS-31J", "IBM-943"}) {
    EXPECT_EQ(charset_of_codeset(name), TerminalCharset::shift_jis) << name;
  }
  for (const char* name : {"UTF-8", "utf8", "ANSI_X3.4-1968", "EUC-JP", ""}) {
    EXPECT_EQ(charset_of_codeset(name), TerminalCharset::utf8) << name;
  }
}

}  // namespace
}  // namespace memora
