/*
 * Checks the exact report same_text builds, by running a table of text pairs against the full
 * expected message. The cases cover equal texts, context lines, a text that ends early, a missing
 * line end, cutting of a very long line, and CP932 with control bytes. Any change to the report's
 * wording or spacing has to be repeated in the table.
 */
#include "support/text_difference.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/scenario.hpp"

namespace memora::testing {
namespace {

TEST(SameText, ReportsTheFirstDifferingLineWithContextAndTheSizes) {
  const std::string long_line = std::string(30000, 'q') + "\r\n";
  std::string changed_line = long_line;
  // Index 20000 is reported as byte 20001. The window starts 40 bytes earlier and holds 100, which
  // leaves 59 after the changed byte, hence q40 and q59; the CR LF falls outside it.
  changed_line[20000] = 'Q';
  const std::string q40(40, 'q');
  const std::string q59(59, 'q');
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    std::string message;  // "" when the texts are equal
  };
  // In the CP932 case the escape sequence takes 6 bytes and the two characters 2 each, giving 10
  // bytes and a first difference at byte 7.
  const Case cases[] = {
      {"equal", "one\ntwo\n", "one\ntwo\n", ""},
      {"a middle line", "one\ntwo\nthree\nfour\nfive\nsix\nseven\n",
       "one\ntwo\nthree\nFOUR\nfive\nsix\nseven\n",
       "Expected equal texts, which differ from line 4, byte 1 on:\n"
       "  - first: 7 lines, 34 bytes\n"
       "  + second: 7 lines, 34 bytes\n"
       "    2 | two\n"
       "    3 | three\n"
       "  - 4 | four\n"
       "  + 4 | FOUR\n"
       "    5 | five\n"
       "    6 | six\n"},
      {"one text longer", "a\nb\n", "a\nb\nc\n",
       "Expected equal texts, which differ from line 3, byte 1 on:\n"
       "  - first: 2 lines, 4 bytes\n"
       "  + second: 3 lines, 6 bytes\n"
       "    1 | a\n"
       "    2 | b\n"
       "  - 3 | (end of text)\n"
       "  + 3 | c\n"},
      {"only a line end", "x", "x\n",
       "Expected equal texts, which differ from line 1, byte 2 on:\n"
       "  - first: 1 line, 1 byte\n"
       "  + second: 1 line, 2 bytes\n"
       "  - 1 | x (no line end)\n"
       "  + 1 | x\n"},
      {"a line of 30000 bytes", long_line, changed_line,
       "Expected equal texts, which differ from line 1, byte 20001 on:\n"
       "  - first: 1 line, 30002 bytes\n"
       "  + second: 1 line, 30002 bytes\n"
       "  - 1 | …" +
           q40 + "q" + q59 + "…\n" + "  + 1 | …" + q40 + "Q" + q59 + "…\n"},
      {"CP932 and control bytes", "\x1b[1;1H" + sjis("問題"), "\x1b[1;1H" + sjis("解答"),
       "Expected equal texts, which differ from line 1, byte 7 on (shown decoded from CP932):\n"
       "  - first: 1 line, 10 bytes\n"
       "  + second: 1 line, 10 bytes\n"
       "  - 1 | \\x1b[1;1H問題\n"
       "  + 1 | \\x1b[1;1H解答\n"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, since all of them share the checks below.
    SCOPED_TRACE(c.what);
    ::testing::AssertionResult result = same_text("first", "second", c.first, c.second);
    // An empty expected message stands for success, so result and text are checked against the
    // same field.
    EXPECT_EQ(static_cast<bool>(result), c.message.empty());
    EXPECT_EQ(result.message(), c.message);
  }
}

}  // namespace
}  // namespace memora::testing
