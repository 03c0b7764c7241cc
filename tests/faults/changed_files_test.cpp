// A reuse shows only the DATA file's own answers: after the DATA file is edited or replaced
// (also by a copy that keeps its size and times), after a work file is cut, and after the DATA
// file is replaced while it is converted, the reuse rejects the list file and converts, or the
// conversion gives up, rather than showing an answer that is not the DATA file's.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "data/decks.hpp"
#include "screens/viewer_fixture.hpp"

namespace memora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kErrorRow = "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。";

// Question 1 has two answer lines, question 2 three; question 2 ends its work file.
const std::vector<std::string> kDeck = deck_lines({{1, 2}, {1, 3}});

// The deck with question 1's first answer line changed, of the same length in bytes.
std::vector<std::string> edited_deck() {
  std::vector<std::string> lines = kDeck;
  lines[3] = "解答 9-9";
  return lines;
}

// Converts deck.dat in a run of its own, as a user did some time before.
void convert_first(Scenario& s, const std::vector<std::string>& deck) {
  write_deck(s, 25, deck);
  type_at_waits(s.keys(), {"1", "N"});
  s.run();
  ASSERT_TRUE(s.exists("temp/DECK.TMP"));
}

// Enter on the reuse prompt, then question 1 opened: the rejection, and after it the conversion of
// the DATA file as it is now, whose question 1 shows the edited answer.
void expect_reuse_rejected_and_new_answer_shown() {
  LaterRun reuse;
  type_at_waits(reuse.keys, {"1", "\r", "x", "\r", "\r"});
  reuse.run();
  EXPECT_EQ(reuse.rows_at_wait(2, 4), kRejection);
  EXPECT_FALSE(reuse.program.reuse);
  EXPECT_EQ(reuse.screen.row_text(9), "解答 9-9");
  EXPECT_EQ(reuse.screen.row_text(10), "解答 1-2");
}

TEST(ChangedDataFile, EditedInPlaceJustAfterItsConversionIsConvertedAgain) {
  Scenario s;
  convert_first(s, kDeck);
  // At once, within the clock tick the list file was written in, as a script may.
  s.write_data("deck.dat", edited_deck());
  expect_reuse_rejected_and_new_answer_shown();
}

// cp -p, tar and rsync -t put a file of the old size and modification time under the name: a new
// inode, whose change time is when it was made.
TEST(ChangedDataFile, ReplacedByACopyOfTheSameSizeAndTimeIsConvertedAgain) {
  Scenario s;
  convert_first(s, kDeck);
  const fs::path deck = s.directory() / "deck.dat";
  s.write_data("copy.dat", edited_deck());
  ASSERT_EQ(fs::file_size(s.directory() / "copy.dat"), fs::file_size(deck));
  fs::last_write_time(s.directory() / "copy.dat", fs::last_write_time(deck));
  fs::rename(s.directory() / "copy.dat", deck);
  expect_reuse_rejected_and_new_answer_shown();
}

// The DATA file untouched since its conversion: its list file is reused, however soon.
TEST(ChangedDataFile, AnUntouchedDataFileIsReused) {
  Scenario s;
  convert_first(s, kDeck);
  LaterRun reuse;
  type_at_waits(reuse.keys, {"1", "\r", "\r", "\r"});
  reuse.run();
  EXPECT_TRUE(reuse.program.reuse);
  EXPECT_EQ(reuse.screen.row_text(9), "解答 1-1");
}

// The entry changed from a/deck.dat to b/deck.dat, an older file of the same base name: the list
// file temp/DECK.TMP is a's, and a reuse must not show a's questions under b.
TEST(ChangedDataFile, AListFileOfAnotherDataFileOfTheSameBaseNameIsRejected) {
  Scenario s;
  s.write_index(25, {"#0001 a/deck.dat  Deck"});
  s.write_data("a/deck.dat", kDeck);
  s.write_data("b/deck.dat", edited_deck());
  fs::last_write_time(s.directory() / "b/deck.dat",
                      fs::last_write_time(s.directory() / "a/deck.dat") - std::chrono::hours(1));
  type_at_waits(s.keys(), {"1", "N"});
  s.run();
  ASSERT_TRUE(s.exists("temp/DECK.TMP"));
  s.write_index(25, {"#0001 b/deck.dat  Deck"});

  LaterRun reuse;
  type_at_waits(reuse.keys, {"1", "\r", "x", "\r", "\r"});
  reuse.run();
  EXPECT_EQ(reuse.rows_at_wait(2, 4), kRejection);
  EXPECT_EQ(reuse.screen.row_text(9), "解答 9-9");
}

