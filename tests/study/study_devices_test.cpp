// A collection studied on two machines, each with a copy of it, whose logs are then brought
// together as a sync tool would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "study_fixture.hpp"
#include "study_process.hpp"

namespace memora::study {
namespace {

namespace fs = std::filesystem;
using testing::CollectionFolder;
using testing::Question;
using testing::run_study;

std::vector<Question> questions() {
  std::vector<Question> list;
  for (int i = 1; i <= 6; ++i) list.push_back({"question " + std::to_string(i), "answer"});
  return list;
}

void make_collection(const fs::path& directory) {
  fs::create_directories(directory);
  fs::copy_file(fs::current_path() / "index.dat", directory / "index.dat");
  fs::copy_file(fs::current_path() / "deck.dat", directory / "deck.dat");
}

std::vector<std::string> review_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

TEST(StudyDevices, TwoMachinesLogsMergedGiveTheStatesOfOneLogOfAllTheirReviews) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(questions()));
  fs::path a = folder.path() / "a", b = folder.path() / "b", one = folder.path() / "one";
  for (const fs::path& copy : {a, b, one}) make_collection(copy);

  // The machines take turns over three days, within the same hour on the first: both learn the
  // same new cards, each not knowing the other's grades until the logs are brought together.
  struct Session {
    const fs::path* machine;
    const char* device;
    const char* now;
    const char* keys;
  };
  for (const Session& s : std::vector<Session>{
           {&a, "laptop", "2026-03-01T09:00+09:00", " 3 1 3u 4 2 3 3 3q"},
           {&b, "desk", "2026-03-01T09:40+09:00", " 4 4 1 3 3q"},
           {&a, "laptop", "2026-03-03T20:00+09:00", " 3 3 1 3 3 3 3q"},
           {&b, "desk", "2026-03-04T07:00+09:00", " 2 3 3 3 3q"},
       }) {
    testing::ProcessResult run =
        run_study(s.machine->string(), {"--device", s.device, "--now", s.now}, s.keys);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // The sync tool brings b's log to a, and leaves a conflict copy of a's log beside it.
  fs::copy_file(b / "memora-study.desk.log", a / "memora-study.desk.log");
  fs::copy_file(a / "memora-study.laptop.log",
                a / "memora-study.laptop.sync-conflict-20260304.log");

  // One log holding all the reviews, in time order: each session's lines are of one time.
  std::vector<std::string> all =
      review_lines(CollectionFolder::read_file(a / "memora-study.laptop.log"));
  std::vector<std::string> desk =
      review_lines(CollectionFolder::read_file(b / "memora-study.desk.log"));
  all.insert(all.end(), desk.begin(), desk.end());
  std::stable_sort(all.begin(), all.end(), [](const std::string& x, const std::string& y) {
    return std::stoll(x) < std::stoll(y);
  });
  std::string log = "# memora-study review log, format 1\n";
  for (const std::string& line : all) log += line + "\n";
  CollectionFolder::write_file(one / "all.log", log);

  for (std::vector<std::string> mode : {std::vector<std::string>{"--list"}, {"--stats"}}) {
    mode.insert(mode.end(), {"--now", "2026-03-06T09:00+09:00"});
    testing::ProcessResult merged = run_study(a.string(), mode);
    std::vector<std::string> single = mode;
    single.insert(single.end(), {"--log", "all.log"});
    testing::ProcessResult expected = run_study(one.string(), single);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, expected.out) << mode[0];
    EXPECT_NE(expected.out.find("review"), std::string::npos) << expected.out;
  }
  ASSERT_EQ(run_study(a.string(), {"--export-revlog", "a.csv"}).status, 0);
  ASSERT_EQ(run_study(one.string(), {"--log", "all.log", "--export-revlog", "one.csv"}).status, 0);
  EXPECT_EQ(CollectionFolder::read_file(a / "a.csv"), CollectionFolder::read_file(one / "one.csv"));

  // A session on a appends to its own log only, and reads the others.
  std::string desk_log = CollectionFolder::read_file(a / "memora-study.desk.log");
  ASSERT_EQ(
      run_study(a.string(), {"--device", "laptop", "--now", "2026-03-06T09:00+09:00"}, " 3 3 3q")
          .status,
      0);
  EXPECT_EQ(CollectionFolder::read_file(a / "memora-study.desk.log"), desk_log);
}

}  // namespace
}  // namespace memora::study
