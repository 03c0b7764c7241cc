// The line the program leaves on standard error names the file where it lies, from where the
// program was started, and says what to do about it. It names files as index.dat gives them, and a
// file name may hold anything: control bytes in it are shown escaped, never sent to the terminal,
// and its Shift-JIS characters are shown in the locale's character set.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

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

// Each failure a newcomer meets first, with the collection named on the command line as a folder
// of the directory memora is started in: every path in the line can be used from there.
TEST(StandardError, TheLineNamesThePathFromWhereMemoraStartedAndSaysWhatToDo) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::function<void(const FaultCollection&)> prepare;
    const char* keys;
    int exit_status;
    std::string line;  // after "memora: ", with D for the collection's folder as named
  };
  const std::string utf8_advice =
      " looks like UTF-8, but MEMORA reads CP932 (Shift-JIS): convert it with memora-import or "
      "iconv -f UTF-8 -t CP932";
  const Case cases[] = {
      {"no temp/",
       {"#0001 deck.dat"},
       [](const FaultCollection& c) {
         c.write("deck.dat", small_deck(2));
         std::filesystem::remove(c.path() / "temp");
       },
       "1N",
       1,
       "cannot create D/temp/DECK.001: No such file or directory; create the folder D/temp"},
      {"an empty line after the entries",
       {"#0001 deck.dat", ""},
       nullptr,
       "",
       1,
       "D/index.dat:4: an empty line among the entries; remove it (an entry begins with \"#\" or "
       "\"L\", a comment with \";\")"},
      {"an entry line that begins with a blank",
       {"#0001 deck.dat", " L0001 0002 x.dat  title"},
       nullptr,
       "",
       1,
       "D/index.dat:4: \" L0001 0002 x.dat  title\" begins with neither \"#\" nor \"L\"; begin an "
       "entry with one of them, or a comment with \";\""},
      {"a misspelt DATA file name",
       {"#0001 deck.dat", "; a comment", "#0002 dekc.dat"},
       nullptr,
       "2N",
       1,
       "cannot open D/dekc.dat: No such file or directory; line 5 of D/index.dat names it"},
      {"a screen height the screens cannot lay out",
       {},
       [](const FaultCollection& c) { c.write("index.dat", "MEMORA\r\nscreen height: 5\r\n"); },
       "",
       1,
       "D/index.dat:2: screen height 5 cannot be laid out; give 7 to 99 rows in bytes 16 and 17 of "
       "the line"},
      {"a DATA file saved as UTF-8",
       {"#0001 deck.dat"},
       [](const FaultCollection& c) { c.write("deck.dat", "Q#0001#\r\n日本\r\nA#\r\nJapan\r\n"); },
       "1NEy",
       0,
       "D/deck.dat (line 3 of D/index.dat)" + utf8_advice},
      {"an index.dat saved as UTF-8",
       {"#0001 deck.dat  日本語の単語"},
       [](const FaultCollection& c) { c.write("deck.dat", small_deck(2)); },
       "Ey",
       0,
       "D/index.dat looks like UTF-8, but MEMORA reads CP932 (Shift-JIS): convert it with iconv "
       "-f UTF-8 -t CP932, or make it anew by running memora-import on the decks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultCollection collection(c.entries);
    if (c.prepare) c.prepare(collection);
    const std::string folder = collection.path().filename().string();
    ProgramProcess program(collection.path().parent_path(), {},
                           {.locale = "C.UTF-8", .arguments = {folder}});
    program.type(c.keys);
    program.end_keys();
    std::optional<int> status = program.wait_at_most(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), c.exit_status);
    std::string line = c.line;
    for (std::size_t at = line.find("D/"); at != std::string::npos; at = line.find("D/", at)) {
      line.replace(at, 1, folder);
      at += folder.size();
    }
    EXPECT_EQ(program.standard_error(), "memora: " + line + "\n");
  }
}

}  // namespace
}  // namespace memora::testing
