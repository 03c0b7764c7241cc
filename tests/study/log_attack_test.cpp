// memora-study run on collections that other programs, archives and users have prepared: links,
// FIFOs, read-only logs, exports aimed at the collection's own files, odd names and times.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "review/log_location.hpp"
#include "review/review_log.hpp"
#include "study_fixture.hpp"
#include "study_process.hpp"

namespace memora::study {
namespace {

namespace fs = std::filesystem;
using testing::CollectionFolder;
using testing::Question;
using testing::run_study;

constexpr const char* kNow = "2026-03-01T09:00+09:00";

std::vector<Question> two_questions() {
  return {{"question 1", "answer 1"}, {"question 2", "answer 2"}};
}

// A collection in cards/ of the folder, with x beside it: what a link in the collection may
// point at.
struct Beside {
  CollectionFolder folder;
  std::string cards = (folder.path() / "cards").string();
  Beside() {
    fs::create_directories(cards);
    write("cards/index.dat", "");
    folder.write_index({"deck.dat"});
    fs::rename(folder.path() / "index.dat", fs::path(cards) / "index.dat");
    write("cards/deck.dat", testing::data_file(two_questions()));
  }
  void write(const std::string& name, const std::string& bytes) const { folder.write(name, bytes); }
};

TEST(LogAttack, ALinkAsTheCollectionsLogIsRefusedInEveryModeAndLeftAlone) {
  Beside beside;
  // x has a last line without its line end, which a repair would have cut.
  const std::string x = "echo hello\nno line end";
  beside.write("x", x);
  fs::create_symlink("../x", fs::path(beside.cards) / "memora-study.log");
  for (std::vector<std::string> mode :
       {std::vector<std::string>{}, {"--list"}, {"--stats"}, {"--export-revlog", "../out.csv"}}) {
    mode.insert(mode.end(), {"--now", kNow});
    testing::ProcessResult run = run_study(beside.cards, mode, " 3 3q");
    EXPECT_EQ(run.status, 1) << mode[0];
    EXPECT_NE(run.err.find("is a symbolic link"), std::string::npos) << run.err;
    EXPECT_EQ(beside.folder.read("x"), x);
  }
  // A log named on purpose may be a link; it must still be a regular file, and a review log.
  fs::remove(fs::path(beside.cards) / "memora-study.log");
  beside.write("real.log", "");
  fs::create_symlink("real.log", beside.folder.path() / "chosen.log");
  std::string chosen = (beside.folder.path() / "chosen.log").string();
  EXPECT_EQ(run_study(beside.cards, {"--log", chosen, "--now", kNow}, " 3q").status, 0);
  EXPECT_NE(beside.folder.read("real.log").find("\tdeck.dat\t3\t"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(chosen));
}

TEST(LogAttack, AFifoOrADirectoryAsTheLogIsRefusedWithoutWaiting) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(two_questions()));
  std::string dir = folder.path().string();
  ASSERT_EQ(mkfifo((folder.path() / "memora-study.log").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((folder.path() / "chosen.log").c_str(), 0644), 0);
  fs::create_directory(folder.path() / "directory.log");
  for (std::vector<std::string> arguments : {std::vector<std::string>{"--list"},
                                             {},
                                             {"--list", "--log", "chosen.log"},
                                             {"--log", "chosen.log"},
                                             {"--stats", "--log", "directory.log"},
                                             {"--log", "directory.log"}}) {
    std::string shown = arguments.empty() ? "session" : arguments.back();
    testing::ProcessResult run = run_study(dir, arguments, " 3q");
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_NE(run.err.find("is not a regular file"), std::string::npos) << shown << run.err;
  }
}

// The collection and its logs read-only to the user who runs it (nobody, for root): the log is
// read all the same; a session appends to the state directory's log while it still reads the
// collection's, or says that it cannot write its own.
TEST(LogAttack, AReadOnlyLogInTheCollectionIsStillRead) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(two_questions()));
  std::string dir = folder.path().string();
  ASSERT_EQ(run_study(dir, {"--log", "memora-study.log", "--now", kNow}, " 3q").status, 0);
  std::string state =
      (folder.path().parent_path() / (folder.path().filename().string() + "-state")).string();
  fs::create_directory(state);
  chmod(state.c_str(), 0777);
  chmod((folder.path() / "memora-study.log").c_str(), 0444);
  chmod(dir.c_str(), 0755);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  testing::ProcessResult list = run_study(dir, {"--list", "--now", kNow}, "", "C", true);
  testing::ProcessResult session = run_study(dir, {"--now", kNow}, " 3q", "C", true);
  testing::ProcessResult both = run_study(dir, {"--list", "--now", kNow}, "", "C", true);
  // A device log of its own that it cannot write: the session says so.
  folder.write("memora-study.test.log", "");
  chmod((folder.path() / "memora-study.test.log").c_str(), 0444);
  testing::ProcessResult refused = run_study(dir, {"--now", kNow}, " 3q", "C", true);
  unsetenv("XDG_STATE_HOME");
  bool state_log = fs::exists(state + "/memora/" + state_log_name(dir));
  fs::remove_all(state);
  ASSERT_EQ(list.err.find("setpriv"), std::string::npos) << "cannot run as nobody: " << list.err;
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3) << list.out;
  EXPECT_EQ(list.out.find("\t1\tnew\t"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\tnew\t"), std::string::npos) << list.out;
  EXPECT_EQ(session.status, 0) << session.err;
  EXPECT_TRUE(state_log);
  EXPECT_EQ(both.out.find("\tnew\t"), std::string::npos) << both.out;
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot open the review log"), std::string::npos) << refused.err;
}

// A report on a collection it cannot write makes no state directory (and no device id); only a
// session, which must append somewhere, makes it.
TEST(LogAttack, AReportOnAReadOnlyCollectionMakesNoStateDirectory) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(two_questions()));
  std::string dir = folder.path().string();
  std::string state =
      (folder.path().parent_path() / (folder.path().filename().string() + "-state")).string();
  fs::create_directory(state);
  chmod(state.c_str(), 0777);
  chmod(dir.c_str(), geteuid() == 0 ? 0755 : 0555);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  std::vector<testing::ProcessResult> reports;
  for (const char* mode : {"--list", "--stats"}) {
    reports.push_back(run_study(dir, {mode, "--now", kNow}, "", "C", true));
  }
  bool made_by_reports = fs::exists(state + "/memora");
  testing::ProcessResult session = run_study(dir, {"--now", kNow}, " 3q", "C", true);
  unsetenv("XDG_STATE_HOME");
  bool made_by_session = fs::exists(state + "/memora/" + state_log_name(dir));
  chmod(dir.c_str(), 0755);
  fs::remove_all(state);
  for (const testing::ProcessResult& report : reports) EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_FALSE(made_by_reports);
  EXPECT_EQ(session.status, 0) << session.err;
  EXPECT_TRUE(made_by_session);
}

