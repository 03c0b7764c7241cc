#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include "encoding/cp932.hpp"
#include "faults/program_process.hpp"
#include "support/list_agreement.hpp"
#include "support/text_difference.hpp"
#include "support/workspace.hpp"

namespace memora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kIndex = "MEMORA\r\nscreen height: 25\r\n#0001 deck.dat\r\n";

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

// How a run of the program on given keys ended: the keyboard ends after them.
struct Ended {
  int status;
  std::string console;
  std::string standard_error;
};
Ended run_on_keys(const Workspace& w, const std::string& keys, const ProcessLimits& limits = {}) {
  ProgramProcess program(w.path(), limits);
  program.type(keys);
  program.end_keys();
  int status = program.wait();
  return {status, program.console(), program.standard_error()};
}

bool rejection_shown(const std::string& console) {
  return console.find(utf8_to_cp932("既存の一覧ファイル(temp\\deck.tmp)が、")) != std::string::npos;
}

// Choosing deck.dat with Enter on the reuse prompt, a key for the rejection screen if it comes.
const std::string kReuseKeys = "1\rx";

TEST(FullDisk, AFileThatCannotGrowEndsInTheErrorScreenAndTheNextReuseRejectsTheListFile) {
  struct Case {
    const char* what;
    std::string data;
    long limit;
    const char* message;
  };
  // A long question fills its work file; many short ones fill the list file, whose lines are longer
  // than the questions they stand for.
  for (const Case& c : {Case{"work file", data_file(2, 5000), 64 * 1024,
                             "memora: cannot write temp/DECK.001: File too large"},
                        Case{"list file", data_file(3000, 0), 48 * 1024,
                             "memora: cannot write temp/DECK.TMP.NEW: File too large"}}) {
    SCOPED_TRACE(c.what);
    // An earlier conversion of another deck.dat left its files complete.
    Workspace w(data_file(300, 2));
    ASSERT_EQ(WEXITSTATUS(run_on_keys(w, "1N").status), 2);
    ASSERT_TRUE(fs::exists(w.path() / "temp" / "DECK.TMP"));
    write_file(w.path() / "deck.dat", c.data);

    Ended full = run_on_keys(w, "1N", {.file_size_limit = c.limit});
    ASSERT_TRUE(WIFEXITED(full.status));
    EXPECT_EQ(WEXITSTATUS(full.status), 1);
    EXPECT_EQ(full.standard_error, std::string(c.message) + "\n");
    EXPECT_TRUE(error_screen_shown(full.console));
    EXPECT_FALSE(fs::exists(w.path() / "temp" / "DECK.TMP"));
    EXPECT_FALSE(fs::exists(w.path() / "temp" / "DECK.TMP.NEW"));

    Ended reuse = run_on_keys(w, kReuseKeys);
    EXPECT_TRUE(rejection_shown(reuse.console));
    EXPECT_EQ(list_file_disagreement(w.path() / "temp"), "");
  }
}

const fs::perms kWritableByOthers = fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::others_read | fs::perms::others_write;

