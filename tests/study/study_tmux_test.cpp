// memora-study in a real terminal: tmux windows of 80x24 and 120x40.
#include <gtest/gtest.h>

#include <set>

#include "study_fixture.hpp"
#include "terminal/tmux_window.hpp"

namespace memora::study {
namespace {

using memora::testing::TmuxWindow;

std::string deck(int count) {
  std::vector<testing::Question> questions;
  for (int i = 1; i <= count; ++i) {
    questions.push_back({"question " + std::to_string(i), "answer " + std::to_string(i)});
  }
  return testing::data_file(questions);
}

std::string two_days(const testing::CollectionFolder& folder) {
  std::string study = std::string(MEMORA_STUDY_BINARY) + " --device test --no-fuzz";
  return "cd '" + folder.path().string() + "' && " + study +
         " --now 2026-03-01T09:00; echo first-session-$?; " + study +
         " --now 2026-03-02T09:00; echo second-session-$?";
}

TEST(StudyTmux, StepsSuspendBuryAnUndoAndTheNextDayDueCardsFirst) {
  if (!memora::testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  testing::CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", deck(25));
  memora::testing::Collection unused(24);
  TmuxWindow window(unused, 80, 24, two_days(folder));

  ASSERT_TRUE(window.wait_for_row(23, "deck.dat   due 0  new 20  learning 0")) << window.row(23);
  EXPECT_EQ(window.row(2), "question 1");
  window.keys("Space");
  ASSERT_TRUE(window.wait_for_row(22, "1 Again 1m  2 Hard 6m  3 Good 10m  4 Easy 8d"))
      << window.row(22);
  EXPECT_EQ(window.row(5), "answer 1");
  // Card 1 Again; cards 2 and 3 Good; then the grade of card 3 undone: it is shown again.
  window.keys("1 Space 3 Space 3");
  ASSERT_TRUE(window.wait_for_row(2, "question 4"));
  window.keys("u");
  ASSERT_TRUE(window.wait_for_row(2, "question 3"));
  EXPECT_TRUE(window.wait_for_text("The last grade is undone."));
  window.keys("Space 4");  // Easy instead: it leaves its steps for 8 days
  ASSERT_TRUE(window.wait_for_row(2, "question 4"));
  ASSERT_TRUE(window.wait_for_text("new 17  learning 2"));
  window.keys("s");  // card 4 suspended, card 5 buried: neither counts any more
  ASSERT_TRUE(window.wait_for_row(2, "question 5"));
  EXPECT_TRUE(window.wait_for_text("The card is suspended."));
  window.keys("b");
  ASSERT_TRUE(window.wait_for_row(2, "question 6"));
  ASSERT_TRUE(window.wait_for_text("new 15  learning 2"));
  // The rest Good: the new cards, then each card in its steps at once, as nothing else is left.
  for (int grades = 0; grades < 60 && window.row(2).rfind("question ", 0) == 0; ++grades) {
    std::string shown = window.row(2) + window.row(23);
    window.keys("Space 3");
    // Each grade changes the counts on the status line.
    ASSERT_TRUE(window.wait_until([&](const std::vector<std::string>& screen) {
      return screen.size() > 23 && screen[2] + screen[23] != shown;
    }));
  }
  ASSERT_TRUE(window.wait_for_text("Today's cards are done."));
  window.keys("?");
  ASSERT_TRUE(window.wait_for_text("undo the last grade, suspension or burial"));
  window.keys("Space q");  // the next session starts at once, on the next day

  // The next day: card 1 (Again, then Good twice: 1 day) is due first; the buried card is new
  // again, the suspended one is not shown.
  ASSERT_TRUE(window.wait_for_row(23, "deck.dat   due 1  new 6  learning 0")) << window.row(23);
  EXPECT_EQ(window.row(2), "question 1");
  window.keys("q");
  ASSERT_TRUE(window.wait_for_text("second-session-0"));
}

TEST(StudyTmux, ALargerWindowGivesTheCardEveryRow) {
  if (!memora::testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  testing::CollectionFolder folder;
  folder.write_index({"deck.dat"});
  std::string answer;
  for (int i = 1; i <= 60; ++i) answer += "line " + std::to_string(i) + "\r\n";
  // A question line of 150 columns: 70 letters, then 40 double-byte characters that meet the
  // window's right edge at column 120 (the 25th of them), never cut in half.
  std::string long_line = std::string(70, 'a');
  for (int i = 0; i < 40; ++i) long_line += "\x8a\xbf";  // 漢
  folder.write("deck.dat", "Q#0001#\r\n" + long_line + "\r\nA#\r\n" + answer);
  memora::testing::Collection unused(24);
  std::string study = std::string(MEMORA_STUDY_BINARY) + " --device test";
  TmuxWindow window(unused, 120, 40,
                    "cd '" + folder.path().string() + "' && " + study + "; echo ended");
  ASSERT_TRUE(window.wait_for_row(39, "deck.dat   due 0  new 1  learning 0")) << window.row(39);
  std::string kanji = "漢";
  std::string row_of_25;
  for (int i = 0; i < 25; ++i) row_of_25 += kanji;
  EXPECT_EQ(window.row(2), std::string(70, 'a') + row_of_25);
  EXPECT_EQ(window.row(3), row_of_25.substr(0, 15 * kanji.size()));
  EXPECT_EQ(window.row(1), std::string(120, '-'));
  window.keys("Enter");
  ASSERT_TRUE(window.wait_for_row(36, "line 31")) << window.row(36);
  window.keys("Down Down");
  ASSERT_TRUE(window.wait_for_row(36, "line 33")) << window.row(36);
  // Resized, the screen takes the window's new width and wraps its lines to it.
  window.keys("Up Up");
  window.resize(150, 40);
  ASSERT_TRUE(window.wait_for_row(1, std::string(150, '-'))) << window.row(1);
  EXPECT_EQ(window.row(2),
            std::string(70, 'a') + row_of_25 + row_of_25.substr(0, 15 * kanji.size()));
  window.resize(100, 40);
  ASSERT_TRUE(window.wait_for_row(1, std::string(100, '-'))) << window.row(1);
  EXPECT_EQ(window.row(2), std::string(70, 'a') + row_of_25.substr(0, 15 * kanji.size()));
  window.keys("q");
  ASSERT_TRUE(window.wait_for_text("ended"));
}

}  // namespace
}  // namespace memora::study