TEST(LogAttack, AnExportOntoTheLogOrAFileOfTheCollectionIsRefusedAndOthersAreReplacedWhole) {
  CollectionFolder folder;
  folder.write_index({"deck.dat", "other.dat"});
  folder.write("deck.dat", testing::data_file(two_questions()));
  folder.write("other.dat", testing::data_file({{"other", "answer"}}));
  std::string dir = folder.path().string();
  ASSERT_EQ(run_study(dir, {"--now", kNow}, " 3 3 3q").status, 0);
  fs::create_symlink("deck.dat", folder.path() / "link.dat");
  fs::create_directories(folder.path() / "sub");
  for (const char* kept :
       {"memora-study.test.log", "index.dat", "deck.dat", "./sub/../other.dat", "link.dat"}) {
    std::string before = folder.read(fs::path(kept).lexically_normal().string());
    // other.dat is not among the chosen decks, and is kept all the same.
    testing::ProcessResult run = run_study(dir, {"--export-revlog", kept, ".", "deck.dat"});
    EXPECT_EQ(run.status, 1) << kept;
    EXPECT_NE(run.err.find("will not write the export"), std::string::npos) << run.err;
    EXPECT_EQ(folder.read(fs::path(kept).lexically_normal().string()), before) << kept;
  }
  folder.write("old.csv", "old contents\n");
  chmod((folder.path() / "old.csv").c_str(), 0640);
  testing::ProcessResult run = run_study(dir, {"--export-revlog", "old.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder.read("old.csv").rfind("card_id,review_time", 0), 0u);
  struct stat status {};
  stat((folder.path() / "old.csv").c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".old.csv", 0), 0u) << "left behind";
  }
}

// A name that a shell would act on goes into the log escaped, and reads back as it was.
TEST(LogAttack, ADataFileNameIsWrittenEscapedAndReadBack) {
  CollectionFolder folder;
  const std::string name = "a;touch${IFS}P;#.dat";
  folder.write_index({name});
  folder.write(name, testing::data_file(two_questions()));
  std::string dir = folder.path().string();
  ASSERT_EQ(run_study(dir, {"--now", kNow}, " 3q").status, 0);
  std::string log = folder.read("memora-study.test.log");
  EXPECT_NE(log.find("\ta%3Btouch%24{IFS}P%3B#.dat\t3\t"), std::string::npos) << log;
  testing::ProcessResult list = run_study(dir, {"--list", "--now", kNow});
  EXPECT_EQ(list.out.find("\t1\tnew\t"), std::string::npos) << list.out;
}

TEST(LogAttack, OneDataFileUnderThreeNamesIsOneDeck) {
  CollectionFolder folder;
  fs::create_directory(folder.path() / "sub");
  folder.write_index({"deck.dat", "./deck.dat", "sub/../deck.dat"});
  folder.write("deck.dat", testing::data_file(two_questions()));
  testing::ProcessResult list = run_study(folder.path().string(), {"--list", "--now", kNow});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3) << list.out;  // and a heading
}

TEST(LogAttack, NowIsAValidDateWithinTheYearsTheLogReads) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(two_questions()));
  std::string dir = folder.path().string();
  for (const char* now : {"2026-02-31", "2026-02-29", "2026-04-31", "9999-06-01T09:00Z"}) {
    testing::ProcessResult run = run_study(dir, {"--list", "--now", now});
    EXPECT_EQ(run.status, 64) << now;
    EXPECT_NE(run.err.find("--now takes"), std::string::npos) << run.err;
  }
  EXPECT_EQ(run_study(dir, {"--list", "--now", "2028-02-29"}).status, 0);
  // The latest time taken writes a due day the reader reads back.
  ASSERT_EQ(run_study(dir, {"--now", "8999-12-31T09:00Z"}, " 4q").status, 0);
  testing::ProcessResult list = run_study(dir, {"--list", "--now", "8999-12-31T10:00Z"});
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.out.find("\t1\tnew\t"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace memora::study
