#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/scenario.hpp"
#include "support/workspace.hpp"

namespace memora::testing {
namespace {

const std::string kDeck = "Q#0001#\r\nquestion\r\nA#\r\nanswer\r\n";

// A list file whose numbers fit its line counts, beside a work file that has gone: opening the
// question ends in the error screen, never a crash. (Work-file numbers below 1 or beyond the line
// counts make the list file rejected when it is read.)
TEST(DamagedListFile, AMissingWorkFileEndsInTheErrorScreen) {
  Scenario s;
  s.write_index(25, {"#0001 deck.dat"});
  s.write_bytes("deck.dat", kDeck);
  s.write_bytes("temp/DECK.001", kDeck);
  s.write_file("temp/DECK.TMP",
               "作業ファイル,問題文開始,解答文開始,問題番号,問題文 (DATAfile=deck.dat)\r\n"
               "002, 2, 4,0001, question\r\nF004\r\nF004\r\n");
  s.keys().type_ahead("1Y");
  s.keys().type_at_wait("\r");
  ProgramOutcome outcome = s.run();
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(s.row(0), "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。");
  EXPECT_EQ(outcome.closing_note.text.substr(0, 33), "memora: cannot open temp/DECK.002");
}

// DATA file names that lead out of the working directory are read where they lead, but the work
// files and the list file always go into temp/, under the base name after the last directory
// separator.
TEST(LeavingNames, WorkFilesOfADataFileElsewhereStayInTemp) {
  std::string pattern = (std::filesystem::temp_directory_path() / "memora-outside-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path outside = pattern;
  const std::string sibling = outside.filename().string();
  std::ofstream(outside / "far.dat", std::ios::binary) << kDeck;
  struct Case {
    std::string name;
    std::vector<std::string> work_files;  // in temp/ with the lock file; none when the DATA file
                                          // is not found
  };
  for (const Case& c : {Case{outside.string() + "/far.dat", {"FAR.001", "FAR.LCK", "FAR.TMP"}},
                        Case{"../" + sibling + "/far.dat", {"FAR.001", "FAR.LCK", "FAR.TMP"}},
                        Case{"..\\" + sibling + "\\far.dat", {"FAR.001", "FAR.LCK", "FAR.TMP"}},
                        Case{"..\\..\\..\\x.dat", {}}, Case{"sub/../../x.dat", {}}}) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.write_index(25, {"#0001 " + c.name});
    s.keys().type_ahead("1N");
    ProgramOutcome outcome = s.run();
    EXPECT_EQ(outcome.exit_status, c.work_files.empty() ? 1 : 2);
    std::vector<std::string> in_temp;
    for (const auto& entry : std::filesystem::directory_iterator(s.directory() / "temp")) {
      in_temp.push_back(entry.path().filename().string());
    }
    std::sort(in_temp.begin(), in_temp.end());
    EXPECT_EQ(in_temp, c.work_files);
    EXPECT_EQ(files_outside_temp(s.directory()), std::vector<std::string>{"index.dat"});
    EXPECT_EQ(files_outside_temp(outside), std::vector<std::string>{"far.dat"});
  }
  std::filesystem::remove_all(outside);
}

// Work files are replaced, never written through: a link left in temp/ under a work file's name
// is removed, and the file it points to stays as it was.
TEST(LeavingNames, ALinkInTempUnderAWorkFileNameIsReplacedNotWrittenThrough) {
  std::string pattern = (std::filesystem::temp_directory_path() / "memora-outside-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path outside = pattern;
  std::ofstream(outside / "kept.txt", std::ios::binary) << "kept";
  Scenario s;
  s.write_index(25, {"#0001 deck.dat"});
  s.write_bytes("deck.dat", kDeck);
  std::filesystem::create_symlink(outside / "kept.txt", s.directory() / "temp" / "DECK.001");
  s.keys().type_ahead("1N");
  EXPECT_EQ(s.run().exit_status, 2);
  EXPECT_FALSE(std::filesystem::is_symlink(s.directory() / "temp" / "DECK.001"));
  EXPECT_NE(s.read_bytes("temp/DECK.001").find("question"), std::string::npos);
  std::ifstream kept(outside / "kept.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace memora::testing