// Lets another user (the unprivileged program) read index.dat and deck.dat, whatever the umask,
// and enter the collection's folder, and makes temp/ read-only: nothing can be created or removed
// in it, and its files can be written only where their own modes allow.
void make_temp_read_only_for_others(const Workspace& w) {
  const fs::perms readable =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  fs::permissions(w.path() / "index.dat", readable);
  fs::permissions(w.path() / "deck.dat", readable);
  fs::permissions(w.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(w.path() / "temp", fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
}

TEST(ReadOnlyFiles, AReadOnlyTempEndsInTheErrorScreenAndSaysSo) {
  if (auto why = unprivileged_run_unavailable(); !why.empty()) GTEST_SKIP() << why;
  Workspace w(data_file(10, 2));
  make_temp_read_only_for_others(w);
  ProgramProcess program(w.path(), {.unprivileged = true});
  program.type("1N");
  program.end_keys();
  int status = program.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(program.standard_error(),
            "memora: cannot create temp/DECK.001: Permission denied; MEMORA writes its work files "
            "into temp: make it "
            "writable, or copy the collection to a folder you can write\n");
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
  EXPECT_EQ(program.standard_error(), ProgramProcess::kKeysEndedLine);
  EXPECT_SAME_TEXT(w.work_files(), data);
  EXPECT_TRUE(fs::exists(w.path() / "temp" / "DECK.TMP"));
  EXPECT_SAME_TEXT(read_file(w.path() / "deck.dat"), data);
  EXPECT_SAME_TEXT(read_file(w.path() / "index.dat"), kIndex);
  EXPECT_EQ(files_outside_temp(w.path()), (std::vector<std::string>{"deck.dat", "index.dat"}));
}

// The work files and list file in temp/, by name.
std::map<std::string, std::string> temp_files(const Workspace& w) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(w.path() / "temp")) {
    files[entry.path().filename().string()] = read_file(entry.path());
  }
  return files;
}

void restore_temp(const Workspace& w, const std::map<std::string, std::string>& files) {
  fs::remove_all(w.path() / "temp");
  fs::create_directory(w.path() / "temp");
  for (const auto& [name, bytes] : files) write_file(w.path() / "temp" / name, bytes);
}

// Whether temp/ holds a list file with exactly the work files it was written with.
bool holds_conversion(const std::map<std::string, std::string>& now,
                      const std::map<std::string, std::string>& complete) {
  for (const auto& [name, bytes] : complete) {
    auto found = now.find(name);
    if (found == now.end() || found->second != bytes) return false;
  }
  return true;
}

// SIGKILL leaves the program no moment to tidy up. Killed at moments spread over the conversion of
// a changed deck.dat (its work files, its list file, and before and after), temp/ holds either the
// earlier conversion's files whole, or the new one's whole, or no list file; and the next reuse
// shows the new conversion, or rejects the list file (none, or the earlier one's, which is of the
// DATA file before the change) and converts.
TEST(Termination, AConversionKilledAtAnyMomentLeavesNoListFileBesideOtherWorkFiles) {
  const std::string earlier = data_file(3000, 2);
  const std::string changed = data_file(2000, 5);
  Workspace w(earlier);
  ASSERT_EQ(WEXITSTATUS(run_on_keys(w, "1N").status), 2);
  const std::map<std::string, std::string> earlier_files = temp_files(w);
  write_file(w.path() / "deck.dat", changed);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(WEXITSTATUS(run_on_keys(w, "1N").status), 2);
  const auto whole_run = std::chrono::steady_clock::now() - started;
  const std::map<std::string, std::string> changed_files = temp_files(w);
  ASSERT_TRUE(changed_files.count("DECK.TMP"));

  constexpr int kMoments = 24;
  int rejected = 0;
  for (int moment = 0; moment < kMoments; ++moment) {
    SCOPED_TRACE("moment " + std::to_string(moment));
    restore_temp(w, earlier_files);
    {
      ProgramProcess program(w.path(), {});
      program.type("1N");  // standard input stays open: only the signal ends it
      std::this_thread::sleep_for(whole_run * moment / (kMoments - 4));
      program.send(SIGKILL);
      program.wait();
    }
    const std::map<std::string, std::string> left = temp_files(w);
    const bool has_list = left.count("DECK.TMP") > 0;
    EXPECT_TRUE(!has_list || holds_conversion(left, earlier_files) ||
                holds_conversion(left, changed_files))
        << "a list file beside work files it was not written with";
    EXPECT_EQ(list_file_disagreement(w.path() / "temp"), "");

    // The earlier conversion's list file records the DATA file as it was before the change: a
    // reuse rejects it, as it rejects no list file, and converts the file as it is.
    const bool earlier_list = has_list && holds_conversion(left, earlier_files);
    Ended reuse = run_on_keys(w, kReuseKeys);
    EXPECT_EQ(rejection_shown(reuse.console), !has_list || earlier_list);
    rejected += !has_list;
    EXPECT_EQ(list_file_disagreement(w.path() / "temp"), "");
    EXPECT_TRUE(holds_conversion(temp_files(w), changed_files));
  }
  std::cout << rejected << " of " << kMoments << " kills left no list file\n";
}

