/*
 * Checks how the selection screen is laid out, paged and answered, mostly by running the program
 * on a generated index and comparing the screens recorded at each wait. The state behind it is the
 * top entry and the row count: keys move the top entry within the catalogue, and a digit counts
 * from it to choose a DATA file. Two tests skip the run and call choose_data_file or
 * enter_file_selection directly, to reach names and states that are awkward to produce with keys.
 */
#include <gtest/gtest.h>

#include "screens/steps.hpp"
#include "support/scenario.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

// The label of the entry shown in page row 1 at the n-th wait.
std::string first_label_at_wait(const Scenario& s, std::size_t n) {
  // A row starts like "* 1#0001", so the label follows four single-byte characters.
  return s.row_at_wait(n, 1).substr(4, 4);
}

TEST(FileSelection, ShowsTheFirstPageInItsFrame) {
  Scenario s;
  s.write_index(25, numbered_entries(30));
  s.run();
  EXPECT_SAME_TEXT(
      s.rows_at_wait(0, 14),
      "*************** データファイルを選択して、番号を入力して下さい。 ***************\n"
      "* 1#0001 deck1.dat  Deck 1                                                     *\n"
      "* 2#0002 deck2.dat  Deck 2                                                     *\n"
      "* 3#0003 deck3.dat  Deck 3                                                     *\n"
      "* 4#0004 deck4.dat  Deck 4                                                     *\n"
      "* 5#0005 deck5.dat  Deck 5                                                     *\n"
      "* 6#0006 deck6.dat  Deck 6                                                     *\n"
      "* 7#0007 deck7.dat  Deck 7                                                     *\n"
      "* 8#0008 deck8.dat  Deck 8                                                     *\n"
      "* 9#0009 deck9.dat  Deck 9                                                     *\n"
      "*****************************************↓/N=次の行へ ** →/M=次の頁へ ********\n"
      "* ファイル番号 ＝                                                              *\n"
      "**************************************************** Esc/E=終了 ****************\n"
      "\n");
  EXPECT_EQ(s.cursor_row(), 11);
  // Column 18 is just after the prompt: 2 for the star and space, 12 for six double-width
  // characters, 1 for a space, 2 for the wide equals sign and 1 for the space after it.
  EXPECT_EQ(s.cursor_column(), 18);
}

TEST(FileSelection, PagesToTheLimitsOfTheCatalogue) {
  Scenario s;
  s.write_index(25, numbered_entries(30));
  // → → → → (10, 19, 22, 22), ↓ at the end, ← three times, ↑ at the start, ↓ four times, ←.
  for (const char* key :
       {"M", "\x0c", "m", "M", "N", "V", "\x08", "V", "B", "n", "\x0a", "N", "N", "v"}) {
    s.keys().type_at_wait(key);
  }
  s.run();
  // One label more than there are keys, as the first is the screen before any key. With 30 entries
  // in 9 rows the top entry stops at 30 - 9 + 1 = 22, and going back from 4 stops at 1 instead of
  // -5.
  std::vector<std::string> expected = {"0001", "0010", "0019", "0022", "0022",
                                       "0022", "0013", "0004", "0001", "0001",
                                       "0002", "0003", "0004", "0005", "0001"};
  for (std::size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(first_label_at_wait(s, n), expected[n]) << "wait " << n;
  }
  // On the last page only the backward hint is shown, on a middle page both.
  EXPECT_EQ(s.row_at_wait(3, 10),
            std::string(8, '*') + " ←/V=前の頁へ **↑/B=前の行へ " + std::string(41, '*'));
  EXPECT_EQ(s.row_at_wait(1, 10), std::string(8, '*') + " ←/V=前の頁へ **↑/B=前の行へ " +
                                      "**↓/N=次の行へ ** →/M=次の頁へ " + std::string(8, '*'));
}

// The page has at most 9 rows, fewer if the entries run out or the screen is low: the title, hint,
// prompt and bottom rows take 4, so height 8 leaves 4. The prompt lies two rows below the last
// row's number, at row_count + 2.
TEST(FileSelection, RowCountFollowsScreenHeightAndEntryCount) {
  struct Case {
    int height;
    int entries;
    int prompt_row;
  };
  for (const Case& c : {Case{8, 30, 6}, Case{25, 3, 5}, Case{25, 30, 11}}) {
    Scenario s;
    s.write_index(c.height, numbered_entries(c.entries));
    s.run();
    EXPECT_EQ(s.program().selection.row_count, c.prompt_row - 2) << c.height;
    EXPECT_EQ(s.row(c.prompt_row).rfind("* ファイル番号 ＝", 0), 0u) << c.height;
    EXPECT_EQ(s.row(c.prompt_row + 1).substr(0, 10), "**********") << c.height;
  }
  Scenario few;
  few.write_index(25, numbered_entries(3));
  few.run();
  EXPECT_EQ(few.row(4), std::string(80, '*'));  // no hints with everything on one page
}

