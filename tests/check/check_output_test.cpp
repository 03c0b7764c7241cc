/*
 * Checks that a diagnostic shown on a UTF-8 terminal has its ESC bytes spelt out as \x1b in
 * directory, file name and message alike.
 */
#include "check/check_output.hpp"

#include <gtest/gtest.h>

#include "support/scenario.hpp"

namespace memora::check {
namespace {

using memora::testing::sjis;

TEST(ShownDiagnostic, FileNameMessageAndDirectoryAreShownWithoutTheirControlBytes) {
  // In CP932 the second byte of 表 is 0x5C, a backslash, yet the character must come out whole.
  Diagnostic finding{sjis("表\x1b.dat"), 3, Severity::warning, "line \x1b[2J"};
  EXPECT_EQ(shown_diagnostic(finding, "dir\\x/", TerminalCharset::utf8),
            "dir\\x/表\\x1b.dat:3: warning: line \\x1b[2J");
  EXPECT_EQ(shown_diagnostic(finding, "d\x1b[2J/", TerminalCharset::utf8),
            "d\\x1b[2J/表\\x1b.dat:3: warning: line \\x1b[2J");
}

}  // namespace
}  // namespace memora::check