// A list file dated in the future (written on a machine whose clock ran ahead, or touched): the
// DATA file edited later, though still before that date, is converted again.
TEST(ChangedDataFile, AnEditAfterItsConversionIsSeenThoughTheListFileIsDatedInTheFuture) {
  Scenario s;
  convert_first(s, kDeck);
  fs::last_write_time(s.directory() / "temp/DECK.TMP",
                      fs::file_time_type::clock::now() + std::chrono::hours(24));
  s.write_data("deck.dat", edited_deck());
  expect_reuse_rejected_and_new_answer_shown();
}

// A list file written before the header recorded the DATA file is still taken by its name and its
// date: reused when it names the DATA file and is later than it, rejected otherwise.
TEST(ChangedDataFile, AListFileOfTheEarlierFormIsTakenByItsNameAndDate) {
  struct Case {
    std::string named;
    bool later;
    bool reused;
  };
  for (const Case& c : {Case{"deck.dat", true, true}, Case{"DECK.DAT", true, true},
                        Case{"other/deck.dat", true, false}, Case{"deck.dat", false, false}}) {
    SCOPED_TRACE(c.named + (c.later ? ", later" : ", earlier"));
    Scenario s;
    convert_first(s, kDeck);
    const std::string list = s.read_bytes("temp/DECK.TMP");
    const std::string questions = list.substr(list.find("\r\n"));
    s.write_bytes(
        "temp/DECK.TMP",
        sjis("作業ファイル,問題文開始,解答文開始,問題番号,問題文 (DATAfile=" + c.named + ")") +
            questions);
    if (!c.later) {
      fs::last_write_time(s.directory() / "temp/DECK.TMP",
                          fs::last_write_time(s.directory() / "deck.dat") - std::chrono::hours(1));
    }
    LaterRun reuse;
    type_at_waits(reuse.keys, {"1", "\r", "x", "\r", "\r"});
    reuse.run();
    EXPECT_EQ(reuse.program.reuse, c.reused);
    EXPECT_EQ(reuse.screen.row_text(9), "解答 1-1");
  }
}

// Another program cuts the list file short (": > temp/DECK.TMP") while its questions are listed;
// paging on to questions whose lines were mapped from the file then rejects the list file and
// converts the DATA file, where the program died of SIGBUS before.
TEST(CutListFile, ListingOnAfterTheListFileWasCutRejectsIt) {
  Scenario s;
  // 1,100 questions: more than one block of records is made from the list file.
  convert_first(s, deck_lines(std::vector<DeckQuestion>(1100, {1, 1})));
  LaterRun reuse;
  bool cut = false;
  reuse.keys.on_wait([&](int) {
    if (cut || reuse.program.screen != Screen::question_list) return;
    cut = true;
    fs::resize_file(s.directory() / "temp/DECK.TMP", 0);
  });
  type_at_waits(reuse.keys, {"1", "\r"});
  type_at_waits(reuse.keys, std::vector<std::string>(3, "N"));
  // The 48th page begins at question 1,009 and shows question 1,025, the first of the second block.
  type_at_waits(reuse.keys, std::vector<std::string>(48, "M"));
  type_at_waits(reuse.keys, {"x"});
  EXPECT_EQ(reuse.run().exit_status, 2);
  ASSERT_TRUE(cut);
  EXPECT_EQ(reuse.rows_at_wait(2 + 3 + 48, 4), kRejection);
  EXPECT_FALSE(reuse.program.reuse);
  EXPECT_EQ(reuse.program.screen, Screen::question_list);
  EXPECT_EQ(reuse.screen.row_text(1), "?#★0001★#?  問題 1-1" + std::string(55, ' ') + "★?");
}

