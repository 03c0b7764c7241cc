// Stories run against the real program in a real terminal: tmux on a private server, keys sent
// with send-keys, screens read with capture-pane. Skipped where tmux is not installed.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/tmux_window.hpp"

namespace memora {
namespace {

using testing::Collection;
using testing::TmuxWindow;

// tmux draws East Asian ambiguous-width characters (the arrows) one cell wide; the renderer pads
// each with a blank so that everything after stays in its column.
const std::vector<std::string> kFirstPage = {
    "*************** データファイルを選択して、番号を入力して下さい。 ***************",
    "* 1#0001 deck1.dat  英単語の練習 1                                             *",
    "* 2#0002 deck2.dat  英単語の練習 2                                             *",
    "* 3#0003 deck3.dat  英単語の練習 3                                             *",
    "* 4#0004 deck4.dat  英単語の練習 4                                             *",
    "* 5#0005 deck5.dat  英単語の練習 5                                             *",
    "* 6#0006 deck6.dat  英単語の練習 6                                             *",
    "* 7#0007 deck7.dat  英単語の練習 7                                             *",
    "* 8#0008 deck8.dat  英単語の練習 8                                             *",
    "* 9#0009 deck9.dat  英単語の練習 9                                             *",
    "*****************************************↓ /N=次の行へ ** → /M=次の頁へ ********",
    "* ファイル番号 ＝                                                              *",
    "**************************************************** Esc/E=終了 ****************",
};

class TmuxStories : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TmuxStories, FileSelectionLooksRightInSmallAndLargeWindows) {
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    Collection collection(25);
    TmuxWindow window(collection, columns, rows);
    ASSERT_TRUE(window.wait_for_row(11, "ファイル番号")) << columns << "x" << rows;
    std::vector<std::string> screen = window.screen();
    ASSERT_GE(screen.size(), kFirstPage.size());
    for (std::size_t r = 0; r < kFirstPage.size(); ++r) {
      EXPECT_EQ(screen[r], kFirstPage[r]) << columns << "x" << rows << " row " << r;
    }
    for (std::size_t r = kFirstPage.size(); r < screen.size(); ++r) EXPECT_EQ(screen[r], "");
    EXPECT_EQ(window.tmux("display -p -t story '#{cursor_y},#{cursor_x}'"), "11,18\n");
  }
}

TEST_F(TmuxStories, ArrowKeysAndPageKeysMoveThePage) {
  Collection collection(25);
  TmuxWindow window(collection, 80, 25);
  ASSERT_TRUE(window.wait_for_row(1, "#0001"));
  const std::pair<const char*, const char*> moves[] = {
      {"Down", "#0002"},  {"Right", "#0011"}, {"NPage", "#0020"},
      {"PPage", "#0011"}, {"Up", "#0010"},    {"Left", "#0001"},
  };
  for (auto [key, first_row] : moves) {
    window.keys(key);
    EXPECT_TRUE(window.wait_for_row(1, first_row)) << key << " shows " << window.row(1);
  }
  // A function key is one unrecognised key: the invalid-number message, nothing else.
  window.keys("F5");
  EXPECT_TRUE(window.wait_for_row(0, "データファイル番号の入力が不正です"));
  EXPECT_EQ(window.row(1), kFirstPage[1]);
}

TEST_F(TmuxStories, EscThenYLeavesAndGivesTheTerminalBack) {
  Collection collection(25);
  TmuxWindow window(collection, 80, 25);
  ASSERT_TRUE(window.wait_for_row(11, "ファイル番号"));
  EXPECT_TRUE(window.alternate_screen());
  window.keys("Escape");
  ASSERT_TRUE(window.wait_for_row(0, "を終了します。よろしいですか"));
  window.keys("Y");
  ASSERT_TRUE(window.wait_for_row(0, "exit=0"));
  EXPECT_TRUE(window.wait_for_row(1, "icanon echo"));
  EXPECT_FALSE(window.alternate_screen());
}

TEST_F(TmuxStories, FullHeightScreenInAWindowOfThatHeightNeverScrolls) {
  Collection collection(25);
  TmuxWindow window(collection, 80, 25);
  ASSERT_TRUE(window.wait_for_row(1, "#0001"));
  window.keys("1");
  ASSERT_TRUE(window.wait_for_row(0, "既存の一覧ファイル･作業ファイルを使用しますか"))
      << window.row(0);
  window.keys("N");
  ASSERT_TRUE(window.wait_for_row(0, "問題を選択して、Enter/Space を押して下さい。"));
  std::vector<std::string> screen = window.screen();
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_NE(screen[1].find("0001"), std::string::npos) << screen[1];
  EXPECT_NE(screen[21].find("0021"), std::string::npos) << screen[21];
  EXPECT_NE(screen[24], "");
}

// ↓ on the question list's last row scrolls it by a row: tmux has a scroll region and is sent the
// shift, a terminal named otherwise is repainted, and both show the same screen.
TEST_F(TmuxStories, AQuestionListScrolledByARowShowsTheSameWithAndWithoutAScrollRegion) {
  std::vector<std::vector<std::string>> screens;
  for (const char* script : {TmuxWindow::kRunOnce, "TERM=dumb memora; report exit"}) {
    Collection collection(25);
    // Summaries that differ in every column, so that a repaint costs more than the shift.
    std::string data;
    for (int q = 1; q <= 40; ++q) {
      std::string number = std::to_string(10000 + q).substr(1);
      std::string text;
      for (int i = 0; i < 60; ++i) text += static_cast<char>('a' + (q * 7 + i * 11) % 26);
      data += "Q#" + number + "#\r\n" + text + "\r\nA#" + number + "#\r\nanswer\r\n";
    }
    collection.write_bytes("deck1.dat", data);
    TmuxWindow window(collection, 80, 25, script);
    ASSERT_TRUE(window.wait_for_row(1, "#0001"));
    window.keys("1");
    ASSERT_TRUE(window.wait_for_row(0, "既存の一覧ファイル･作業ファイルを使用しますか"));
    window.keys("N");
    ASSERT_TRUE(window.wait_for_row(21, "0021"));
    std::string downs;
    for (int n = 0; n < 23; ++n) downs += " Down";
    window.keys(downs);
    ASSERT_TRUE(window.wait_for_row(21, "0024")) << window.row(21);
    EXPECT_TRUE(window.wait_for_row(1, "0004")) << window.row(1);
    screens.push_back(window.screen());
  }
  EXPECT_EQ(screens[0], screens[1]);
}

TEST_F(TmuxStories, ResizingRedrawsTheScreen) {
  Collection collection(25);
  TmuxWindow window(collection, 80, 25);
  ASSERT_TRUE(window.wait_for_row(11, "ファイル番号"));
  window.resize(60, 10);
  ASSERT_TRUE(window.wait_for_row(9, "needs 80x13"));
  EXPECT_EQ(window.row(1), "* 1#0001 deck1.dat  英単語の練習 1");
  window.resize(120, 40);
  ASSERT_TRUE(window.wait_for_row(12, "Esc/E=終了"));
  std::vector<std::string> screen = window.screen();
  for (std::size_t r = 0; r < kFirstPage.size(); ++r) EXPECT_EQ(screen[r], kFirstPage[r]);
  EXPECT_EQ(screen[39], "");
}

}  // namespace
}  // namespace memora