// Where temp/ cannot be written (only its files can), nothing is removed: an old list file is
// emptied before any work file is written, so a conversion that then fails leaves no list file
// that a reuse would pair with the new work files.
TEST(ReadOnlyFiles, InAReadOnlyTempTheOldListFileIsEmptiedBeforeAnyWorkFileIsWritten) {
  if (auto why = unprivileged_run_unavailable(); !why.empty()) GTEST_SKIP() << why;
  Workspace w(data_file(150, 2));  // two work files
  ASSERT_EQ(WEXITSTATUS(run_on_keys(w, "1N").status), 2);
  write_file(w.path() / "deck.dat", data_file(200, 3));  // three: the third cannot be created
  for (const auto& entry : fs::directory_iterator(w.path() / "temp")) {
    fs::permissions(entry.path(), kWritableByOthers);
  }
  make_temp_read_only_for_others(w);

  Ended cut_short = run_on_keys(w, "1N", {.unprivileged = true});
  EXPECT_EQ(WEXITSTATUS(cut_short.status), 1);
  EXPECT_EQ(cut_short.standard_error,
            "memora: cannot create temp/DECK.003: Permission denied; MEMORA writes its work files "
            "into temp: make it "
            "writable, or copy the collection to a folder you can write\n");
  EXPECT_EQ(fs::file_size(w.path() / "temp" / "DECK.TMP"), 0u);
  EXPECT_EQ(read_file(w.path() / "temp" / "DECK.001"),
            data_file(200, 3).substr(0, read_file(w.path() / "temp" / "DECK.001").size()));

  Ended reuse = run_on_keys(w, kReuseKeys, {.unprivileged = true});
  EXPECT_TRUE(rejection_shown(reuse.console));
}

// In a read-only temp/, a link under a work-file or list-file name cannot be replaced; it is never
// written through either. The file it leads to stays as it was, and the error screen shows.
TEST(ReadOnlyFiles, ALinkInAReadOnlyTempIsNeverWrittenThrough) {
  if (auto why = unprivileged_run_unavailable(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;  // in temp/
    bool symbolic;
  };
  for (const Case& c : {Case{"DECK.001", true}, Case{"DECK.001", false}, Case{"DECK.TMP", true},
                        Case{"DECK.TMP", false}}) {
    SCOPED_TRACE(std::string(c.name) + (c.symbolic ? " symbolic link" : " hard link"));
    TemporaryDirectory outside("memora-outside");
    const fs::path user_file = outside.path() / "notes.txt";
    write_file(user_file, "the user's own notes\n");
    fs::permissions(outside.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(user_file, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::others_read | fs::perms::others_write);
    Workspace w(data_file(10, 2));
    // A work file 1 that can be emptied in place, so that the conversion reaches the list file.
    write_file(w.path() / "temp" / "DECK.001", "old\r\n");
    fs::permissions(w.path() / "temp" / "DECK.001", kWritableByOthers);
    const fs::path link = w.path() / "temp" / c.name;
    fs::remove(link);
    if (c.symbolic) {
      fs::create_symlink(user_file, link);
    } else {
      fs::create_hard_link(user_file, link);
    }
    make_temp_read_only_for_others(w);

    Ended run = run_on_keys(w, "1N", {.unprivileged = true});
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.standard_error;
    EXPECT_TRUE(error_screen_shown(run.console));
    EXPECT_EQ(read_file(user_file), "the user's own notes\n");
  }
}

}  // namespace
}  // namespace memora::testing
