#include "terminal/visible_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "encoding/cp932.hpp"

namespace memora {
namespace {

struct Case {
  const char* what;
  std::string bytes;
  std::string utf8;       // shown on a UTF-8 terminal
  std::string shift_jis;  // shown on a Shift-JIS terminal
};

TEST(VisibleText, ShowsCharactersAndEscapesEveryControlAndStrayByte) {
  const std::string kanji = utf8_to_cp932("漢字");
  const std::string table = utf8_to_cp932("表");  // 0x95 0x5C: a backslash as second byte
  for (const Case& c : {
           Case{"plain ASCII, a backslash kept", "TEMP\\DECK.001", "TEMP\\DECK.001",
                "TEMP\\DECK.001"},
           Case{"C0 controls and DEL", std::string("\x1b]0;t\x07\x00\t\x7f", 9),
                "\\x1b]0;t\\x07\\x00\\x09\\x7f", "\\x1b]0;t\\x07\\x00\\x09\\x7f"},
           Case{"kanji and half-width katakana", kanji + "\xb6\xc5", "漢字ｶﾅ", kanji + "\xb6\xc5"},
           Case{"a second byte that is a backslash", table + ".DAT", "表.DAT", table + ".DAT"},
           // 0x9B would be CSI to a terminal that reads C1 controls: as a lead byte without a
           // trail it is escaped, and the byte after it is read anew.
           Case{"a lead byte before a control", "\x9b\x1b[2J", "\\x9b\\x1b[2J", "\\x9b\\x1b[2J"},
           Case{"0x9B starting a kanji (奸), not a C1 CSI", utf8_to_cp932("奸"), "奸",
                utf8_to_cp932("奸")},
           Case{"a lead byte at the end", "a\x81", "a\\x81", "a\\x81"},
           Case{"bytes that start no character", "\x80\xa0\xfd\xfe\xff",
                "\\x80\\xa0\\xfd\\xfe\\xff", "\\x80\\xa0\\xfd\\xfe\\xff"},
       }) {
    EXPECT_EQ(visible_text(c.bytes, TerminalCharset::utf8), c.utf8) << c.what;
    EXPECT_EQ(visible_text(c.bytes, TerminalCharset::shift_jis), c.shift_jis) << c.what;
  }
}

TEST(VisibleText, LocaleTextKeepsValidUtf8AndEscapesControlsAndInvalidBytes) {
  struct LocaleCase {
    const char* what;
    std::string bytes;
    std::string shown;
  };
  for (const LocaleCase& c : {
           LocaleCase{"UTF-8 text", "コレクション/β", "コレクション/β"},
           LocaleCase{"C0 and DEL", "a\x1b[2J\x7f", "a\\x1b[2J\\x7f"},
           LocaleCase{"a C1 control in UTF-8 (U+009B)",
                      "a\xc2\x9b"
                      "b",
                      "a\\xc2\\x9bb"},
           LocaleCase{"a raw C1 byte",
                      "a\x9b"
                      "b",
                      "a\\x9bb"},
           LocaleCase{"an overlong slash and a cut sequence", "\xc0\xaf\xe3\x82",
                      "\\xc0\\xaf\\xe3\\x82"},
       }) {
    EXPECT_EQ(visible_locale_text(c.bytes, TerminalCharset::utf8), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace memora
