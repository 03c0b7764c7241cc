/*
 * Runs the program against scripted keys to check the exit question, the reuse prompt, the error
 * screen and the memory use of the key loop. A scenario gets its files and keys first, then run(),
 * and is examined afterwards. Screens are numbered by the wait at which they stood: 0 is the
 * selection, and each key typed at a wait leads to the next number. The exit status tells how a
 * run ended: 0 for a confirmed exit, 1 for a failure, 2 when the script ran out.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include "support/scenario.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

const char* const kExitQuestion = "メモラ手帖 MEMORA を終了します。よろしいですか？";
const char* const kReuseQuestion =
    "既存の一覧ファイル･作業ファイルを使用しますか？ 選択して下さい。";

// Entry 2 names a file that is not created here, so tests that convert must choose entry 1.
void write_two_decks(Scenario& s) {
  s.write_index(25, {"#0001 one.dat  One", "#0002 two.dat  Two"});
  s.write_data("one.dat", {"Q#0001#", "What?", "A#", "That."});
}

TEST(ExitConfirmation, OnlyEscAndYEndTheProgram) {
  for (const char* key : {"\x1b", "Y", "y"}) {
    Scenario s;
    write_two_decks(s);
    s.keys().type_at_wait("E");
    s.keys().type_at_wait(key);
    ProgramOutcome outcome = s.run();
    EXPECT_EQ(outcome.exit_status, 0) << key;
    EXPECT_EQ(s.row(0), kExitQuestion);
    EXPECT_EQ(s.row(1), "     Esc/Y=終了する   N=終了しない");
  }
  // E and e are listed because the key that asks the question must not also confirm it: pressed
  // twice, it leads back to the selection.
  for (const char* key : {"N", "n", "\r", " ", "E", "e", "q"}) {
    Scenario s;
    write_two_decks(s);
    s.keys().type_at_wait("e");
    s.keys().type_at_wait(key);
    ProgramOutcome outcome = s.run();
    EXPECT_EQ(outcome.exit_status, 2) << key;  // declined; the script then ends at the selection
    EXPECT_EQ(s.rows_at_wait(2, 1), s.rows_at_wait(0, 1)) << key;
  }
}

// A DOS arrow key arrives as two bytes, a zero and a scan code, here M for the right arrow. The
// zero declines the question; the M left over reaches the selection, which pages from entry 1 to
// 12 - 9 + 1 = 4.
TEST(ExitConfirmation, ADosVArrowDeclinesAndThenTurnsThePage) {
  Scenario s;
  std::vector<std::string> entries = numbered_entries(12);
  s.write_index(25, entries);
  s.keys().type_at_wait("\x1b");
  // The length is given because a string built from the bare literal would stop at the zero byte
  // and be empty.
  s.keys().type_at_wait(std::string("\0M", 2));
  s.run();
  EXPECT_EQ(s.program().selection.top_entry, 4);  // the last page of 12 entries
  EXPECT_EQ(s.row_at_wait(2, 1).substr(4, 4), "0004");
}

TEST(ExitConfirmation, DecliningReturnsToTheSamePage) {
  std::vector<std::string> entries = numbered_entries(20);
  Scenario s;
  s.write_index(25, entries);
  for (const char* key : {"M", "\x1b", "N"}) s.keys().type_at_wait(key);
  s.run();
  EXPECT_SAME_TEXT(s.rows_at_wait(3, 14), s.rows_at_wait(1, 14));
}

TEST(ReusePrompt, ShowsItsFiveLinesAndWaitsAfterTheQuestion) {
  Scenario s;
  write_two_decks(s);
  s.keys().type_at_wait("1");
  s.run();
  EXPECT_SAME_TEXT(s.rows(6), std::string(kReuseQuestion) + "\n" +
                                  "Y/Enter/↑ : 既存のファイルを使用する。\n"
                                  "N/Space/↓ : 既存のファイルを使用せず、新規に作成する。\n"
                                  "F          : DATAファイル選択画面に戻る。\n"
                                  "E/Esc      : MEMORA を終了する。\n"
                                  "\n");
  // The cursor returns to the question's row although the key list is drawn below it.
  EXPECT_EQ(s.cursor_row(), 0);
  EXPECT_EQ(s.cursor_column(), 66);
}

TEST(ReusePrompt, KeysThatUseTheExistingFiles) {
  for (const char* key : {"Y", "y", "\r", "\x0b", "B", "b", "H"}) {
    Scenario s;
    write_two_decks(s);
    s.keys().type_at_wait("1");
    s.keys().type_at_wait(key);
    s.run();
    // No list file exists yet: the rejection screen says so and waits.
    EXPECT_EQ(s.row_at_wait(2, 0), "既存の一覧ファイル(temp\\one.tmp)が、") << key;
  }
}

TEST(ReusePrompt, KeysThatStartANewConversion) {
  for (const char* key : {"N", "n", " ", "\x0a", "P"}) {
    Scenario s;
    write_two_decks(s);
    s.keys().type_at_wait("1");
    s.keys().type_at_wait(key);
    s.run();
    EXPECT_TRUE(s.exists("temp/ONE.001")) << key;
    EXPECT_TRUE(s.exists("temp/ONE.TMP")) << key;
  }
}

TEST(ReusePrompt, OtherKeysChangeNothing) {
  Scenario s;
  write_two_decks(s);
  s.keys().type_at_wait("1");
  for (const char* key : {"1", "9", "J", "\t", "\x08", "\x0c", "q", "0"})
    s.keys().type_at_wait(key);
  s.run();
  const auto& screens = s.keys().screens_at_waits();
  // Screen 0 is the selection and 1 the untouched prompt; the eight ignored keys add screens 2 to
  // 9.
  for (std::size_t n = 2; n < screens.size(); ++n) {
    EXPECT_SAME_TEXT(s.rows_at_wait(n, 6), s.rows_at_wait(1, 6)) << n;
  }
  EXPECT_EQ(s.cursor_column(), 66);
  EXPECT_FALSE(s.exists("temp/ONE.001"));
}

TEST(ReusePrompt, FGoesBackToTheSamePageAndEscAsksToExit) {
  std::vector<std::string> entries = numbered_entries(20);
  Scenario s;
  s.write_index(25, entries);
  for (const char* key : {"M", "2", "F", "2", "e", "n"}) s.keys().type_at_wait(key);
  s.run();
  EXPECT_SAME_TEXT(s.rows_at_wait(3, 14), s.rows_at_wait(1, 14));  // F: the page it came from
  EXPECT_EQ(s.row_at_wait(5, 0), kExitQuestion);                   // e on the prompt
  EXPECT_SAME_TEXT(s.rows_at_wait(6, 6), s.rows_at_wait(4, 6));    // declined: the prompt again
}

TEST(ErrorScreen, AFailureShowsItAndEndsAfterAKey) {
  Scenario s;
  s.write_index(25, {"#0001 absent.dat"});
  s.keys().type_at_wait("1");
  // Choosing the entry still leads to the prompt although its file is absent; the failure comes
  // once N starts the conversion that opens it.
  s.keys().type_at_wait("N");
  s.keys().type_at_wait("x");
  ProgramOutcome outcome = s.run();
  EXPECT_SAME_TEXT(s.rows(3),
                   "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。\n"
                   "  何かキーを押して下さい。\n"
                   "\n");
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(
      outcome.closing_note.text,
      "memora: cannot open absent.dat: No such file or directory; line 3 of index.dat names it");
  EXPECT_EQ(s.keys().waits(), 3);
}

TEST(ControlLoop, ThousandsOfKeysLeaveTheStackAndHeapFlat) {
  Scenario s;
  std::vector<std::string> entries = numbered_entries(30);
  s.write_index(25, entries);
  // Recorded screens would pile up on the heap and hide whether the program itself grows.
  s.keys().keep_screens_at_waits(false);
  // Every screen before a conversion, round and round: page, choose, back, ask to exit, decline.
  const std::vector<std::string> round = {"M", "V", "1", "F", "2", "\x1b", "n", "q", "E", "N"};
  constexpr int kKeys = 100000;
  // The first round starts at the selection but ends at the reuse prompt, where later rounds
  // begin; F brings the selection back. N and n must fall on the exit question, because at the
  // prompt they would start a conversion.
  for (int i = 0; i < kKeys; ++i)
    s.keys().type_at_wait(round[static_cast<std::size_t>(i) % round.size()]);
  std::uintptr_t spread_after_first_round = 0;
  std::size_t heap_early = 0;
  std::size_t heap_late = 0;
  s.keys().on_wait([&](int wait) {
    if (wait == static_cast<int>(round.size())) spread_after_first_round = s.keys().stack_spread();
    if (wait == kKeys / 10) heap_early = mallinfo2().uordblks;
    if (wait == kKeys - 10) heap_late = mallinfo2().uordblks;
  });
  ProgramOutcome outcome = s.run();
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_GE(s.keys().waits(), kKeys);
  // If handling a key nested one call deeper each time, the spread would have widened since the
  // first round.
  EXPECT_EQ(s.keys().stack_spread(), spread_after_first_round);
  EXPECT_LT(s.keys().stack_spread(), 4096u);
  // The script itself shrinks as it is typed; the program's own memory must not grow.
  EXPECT_LE(heap_late, heap_early + 64 * 1024);
}

}  // namespace
}  // namespace memora::testing
