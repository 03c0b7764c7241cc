#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

#include "faults/program_process.hpp"
#include "support/text_difference.hpp"
#include "support/workspace.hpp"
#include "textfile/cp932.hpp"

namespace memora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kIndex = "MEMORA\r\nscreen height: 25\r\n#0001 deck.dat\r\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Questions of question_lines text lines each, every line shorter than 120 bytes and ending in
// CR LF, so that the work files hold the DATA bytes unchanged.
std::string data_file(int questions, int question_lines) {
  std::string data;
  for (int q = 1; q <= questions; ++q) {
    std::string number = std::to_string(q % 10000 + 10000).substr(1);
    data += "Q#" + number + "#\r\n";
    for (int l = 1; l <= question_lines; ++l) data += "question " + number + " line\r\n";
    data += "A#\r\n";
  }
  return data;
}

// A working directory with index.dat, deck.dat and temp/.
struct Workspace {
  TemporaryDirectory directory{"memora-faults"};
  explicit Workspace(const std::string& data) {
    write_file(path() / "index.dat", kIndex);
    write_file(path() / "deck.dat", data);
    fs::create_directory(path() / "temp");
  }
  const fs::path& path() const { return directory.path(); }
  // The work files in order of their numbers.
  std::string work_files() const {
    std::string bytes;
    for (int k = 1; fs::exists(work_file(k)); ++k) bytes += read_file(work_file(k));
    return bytes;
  }
  fs::path work_file(int k) const {
    return path() / "temp" / ("DECK." + std::to_string(k + 1000).substr(1));
  }
};

bool error_screen_shown(const std::string& console) {
  return console.find(utf8_to_cp932("エラーが発生しましたので")) != std::string::npos;
}

TEST(Termination, ASignalDuringAConversionLeavesTheLinesWrittenSoFar) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    const std::string data = data_file(40'000, 8);
    Workspace w(data);
    ProgramProcess program(w.path(), {});
    program.type("1N");  // standard input stays open: the program never sees its end
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(w.work_file(3)) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    program.send(signal_number);
    int status = program.wait();

    if (signal_number == SIGHUP) {
      // A hang-up is the keyboard ending: status 2, as when standard input ends.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 2);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), signal_number);
    }
    ASSERT_FALSE(fs::exists(w.path() / "temp" / "DECK.TMP")) << "the conversion had ended";
    std::string written = w.work_files();
    EXPECT_EQ(data.compare(0, written.size(), written), 0) << "the work files are no prefix";
    EXPECT_TRUE(written.ends_with("\r\n")) << "the last line was cut";
    for (int k = 1; fs::exists(w.work_file(k)); ++k) {
      EXPECT_GT(fs::file_size(w.work_file(k)), 0u) << "work file " << k << " lost its lines";
    }
    EXPECT_SAME_TEXT(read_file(w.path() / "deck.dat"), data);
  }
}

TEST(FullDisk, AFileThatCannotGrowEndsInTheErrorScreenAndSaysSo) {
  struct Case {
    const char* what;
    std::string data;
    long limit;
    const char* message;
  };
  // A long question fills its work file; many short ones fill the list file, whose lines are longer
  // than the questions they stand for.
  for (const Case& c : {Case{"work file", data_file(2, 5000), 64 * 1024,
                             "memora: cannot write TEMP\\DECK.001: File too large"},
                        Case{"list file", data_file(3000, 0), 48 * 1024,
                             "memora: cannot write TEMP\\DECK.TMP: File too large"}}) {
    SCOPED_TRACE(c.what);
    Workspace w(c.data);
    ProgramProcess program(w.path(), {.file_size_limit = c.limit});
    program.type("1N");
    program.end_keys();
    int status = program.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(program.standard_error(), std::string(c.message) + "\n");
    EXPECT_TRUE(error_screen_shown(program.console()));
  }
}

TEST(ReadOnlyFiles, AReadOnlyTempEndsInTheErrorScreenAndSaysSo) {
  if (auto why = unprivileged_run_unavailable(); !why.empty()) GTEST_SKIP() << why;
  Workspace w(data_file(10, 2));
  const fs::perms readable =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  fs::permissions(w.path() / "index.dat", readable);  // whatever the umask
  fs::permissions(w.path() / "deck.dat", readable);
  fs::permissions(w.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(w.path() / "temp", fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  ProgramProcess program(w.path(), {.unprivileged = true});
  program.type("1N");
  program.end_keys();
  int status = program.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(program.standard_error(), "memora: cannot create TEMP\\DECK.001: Permission denied\n");
  EXPECT_TRUE(error_screen_shown(program.console()));
  EXPECT_TRUE(fs::is_empty(w.path() / "temp"));
}

TEST(ReadOnlyFiles, ReadOnlyDataAndIndexFilesAreConvertedAndLeftAsTheyAre) {
  if (auto why = unprivileged_run_unavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string data = data_file(500, 3);
  Workspace w(data);
  const fs::perms read_only = fs::perms::owner_read | fs::perms::others_read;
  fs::permissions(w.path() / "index.dat", read_only);
  fs::permissions(w.path() / "deck.dat", read_only);
  fs::permissions(w.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  fs::permissions(w.path() / "temp", fs::perms::all);
  ProgramProcess program(w.path(), {.unprivileged = true});
  program.type("1N");
  program.end_keys();
  int status = program.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << program.standard_error();  // the keys ran out
  EXPECT_EQ(program.standard_error(), "");
  EXPECT_SAME_TEXT(w.work_files(), data);
  EXPECT_TRUE(fs::exists(w.path() / "temp" / "DECK.TMP"));
  EXPECT_SAME_TEXT(read_file(w.path() / "deck.dat"), data);
  EXPECT_SAME_TEXT(read_file(w.path() / "index.dat"), kIndex);
  EXPECT_EQ(files_outside_temp(w.path()), (std::vector<std::string>{"deck.dat", "index.dat"}));
}

}  // namespace
}  // namespace memora::testing
