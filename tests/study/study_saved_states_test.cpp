// The states saved in the state directory change nothing a run shows: the screens and --list
// are byte for byte those of a run that reads the whole history.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "study_fixture.hpp"
#include "study_process.hpp"

namespace memora::study {
namespace {

namespace fs = std::filesystem;
using testing::CollectionFolder;
using testing::ProcessResult;
using testing::run_study;

int saved_files(const fs::path& state) {
  int count = 0;
  std::error_code none;
  for (const auto& entry : fs::directory_iterator(state / "memora", none)) {
    count += entry.path().filename().string().rfind("states-", 0) == 0;
  }
  return count;
}

TEST(StudySavedStates, RunsFromTheSavedStatesShowWhatTheLogsSay) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  std::vector<testing::Question> questions;
  for (int i = 1; i <= 8; ++i) questions.push_back({"question " + std::to_string(i), "answer"});
  folder.write("deck.dat", testing::data_file(questions));
  std::string dir = folder.path().string();
  fs::path state = folder.path().parent_path() / (folder.path().filename().string() + "-state");
  setenv("XDG_STATE_HOME", (state / "none").c_str(), 1);
  // Grades, an undo, a suspension and a burial over two days, without saved states.
  ASSERT_EQ(run_study(dir, {"--now", "2026-03-01T09:00+09:00"}, " 3 1 4u 2 s b 3q").status, 0);
  ASSERT_EQ(run_study(dir, {"--now", "2026-03-02T09:00+09:00"}, " 3 b 1q").status, 0);
  // Each run twice: the first saves the states, the second uses them. A burial holds on its day
  // alone.
  const std::vector<std::vector<std::string>> runs = {
      {"--list", "--now", "2026-03-02T10:00+09:00"},
      {"--now", "2026-03-02T10:00+09:00"},
      {"--list", "--now", "2026-03-05T10:00+09:00"},
      {"--list", "--now", "2026-03-05T10:00+09:00", "--retention", "0.8"},
      {"--now", "2026-03-05T10:00+09:00", "--retention", "0.8"},
  };
  // A file where the state directory would be: no saved states can be made there.
  fs::create_directories(state);
  CollectionFolder::write_file(state / "plain", "");
  setenv("XDG_STATE_HOME", (state / "plain").c_str(), 1);
  std::vector<ProcessResult> plain;
  for (const auto& arguments : runs) {
    plain.push_back(run_study(dir, arguments, "q"));
    EXPECT_EQ(plain.back().status, 0) << plain.back().err;
  }
  setenv("XDG_STATE_HOME", (state / "saved").c_str(), 1);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    for (int pass = 0; pass < 2; ++pass) {
      ProcessResult run = run_study(dir, runs[i], "q");
      EXPECT_EQ(run.status, plain[i].status) << i << " " << pass;
      EXPECT_EQ(run.out, plain[i].out) << i << " " << pass;
      EXPECT_EQ(run.err, plain[i].err) << i << " " << pass;
    }
  }
  unsetenv("XDG_STATE_HOME");
  int plain_saved = saved_files(state / "plain");
  int saved = saved_files(state / "saved");
  fs::remove_all(state);
  EXPECT_EQ(plain_saved, 0);
  EXPECT_EQ(saved, 1);
  EXPECT_NE(plain[0].out.find("buried"), std::string::npos) << plain[0].out;
  EXPECT_EQ(plain[2].out.find("buried"), std::string::npos) << plain[2].out;
}

}  // namespace
}  // namespace memora::study
