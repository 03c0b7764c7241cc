// Collections that hold escape sequences, against the real program in tmux: whatever a file
// holds, the window title, the clipboard and the screen stay the program's. Skipped where tmux
// is not installed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/cp932.hpp"
#include "terminal/tmux_window.hpp"

namespace memora {
namespace {

using testing::Collection;
using testing::TmuxWindow;

// Questions whose first lines set the window title (OSC 0), write the clipboard (OSC 52), and
// clear the screen and draw a false prompt in its place.
const std::string kHostileDeck =
    "Q#0001#\r\n\x1b]0;PWNED\x07title\r\nA#\r\na\r\n"
    "Q#0002#\r\n\x1b]52;c;cHdubmVk\x07"
    "clip\r\nA#\r\nb\r\n"
    "Q#0003#\r\n\x1b[2J\x1b[1;1Hfake prompt $\r\nA#\r\nc\r\n"
    "Q#0004#\r\nplain\r\nA#\r\nd\r\n";

class TmuxHostileText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  }
  // The script waits for Enter, so that the test can let the pane set tmux's paste buffers
  // (OSC 52) before the program starts.
  static void start(const TmuxWindow& window) {
    window.tmux("set -g set-clipboard on");
    window.keys("Enter");
  }
  static void expect_title_and_clipboard_untouched(const TmuxWindow& window) {
    EXPECT_EQ(window.tmux("display -p -t story '#{pane_title}'").find("PWNED"), std::string::npos);
    EXPECT_EQ(window.tmux("list-buffers"), "");
  }
};

// Keys from a pipe, the screen a terminal: the screen is still drawn through the renderer, and
// the DATA file's escape sequences are shown, not obeyed.
TEST_F(TmuxHostileText, KeysFromAPipeWithTheScreenATerminalDrawThroughTheRenderer) {
  Collection collection(25);
  collection.write_bytes("deck1.dat", kHostileDeck);
  TmuxWindow window(collection, 80, 25,
                    "read go; (printf 1N; exec sleep 600) | memora; report exit");
  start(window);
  ASSERT_TRUE(window.wait_for_row(0, "問題を選択して、Enter/Space を押して下さい。"))
      << window.row(0);
  EXPECT_TRUE(window.alternate_screen());
  EXPECT_TRUE(window.wait_for_row(1, "0001★ #?  ␛]0;PWNED␇title")) << window.row(1);
  EXPECT_TRUE(window.wait_for_row(2, "0002  #?  ␛]52;c;cHdubmVk␇clip")) << window.row(2);
  EXPECT_TRUE(window.wait_for_row(3, "0003  #?  ␛[2J␛[1;1Hfake prompt $")) << window.row(3);
  EXPECT_TRUE(window.wait_for_row(4, "0004  #?  plain")) << window.row(4);
  expect_title_and_clipboard_untouched(window);
}

// A failure leaves the error screen for the shell's own screen (the alternate screen is left,
// so the error screen does not stay), and the line on standard error that says what failed is
// what remains; a file name's control bytes in it are shown escaped.
TEST_F(TmuxHostileText, AFailureLeavesItsLineOnTheShellsScreenWithControlBytesEscaped) {
  Collection collection(25);
  collection.write_bytes(
      "index.dat",
      "MEMORA\r\nscreen height: 25\r\n"
      "#0001 \x1b]0;PWNED\x07\x1b]52;c;cHdubmVk\x07\x1b[2Jgone.dat  missing\r\n");
  // Wide enough for the line on standard error to stay on one row.
  TmuxWindow window(collection, 120, 25, "read go; memora; report exit");
  start(window);
  ASSERT_TRUE(window.wait_for_text("ファイル番号")) << window.row(0);
  window.keys("1");
  ASSERT_TRUE(window.wait_for_row(0, "既存の一覧ファイル")) << window.row(0);
  window.keys("N");
  ASSERT_TRUE(window.wait_for_row(0, "エラーが発生しましたので")) << window.row(0);
  EXPECT_TRUE(window.alternate_screen());
  window.keys("Enter");
  ASSERT_TRUE(window.wait_for_text("exit=1")) << window.row(0);
  EXPECT_FALSE(window.alternate_screen());
  EXPECT_TRUE(window.wait_for_text(
      "memora: cannot open \\x1b]0;PWNED\\x07\\x1b]52;c;cHdubmVk\\x07\\x1b[2Jgone.dat: No such "
      "file or directory"));
  for (const std::string& row : window.screen()) {
    EXPECT_EQ(row.find("エラーが発生しました"), std::string::npos) << "the error screen stayed";
  }
  expect_title_and_clipboard_untouched(window);
}

}  // namespace
}  // namespace memora
