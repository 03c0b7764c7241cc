// The line the program leaves on standard error names files as index.dat gives them, and a file
// name may hold anything: control bytes in it are shown escaped, never sent to the terminal, and
// its Shift-JIS characters are shown in the locale's character set.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>

#include "encoding/cp932.hpp"
#include "faults/fault_collection.hpp"
#include "faults/program_process.hpp"

namespace memora::testing {
namespace {

TEST(StandardError, ControlBytesOfAFileNameAreShownEscaped) {
  struct Case {
    const char* what;
    std::string name;  // CP932 bytes, as index.dat gives them
    std::string shown;
  };
  // Shown as given, "/" between directories: the program reads a backslash as one (the
  // clipboard's name).
  const Case cases[] = {
      {"a window title", "\x1b]0;PWNED\x07.dat", "\\x1b]0;PWNED\\x07.dat"},
      {"the clipboard", "\x1b]52;c;aGk=\x1b\\x.dat", "\\x1b]52;c;aGk=\\x1b/x.dat"},
      {"a cleared screen", "\x1b[2J\x1b[H.dat", "\\x1b[2J\\x1b[H.dat"},
      {"DEL and a tab", "a\x7f\tb.dat", "a\\x7f\\x09b.dat"},
      // 0x9B alone would be a C1 CSI; here it is a lead byte without its trail.
      {"kanji and a lead byte without its trail", utf8_to_cp932("漢字") + "\x9b.dat",
       "漢字\\x9b.dat"},
      {"a kanji whose second byte is a backslash", utf8_to_cp932("表") + ".dat", "表.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultCollection collection({"#0001 " + c.name});
    ProgramProcess program(collection.path(), {}, {.locale = "C.UTF-8"});
    program.type("1N");
    program.end_keys();
    std::optional<int> status = program.wait_at_most(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(program.standard_error(),
              "memora: cannot open " + c.shown +
                  ": No such file or directory; line 3 of index.dat names it\n");
    // The console byte stream of the non-terminal mode stays exact: the catalogue row holds the
    // name as it is.
    EXPECT_NE(program.console().find(c.name), std::string::npos);
  }
}

}  // namespace
}  // namespace memora::testing
