#include "check/check_output.hpp"

#include <gtest/gtest.h>

#include "support/scenario.hpp"

namespace memora::check {
namespace {

using memora::testing::sjis;

TEST(ShownText, ControlBytesAndBytesThatStartNoCharacterAreEscaped) {
  struct Case {
    const char* what;
    std::string file_text;
    std::string utf8;       // shown for a UTF-8 locale
    std::string shift_jis;  // shown for a Shift-JIS locale
  };
  for (const Case& c : {
           Case{"ASCII", "a.dat ~\\", "a.dat ~\\", "a.dat ~\\"},
           Case{"OSC 0 and a bell", "a\x1b]0;x\x07.dat", "a\\x1B]0;x\\x07.dat",
                "a\\x1B]0;x\\x07.dat"},
           Case{"clear screen", "\x1b[2J", "\\x1B[2J", "\\x1B[2J"},
           Case{"tab, CR, NUL and DEL", std::string("\t\r\0\x7f", 4), "\\x09\\x0D\\x00\\x7F",
                "\\x09\\x0D\\x00\\x7F"},
           Case{"kanji and half-width katakana", sjis("予定表ｶﾅ"), "予定表ｶﾅ", sjis("予定表ｶﾅ")},
           Case{"0x9B starts a kanji here, not a C1 CSI", sjis("奸"), "奸", sjis("奸")},
           Case{"a lead byte 0x9B that starts nothing",
                "\x9b"
                "2J",
                "\\x9B2J", "\\x9B2J"},
           Case{"a lead byte at the end", "a\x88", "a\\x88", "a\\x88"},
           Case{"bytes CP932 leaves undefined", "\x80\xa0\xfd\xff", "\\x80\\xA0\\xFD\\xFF",
                "\\x80\\xA0\\xFD\\xFF"},
       }) {
    EXPECT_EQ(shown_text(c.file_text, TerminalCharset::utf8), c.utf8) << c.what;
    EXPECT_EQ(shown_text(c.file_text, TerminalCharset::shift_jis), c.shift_jis) << c.what;
  }
}

TEST(ShownText, FindingsShowFileNameAndMessageButNotTheDirectoryArgument) {
  Diagnostic finding{sjis("表\x1b.dat"), 3, Severity::warning, "line \x1b[2J"};
  EXPECT_EQ(shown_diagnostic(finding, "dir\\x/", TerminalCharset::utf8),
            "dir\\x/表\\x1B.dat:3: warning: line \\x1B[2J");
}

}  // namespace
}  // namespace memora::check
