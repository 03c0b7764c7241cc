/*
 * Feeds the program good and bad index files and checks the outcome. Reading takes two header
 * lines, the second giving the screen height, and then the entries. An index that cannot be opened
 * or ends within the headers gets the missing screen, a bad height or entry line the malformed
 * one, and both end with status 1. A good index is checked through the catalogue and the first
 * selection page.
 */
#include <gtest/gtest.h>

#include "support/scenario.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

const char* const kReading = "   INDEX ファイルを読み込んでいます。";

// The code letter tells the two causes apart: F when the file cannot be opened, D when it ends
// before the second header is complete.
std::string missing_screen(const std::string& code) {
  return std::string(kReading) + "\n" + code +
         " error INDEXファイルが見つかりません。メモラ手帖MEMORAを終了します。\n"
         "(memora.exe と同じディレクトリに index.dat が必要です。)\n"
         "何かキーを押して下さい。\n";
}

const char* const kMalformedScreen =
    "   INDEX ファイルを読み込んでいます。\n"
    "INDEXファイルの書式に誤りがあります。\n"
    "メモラ手帖MEMORAを終了します。\n"
    "何かキーを押して下さい。\n";

TEST(IndexReading, MissingFileShowsTheMissingMessageAndEndsAfterAKey) {
  Scenario s;
  s.keys().type_at_wait("x");
  ProgramOutcome outcome = s.run();
  EXPECT_SAME_TEXT(s.rows(4), missing_screen("F"));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.closing_note.text,
            "memora: cannot open index.dat: No such file or directory; run memora in the folder "
            "that holds index.dat, or name that folder: memora DIR");
  // Shows that the program waited for the key before ending.
  EXPECT_TRUE(s.keys().script_finished());
}

// A header counts once its line end is read, so the last case fails although its second line has
// text. Comment lines do not count as headers.
TEST(IndexReading, FileEndingBeforeTheSecondHeaderIsMissingToo) {
  for (const std::string& content :
       {std::string(""), std::string(";c\r\n;d\r\n"), std::string("header only\r\n"),
        std::string("h1\r\nh2 without line end")}) {
    Scenario s;
    s.write_bytes("index.dat", content);
    // No key is scripted, yet the status is 1 and not the 2 of a script that runs out elsewhere.
    ProgramOutcome outcome = s.run();
    EXPECT_SAME_TEXT(s.rows(4), missing_screen("D")) << content;
    EXPECT_EQ(outcome.exit_status, 1);
  }
}

// One bad line between two good ones rejects the whole index; the good entries are not kept.
TEST(IndexReading, MalformedEntryLinesEndTheProgram) {
  for (const std::string& bad :
       {std::string(""), std::string(" #0001 a.dat"), std::string("?0001 a.dat")}) {
    Scenario s;
    s.write_index(25, {"#0001 a.dat", bad, "#0003 c.dat"});
    ProgramOutcome outcome = s.run();
    EXPECT_SAME_TEXT(s.rows(4), kMalformedScreen) << '"' << bad << '"';
    EXPECT_EQ(outcome.exit_status, 1);
  }
}

TEST(IndexReading, ScreenHeightsThatCannotBeLaidOutAreMalformed) {
  for (int height : {0, 6}) {
    Scenario s;
    s.write_index(height, {"#0001 a.dat"});
    ProgramOutcome outcome = s.run();
    EXPECT_SAME_TEXT(s.rows(4), kMalformedScreen) << height;
    EXPECT_EQ(outcome.exit_status, 1);
    // The screen is the same as for a bad entry line, so the closing note has to name the cause.
    EXPECT_NE(outcome.closing_note.text.find("screen height"), std::string::npos);
  }
}

// Two entries remain of three: the last line has no line end and is dropped. An entry starting
// with L carries its expected line count, here 0100 read as 100.
TEST(IndexReading, CommentsAnywhereAreSkippedAndNotCounted) {
  Scenario s;
  s.write_file("index.dat",
               ";before\r\nfirst header\r\n;between\r\nscreen height: 25\r\n;x\r\n"
               "#0001 a.dat  A\r\n;y\r\nL0100  0002 b.dat  B\r\n;z\r\n"
               "#0003 never.dat  last line without line end");
  s.run();
  EXPECT_EQ(s.program().catalogue.screen_height, 25);
  ASSERT_EQ(s.program().catalogue.entry_count(), 2);
  EXPECT_EQ(s.program().catalogue.entry(2).expected_line_count, 100);
  EXPECT_EQ(s.row(1),
            "* 1#0001 a.dat  A                                                              *");
}

// An empty line is accepted as the first header, though it is malformed among the entries. With no
// rows, the prompt moves up to row 2.
TEST(IndexReading, EmptyFirstHeaderAndNoEntriesGiveAnEmptyPage) {
  Scenario s;
  s.write_file("index.dat", "\r\nscreen height: 25\r\n");
  s.run();
  EXPECT_EQ(s.program().catalogue.entry_count(), 0);
  EXPECT_SAME_TEXT(
      s.rows_at_wait(0, 4),
      "*************** データファイルを選択して、番号を入力して下さい。 ***************\n"
      "********************************************************************************\n"
      "* ファイル番号 ＝                                                              *\n"
      "**************************************************** Esc/E=終了 ****************\n");
}

}  // namespace
}  // namespace memora::testing
