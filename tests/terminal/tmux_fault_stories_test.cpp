// Signals and job control against the real program in tmux: however the program is stopped or
// ended while it shows a screen, the terminal it leaves behind is usable. Skipped where tmux is
// not installed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "terminal/tmux_window.hpp"

namespace memora {
namespace {

using testing::Collection;
using testing::TmuxWindow;

// The process id the program's start wrote, once it is there.
pid_t program_id(const Collection& collection) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    pid_t id = 0;
    if (std::ifstream(collection.directory() / "memora.pid") >> id && id > 0) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return 0;
}

class TmuxFaultStories : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  }
};

// Whether a process has ended: it is gone, or a zombie its parent has not yet waited for.
bool has_ended(pid_t process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || stat.compare(name_end, 3, ") Z") == 0;
}

// A window that goes while its program still shows a screen ends the program first, while its
// terminal is still there, and is gone only once the program is: nothing a test started is left
// running after it, as programs hung up by the server were.
TEST_F(TmuxFaultStories, AWindowThatGoesEndsItsProgramFirst) {
  Collection collection(25);
  pid_t program = 0;
  {
    TmuxWindow window(collection, 80, 25);
    ASSERT_TRUE(window.wait_for_row(11, "ファイル番号"));
    program = program_id(collection);
    ASSERT_GT(program, 0);
  }
  EXPECT_TRUE(has_ended(program)) << "the program still runs after its window went";
}

TEST_F(TmuxFaultStories, SigtermWhileAScreenIsShownGivesTheTerminalBack) {
  Collection collection(25);
  TmuxWindow window(collection, 80, 25);
  ASSERT_TRUE(window.wait_for_row(11, "ファイル番号"));
  ASSERT_TRUE(window.alternate_screen());
  pid_t program = program_id(collection);
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTERM), 0);
  // Killed by the signal it was sent (128 + 15), on the shell's own screen, in canonical mode.
  ASSERT_TRUE(window.wait_for_text("exit=143")) << window.row(0);
  EXPECT_TRUE(window.wait_for_text("icanon echo"));
  EXPECT_FALSE(window.alternate_screen());
}

TEST_F(TmuxFaultStories, CtrlZSuspendsWithTheTerminalBackAndFgRepaintsTheScreen) {
  Collection collection(25);
  // Job control lets the shell take the stopped program back into the foreground; `read` holds
  // the shell at its own screen until the test presses Enter.
  TmuxWindow window(collection, 80, 25,
                    "set -m; memora; report stopped; read line; fg >/dev/null; report exit");
  ASSERT_TRUE(window.wait_for_row(11, "ファイル番号"));
  window.keys("Down");
  ASSERT_TRUE(window.wait_for_row(1, "#0002"));
  const std::vector<std::string> shown = window.screen();
  const std::string cursor = window.cursor();

  window.keys("C-z");
  // Stopped by SIGTSTP (128 + 20), the shell's screen back, in canonical mode with echo.
  ASSERT_TRUE(window.wait_for_text("stopped=148")) << window.row(0);
  EXPECT_TRUE(window.wait_for_text("icanon echo"));
  EXPECT_FALSE(window.alternate_screen());

  window.keys("Enter");
  ASSERT_TRUE(window.wait_until([&](const std::vector<std::string>& rows) {
    return rows == shown;
  })) << "after fg: "
      << window.row(1);
  EXPECT_TRUE(window.alternate_screen());
  EXPECT_EQ(window.cursor(), cursor);

  // It still takes keys, and leaves as usual.
  window.keys("Escape");
  ASSERT_TRUE(window.wait_for_row(0, "を終了します。よろしいですか"));
  window.keys("Y");
  EXPECT_TRUE(window.wait_for_text("exit=0"));
}

}  // namespace
}  // namespace memora