// A work file cut at any byte after a question's text (a power cut, a full disk): opening that
// question from the reuse either rejects the list file or shows the whole answer, never a part of
// it as if whole. Question 1's answer ends before question 2's marker, question 2's with the file.
TEST(CutWorkFile, AReuseNeverShowsAnAnswerCutShort) {
  const std::string whole = decks::file_bytes(kDeck);
  const std::size_t question_2 = whole.find("Q#0002#");
  struct Opened {
    int question;
    std::size_t first_cut;  // the first byte of its answer marker
    std::size_t end;        // the first byte after its answer
    std::vector<std::string> answer;
  };
  for (const Opened& o :
       {Opened{1, whole.find("A#"), question_2, {"解答 1-1", "解答 1-2"}},
        Opened{
            2, whole.find("A#", question_2), whole.size(), {"解答 2-1", "解答 2-2", "解答 2-3"}}}) {
    for (std::size_t cut = o.first_cut; cut < o.end + (o.question == 1 ? 8 : 0); ++cut) {
      SCOPED_TRACE("question " + std::to_string(o.question) + " cut at " + std::to_string(cut));
      Scenario s;
      convert_first(s, kDeck);
      fs::resize_file(s.directory() / "temp/DECK.001", cut);
      LaterRun reuse;
      type_at_waits(reuse.keys, {"1", "\r"});
      if (o.question == 2) reuse.keys.type_at_wait("N");
      type_at_waits(reuse.keys, {"\r", "\r"});
      reuse.run();
      if (reuse.program.reuse) {
        std::vector<std::string> answer;
        for (const std::string& line : o.answer) answer.push_back(sjis(line));
        EXPECT_TRUE(reuse.program.viewer.answer_lines == answer);
      } else {
        EXPECT_EQ(reuse.rows_at_wait(o.question == 2 ? 4 : 3, 4), kRejection);
      }
    }
  }
}

// 100 questions of ten lines: work file 2 begins at DATA line 401 and the question list with it.
const std::vector<std::string> kLongDeck = uniform_deck(100);

struct Replacement {
  const char* name;
  const char* keys_at_450;  // the keys after 450 lines, ending in the exit confirmation
};

void PrintTo(const Replacement& r, std::ostream* os) {
  *os << r.name;
}

class ReplacedDuringTheConversion : public ::testing::TestWithParam<Replacement> {};

// deck.dat is replaced by rename (as an editor or memora-import does) while the exit confirmation
// waits; the user declines and the conversion goes on: on the question list it reads on in the
// file it opened, in the viewer it reopens the name at the old offset. Either way it must not
// publish a list file of what it read: the error screen says why, no list file is left, and the
// next reuse converts the new file.
TEST_P(ReplacedDuringTheConversion, EndsInTheErrorScreenWithoutAListFile) {
  Scenario s;
  write_deck(s, 25, kLongDeck);
  type_at_waits(s.keys(), {"1", "N"});
  s.keys().type_after_lines(450, GetParam().keys_at_450);
  bool replaced = false;
  s.keys().on_wait([&](int) {
    if (replaced || s.program().loading != LoadingPhase::reading) return;
    replaced = true;
    std::vector<std::string> edited = kLongDeck;
    edited[5] = "解答 9-9";
    s.write_data("deck.new", edited);
    fs::rename(s.directory() / "deck.new", s.directory() / "deck.dat");
  });
  s.keys().type_at_wait("N");
  ProgramOutcome outcome = s.run();
  ASSERT_TRUE(replaced);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(s.row(0), kErrorRow);
  EXPECT_NE(outcome.closing_note.text.find("deck.dat changed while it was converted"),
            std::string::npos)
      << outcome.closing_note.text;
  EXPECT_FALSE(s.exists("temp/DECK.TMP"));
  EXPECT_FALSE(s.exists("temp/DECK.TMP.NEW"));

  LaterRun reuse;
  type_at_waits(reuse.keys, {"1", "\r", "x", "\r", "\r"});
  reuse.run();
  EXPECT_EQ(reuse.rows_at_wait(2, 4), kRejection);
  EXPECT_EQ(reuse.screen.row_text(9), "解答 9-9");
}

INSTANTIATE_TEST_SUITE_P(, ReplacedDuringTheConversion,
                         ::testing::Values(Replacement{"on_the_question_list", "E"},
                                           Replacement{"in_the_viewer", "\rE"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace memora::testing
