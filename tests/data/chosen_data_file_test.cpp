// The names a chosen catalogue entry gives: the DATA file, its work files and its list file.

#include "data/chosen_data_file.hpp"

#include <gtest/gtest.h>

#include "encoding/cp932.hpp"
#include "support/scenario.hpp"
#include "textfile/failure.hpp"

namespace memora::testing {
namespace {

ChosenDataFile chosen_from(const std::string& field) {
  return choose_data_file({"0001", "", field, 0});
}

// Each of these kanji ends in the byte 0x5C, the code of "\"; ｿ is a single byte.
TEST(ChosenDataFile, TheSecondByteOfAKanjiIsNoDirectorySeparator) {
  struct Case {
    std::string name;
    std::string base;
  };
  for (const Case& c :
       {Case{sjis("予定表.dat"), sjis("予定表")}, Case{sjis("時刻表.dat"), sjis("時刻表")},
        Case{sjis("data\\ソフト.dat"), sjis("ソフト")},
        Case{sjis("能力/予定表.dat"), sjis("予定表")}, Case{sjis("表"), sjis("表")},
        Case{sjis("ｿ表.dat"), sjis("ｿ表")},
        // A lead byte that "/" or "." follows starts no character.
        Case{"x\x81/b.dat", "b"}, Case{"x\x81.dat", "x\x81"}}) {
    ChosenDataFile chosen = chosen_from(c.name);
    EXPECT_EQ(chosen.data_file_name, c.name);
    EXPECT_EQ(chosen.base_name, c.base) << cp932_to_utf8(c.name);
    EXPECT_EQ(chosen.work_file_base, "temp\\" + c.base + ".");
    EXPECT_EQ(chosen.list_file_name, "temp\\" + c.base + ".tmp");
  }
}

// The base name lies between the last separator before the first "." and that "."; where that is
// empty, it is taken after the last separator of the whole name instead.
TEST(ChosenDataFile, ANameThatWouldGiveAnEmptyBaseNameTakesItAfterTheLastSeparator) {
  struct Case {
    const char* name;
    const char* base;
  };
  for (const Case& c :
       {Case{"eigo1.dat", "eigo1"}, Case{"a.b\\c.dat", "a"}, Case{"x\\y\\noext", "noext"},
        Case{"./x.dat", "x"}, Case{"../x.dat", "x"}, Case{"..\\..\\up.dat", "up"},
        Case{".\\sub.d\\x.y.dat", "x"}, Case{"../notes", "notes"}}) {
    EXPECT_EQ(chosen_from(c.name).base_name, c.base) << c.name;
  }
  EXPECT_EQ(chosen_from(sjis("./予定表.dat")).base_name, sjis("予定表"));
}

TEST(ChosenDataFile, ANameThatStillGivesNoBaseNameIsRefused) {
  for (const char* field : {".x.dat", ".dat", "dir/.x.dat", "./.x.dat", "dir/", " leading-blank"}) {
    try {
      chosen_from(field);
      ADD_FAILURE() << field << " was accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 'F') << field;
    }
  }
}

// Entry 1 is converted; entry 2, whose kanji name once gave the same work files, then offers no
// list file to reuse and shows its own question.
TEST(ChosenDataFile, TwoKanjiNamesKeepTheirWorkFilesApart) {
  Scenario s;
  s.write_index(25, {"#0001 予定表.dat  Plans", "#0002 時刻表.dat  Timetable"});
  s.write_data(sjis("予定表.dat"), {"Q#0001#", "plans question", "A#", "plans answer"});
  s.write_data(sjis("時刻表.dat"), {"Q#0001#", "timetable question", "A#", "timetable answer"});
  for (const char* key : {"1", "N", "F", "2", "Y", "\r"}) s.keys().type_at_wait(key);
  s.run();
  EXPECT_TRUE(s.exists(sjis("temp/予定表.TMP")));
  EXPECT_TRUE(s.exists(sjis("temp/時刻表.TMP")));
  EXPECT_FALSE(s.exists("temp/.TMP"));
  EXPECT_FALSE(s.program().reuse);  // nothing of entry 1 was offered
  ASSERT_EQ(s.program().table.question_count, 1);
  EXPECT_EQ(s.program().table.entry(1).summary, " timetable question");
}

TEST(ChosenDataFile, ChoosingANameWithoutBaseNameShowsTheErrorScreen) {
  Scenario s;
  s.write_index(25, {"#0001 .hidden.dat"});
  s.write_data(".hidden.dat", {"Q#0001#", "A#"});
  s.keys().type_at_wait("1");
  s.keys().type_at_wait("x");
  ProgramOutcome outcome = s.run();
  EXPECT_EQ(s.row(0), "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。");
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.closing_note.text, "memora: .hidden.dat gives no base name for its work files");
  EXPECT_EQ(s.keys().waits(), 2);
  EXPECT_TRUE(std::filesystem::is_empty(s.directory() / "temp"));
}

}  // namespace
}  // namespace memora::testing