// The digit counts from the top of the page: M moves it to entry 10, so 3 means 10 + 3 - 1 = 12.
TEST(FileSelection, ADigitOnALaterPageChoosesItsEntry) {
  Scenario s;
  s.write_index(25, numbered_entries(30));
  s.keys().type_at_wait("M");
  s.keys().type_at_wait("3");
  s.run();
  EXPECT_EQ(s.program().chosen.data_file_name, "deck12.dat");
  // The base keeps its dot so that a work file number can follow as the extension.
  EXPECT_EQ(s.program().chosen.work_file_base, "temp\\deck12.");
  EXPECT_EQ(s.program().chosen.list_file_name, "temp\\deck12.tmp");
  EXPECT_EQ(s.row(0), "既存の一覧ファイル･作業ファイルを使用しますか？ 選択して下さい。");
}

TEST(FileSelection, NumbersOutsideThePageAndOtherNamesAreInvalid) {
  const char* const kInvalid =
      "********************* データファイル番号の入力が不正です。 *********************";
  // Entries 5 and 9 exist but are not on the four-row page, so their digits are refused. F and Y
  // have a meaning on the reuse prompt, not here.
  for (const char* key : {"5", "9", "\r", " ", "F", "J", "\t", "Y", "x"}) {
    Scenario s;
    s.write_index(8, numbered_entries(30));  // four rows
    s.keys().type_at_wait(key);
    s.run();
    // Stops the test here if no second screen was recorded, since the checks below read it.
    ASSERT_GE(s.keys().screens_at_waits().size(), 2u) << key;
    EXPECT_EQ(s.rows_at_wait(1, 1), std::string(kInvalid) + "\n") << key;
    EXPECT_EQ(first_label_at_wait(s, 1), "0001") << key;  // the rest stays as drawn
    EXPECT_EQ(s.cursor_row(), 6);
    EXPECT_EQ(s.cursor_column(), 18);
  }
}

TEST(FileSelection, EmptyCatalogueLeadsOnlyToTheExit) {
  Scenario s;
  s.write_index(25, {});
  for (const char* key : {"1", "M", "V", "\x1b", "Y"}) s.keys().type_at_wait(key);
  ProgramOutcome outcome = s.run();
  // The top entry stays 1 even with no entries, so paging an empty list cannot push it to 0 or
  // below.
  EXPECT_EQ(s.program().selection.top_entry, 1);
  EXPECT_SAME_TEXT(s.rows_at_wait(4, 2),
                   "メモラ手帖 MEMORA を終了します。よろしいですか？\n"
                   "     Esc/Y=終了する   N=終了しない\n");
  EXPECT_EQ(outcome.exit_status, 0);
}

// The name ends at the first space, and the base drops directories and extension. A dot inside a
// directory name cuts the base early, so "a.b\c.dat" gives "a", while leading "..\" parts are
// passed over. Files of the same name in different directories share one list file name.
TEST(FileSelection, BaseNamesOfDataFileNames) {
  struct Case {
    const char* field;
    const char* data_file;
    const char* base;
  };
  for (const Case& c :
       {Case{"eigo1.dat", "eigo1.dat", "eigo1"},
        Case{"data\\eigo1.dat  title", "data\\eigo1.dat", "eigo1"},
        Case{"data/eigo1.dat", "data/eigo1.dat", "eigo1"}, Case{"a.b\\c.dat", "a.b\\c.dat", "a"},
        Case{"x\\y\\noext", "x\\y\\noext", "noext"},
        Case{"..\\..\\up.dat", "..\\..\\up.dat", "up"}}) {
    ChosenDataFile chosen = choose_data_file({"0001", "", c.field, 0});
    EXPECT_EQ(chosen.data_file_name, c.data_file) << c.field;
    EXPECT_EQ(chosen.base_name, c.base) << c.field;
    EXPECT_EQ(chosen.list_file_name, std::string("temp\\") + c.base + ".tmp") << c.field;
  }
}

TEST(FileSelection, ALaterShorterCatalogueMovesTheTopEntryBack) {
  Scenario s;
  Program& p = s.program();
  p.catalogue.screen_height = 25;
  p.catalogue.read_count = 2;
  for (int i = 0; i < 5; ++i) p.catalogue.entries.push_back({"000" + std::to_string(i), "", "", 0});
  // Left over from a longer catalogue; with five entries on one page it has to come back to 1.
  p.selection.top_entry = 22;
  EXPECT_EQ(enter_file_selection(p), Step::show_file_selection);
  EXPECT_EQ(p.selection.row_count, 5);
  EXPECT_EQ(p.selection.top_entry, 1);
}

}  // namespace
}  // namespace memora::testing

namespace memora::testing {
namespace {

TEST(FileSelection, ACatalogueOfMoreThan299EntriesIsReadWhole) {
  Scenario s;
  s.write_index(25, numbered_entries(320));
  // 35 presses are enough, as 1 + 35 * 9 = 316 is cut to 320 - 9 + 1 = 312; the other five must
  // change nothing. The 9 then picks 312 + 8 = 320.
  for (int i = 0; i < 40; ++i) s.keys().type_at_wait("M");
  s.keys().type_at_wait("9");
  s.run();
  EXPECT_EQ(s.program().catalogue.entry_count(), 320);
  EXPECT_EQ(s.program().selection.top_entry, 312);
  EXPECT_EQ(s.program().chosen.data_file_name, "deck320.dat");
}

}  // namespace
}  // namespace memora::testing
