// Stories run against the real program in a real terminal: tmux on a private server, keys sent
// with send-keys, screens read with capture-pane. Skipped where tmux is not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "textfile/cp932.hpp"

namespace memora {
namespace {

namespace fs = std::filesystem;

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command and gives its standard output.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  pclose(pipe);
  return out;
}

bool tmux_installed() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

// A working directory with index.dat and a DATA file of 40 questions.
class Collection {
 public:
  explicit Collection(int screen_height) {
    directory_ = fs::temp_directory_path() /
                 ("memora-tmux-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(directory_ / "temp");
    std::string index =
        "MEMORA catalogue\r\nscreen height: " + std::to_string(screen_height) + "\r\n";
    for (int i = 1; i <= 30; ++i) {
      char label[8];
      std::snprintf(label, sizeof label, "%04d", i);
      index += std::string("#") + label + " deck" + std::to_string(i) + ".dat  英単語の練習 " +
               std::to_string(i) + "\r\n";
    }
    write("index.dat", index);
    std::string data;
    for (int q = 1; q <= 40; ++q) {
      char number[8];
      std::snprintf(number, sizeof number, "%04d", q);
      data += std::string("Q#") + number + "#\r\n問題 " + std::to_string(q) + "\r\nA#" + number +
              "#\r\n答え " + std::to_string(q) + "\r\n";
    }
    write("deck1.dat", data);
  }
  ~Collection() { fs::remove_all(directory_); }
  const fs::path& directory() const { return directory_; }

 private:
  void write(const std::string& name, const std::string& utf8) {
    std::ofstream(directory_ / name, std::ios::binary) << utf8_to_cp932(utf8);
  }
  static inline int counter_ = 0;
  fs::path directory_;
};

// The program running in a tmux window of its own server; after it ends, the shell prints its
// exit status and whether the terminal is back in canonical mode with echo.
class TmuxWindow {
 public:
  TmuxWindow(const Collection& collection, int columns, int rows)
      : server_("memora-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++)) {
    std::string script = "cd " + shell_quoted(collection.directory().string()) +
                         " && LANG=C.UTF-8 " + shell_quoted(MEMORA_BINARY) +
                         "; echo \"exit=$?\"; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e "
                         "-icanon -e echo -e -echo | tr '\\n' ' '; echo; exec sleep 600";
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -s story " + shell_quoted("sh -c " + shell_quoted(script)));
  }
  ~TmuxWindow() { tmux("kill-server"); }

  std::string tmux(const std::string& arguments) const {
    return output_of("tmux -L " + server_ + " -f /dev/null " + arguments + " 2>/dev/null");
  }
  void keys(const std::string& key_names) const { tmux("send-keys -t story " + key_names); }
  void resize(int columns, int rows) const {
    tmux("resize-window -t story -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    std::istringstream lines(tmux("capture-pane -p -t story"));
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }
  std::string row(std::size_t r) const {
    std::vector<std::string> rows = screen();
    return r < rows.size() ? rows[r] : "";
  }
  bool alternate_screen() const { return tmux("display -p -t story '#{alternate_on}'") == "1\n"; }

  // Waits until the screen satisfies the test, up to a generous limit for slow machines.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& test) const {
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (test(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  bool wait_for_row(std::size_t r, const std::string& text) const {
    return wait_until([&](const std::vector<std::string>& rows) {
      return r < rows.size() && rows[r].find(text) != std::string::npos;
    });
  }

 private:
  static inline int counter_ = 0;
  std::string server_;
};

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
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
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
