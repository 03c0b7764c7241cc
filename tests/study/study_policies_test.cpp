// The scheduler's policies as a learner meets them, in whole runs of memora-study: steps kept
// across sessions, the settings file, the new-card limit over the collection, leeches,
// suspending, the maximum interval, the fuzz, and what --list, --stats and quitting say.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "study_fixture.hpp"
#include "study_process.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;
using testing::Question;
using testing::run_study;
using testing::split;

// The sessions' log's lines other than comments, as fields.
std::vector<std::vector<std::string>> log_lines(const CollectionFolder& folder) {
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : split(folder.read("memora-study.test.log"), '\n')) {
    if (!line.empty() && line[0] != '#') lines.push_back(split(line, '\t'));
  }
  return lines;
}

// --list's card lines, as fields.
std::vector<std::vector<std::string>> listed(const std::string& dir,
                                             std::vector<std::string> arguments = {}) {
  arguments.insert(arguments.begin(), "--list");
  testing::ProcessResult list = run_study(dir, arguments);
  EXPECT_EQ(list.status, 0) << list.err;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& row : split(list.out, '\n')) {
    if (row[0] != '#') rows.push_back(split(row, '\t'));
  }
  return rows;
}

void make_collection(const CollectionFolder& folder, int count, const char* name = "deck.dat") {
  std::vector<Question> questions;
  for (int i = 1; i <= count; ++i) {
    questions.push_back({"question " + std::to_string(i), "answer " + std::to_string(i)});
  }
  folder.write(name, testing::data_file(questions));
}

// A card graded Again is in its steps: a later session the same day shows it once its step has
// ended, or at once when nothing else is left and it ends within 20 minutes; not when later.
TEST(StudyPolicies, StepsAreKeptInTheLogAcrossSessions) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 1);
  std::string dir = folder.path().string();
  ASSERT_EQ(
      run_study(dir, {"--now", "2026-03-01T09:00+09:00", "--learning-steps", "30m"}, " 1q").status,
      0);
  std::vector<std::vector<std::string>> lines = log_lines(folder);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 10u);
  EXPECT_EQ(std::stoll(lines[0][8]) - std::stoll(lines[0][0]), 30 * 60000);  // the due time
  // 15 minutes on, the step ends in 15: nothing else is left, so it is shown at once.
  testing::ProcessResult soon = run_study(dir, {"--now", "2026-03-01T09:15+09:00"}, "q");
  EXPECT_NE(soon.out.find("question 1"), std::string::npos) << soon.out;
  EXPECT_NE(soon.out.find("learning 1"), std::string::npos) << soon.out;
  // 5 minutes on, it ends in 25: the session says when it comes back.
  testing::ProcessResult later = run_study(dir, {"--now", "2026-03-01T09:05+09:00"}, "q");
  EXPECT_EQ(later.out.find("question 1"), std::string::npos) << later.out;
  EXPECT_NE(later.out.find("comes back in 25 min"), std::string::npos) << later.out;
  EXPECT_EQ(later.out.find("No card has been studied yet."), std::string::npos) << later.out;
  // The card shows in --list as learning, due at its time.
  std::vector<std::vector<std::string>> rows = listed(dir, {"--now", "2026-03-01T09:05+09:00"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3], "learning");
  EXPECT_EQ(rows[0][7], "2026-03-01T00:30:00Z");
}

// The collection's settings file schedules every session; an option overrides it for one run;
// a wrong setting stops the program with its line.
TEST(StudyPolicies, TheSettingsFileAndTheOptionsOverIt) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 5);
  folder.write("memora-study.settings", "learning-steps = 0\nnew = 1\nmaximum-interval = 5\n");
  std::string dir = folder.path().string();
  testing::ProcessResult run =
      run_study(dir, {"--now", "2026-03-01T09:00+09:00", "--no-fuzz"}, " 4 4 4q");
  EXPECT_NE(run.out.find("1 Again 1d  2 Hard 1d  3 Good 2d  4 Easy 5d"), std::string::npos)
      << run.out;
  EXPECT_EQ(log_lines(folder).size(), 1u);  // one new card a day
  run = run_study(dir, {"--now", "2026-03-01T10:00+09:00", "--new", "3", "--no-fuzz"}, " 3 3 3q");
  EXPECT_EQ(log_lines(folder).size(), 3u);  // two more: three over the day
  EXPECT_NE(run.out.find("Reviewed 2, again 0, time 0:00"), std::string::npos) << run.out;

  folder.write("memora-study.settings", "new = 1\nretention = 2\n");
  run = run_study(dir, {"--list"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("memora-study.settings:2: retention takes a number from 0.7 to 0.99"),
            std::string::npos)
      << run.err;
  run = run_study(dir, {"--list", "--learning-steps", "1m 0"});
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.err.find("--learning-steps takes a step of 0 alone only"), std::string::npos)
      << run.err;
}

// The day's new cards count over the collection, whichever DATA files each session chooses.
TEST(StudyPolicies, TheNewCardLimitIsTheCollectionsAndTheDays) {
  CollectionFolder folder;
  folder.write_index({"a.dat", "b.dat"});
  make_collection(folder, 5, "a.dat");
  make_collection(folder, 5, "b.dat");
  std::string dir = folder.path().string();
  std::vector<std::string> options = {"--now", "2026-03-01T09:00+09:00", "--new",
                                      "3",     "--learning-steps",       "0"};
  std::vector<std::string> on_a = options, on_b = options;
  on_a.insert(on_a.end(), {dir, "a.dat"});
  on_b.insert(on_b.end(), {dir, "b.dat"});
  ASSERT_EQ(run_study(".", on_a, " 3 3q").status, 0);
  testing::ProcessResult run = run_study(".", on_b, " 3 3 3 3q");
  EXPECT_NE(run.out.find("new 1"), std::string::npos) << run.out;
  EXPECT_EQ(log_lines(folder).size(), 3u);
}

// A card lapsing for the Nth time is a leech: flagged on its screen, listed by --stats, and with
// --leech-action suspend set aside at once; u undoes the suspension with the grade, and
// --unsuspend lets it be studied again.
TEST(StudyPolicies, LeechesSuspensionAndUnsuspend) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 2);
  std::string dir = folder.path().string();
  std::vector<std::string> rules = {"--learning-steps", "0", "--relearning-steps", "0",
                                    "--leech-lapses",   "2", "--leech-action",     "suspend",
                                    "--no-fuzz"};
  auto at = [&](const char* now) {
    std::vector<std::string> arguments = rules;
    arguments.insert(arguments.end(), {"--now", now});
    return arguments;
  };
  ASSERT_EQ(run_study(dir, at("2026-03-01T09:00+09:00"), " 3 3q").status, 0);  // 2 days
  ASSERT_EQ(run_study(dir, at("2026-03-03T09:00+09:00"), " 1 3q").status, 0);  // card 1 lapses
  // With one lapse a leech at 1: flagged on its screen.
  std::vector<std::string> flag = at("2026-03-04T09:00+09:00");
  flag.insert(flag.end(), {"--leech-lapses", "1", "--leech-action", "flag"});
  testing::ProcessResult run = run_study(dir, flag, "q");
  EXPECT_NE(run.out.find("Q#0001  deck.dat  [leech] 1"), std::string::npos) << run.out;
  // Its second lapse suspends it; u undoes the suspension and the grade together.
  run = run_study(dir, at("2026-03-04T09:00+09:00"), " 1 u 1q");
  EXPECT_NE(run.out.find("The last grade is undone."), std::string::npos) << run.out;
  std::vector<std::vector<std::string>> lines = log_lines(folder);
  ASSERT_GE(lines.size(), 6u);
  std::vector<std::string> tail;
  for (std::size_t i = lines.size() - 6; i < lines.size(); ++i) tail.push_back(lines[i][3]);
  EXPECT_EQ(tail, (std::vector<std::string>{"1", "suspend", "undo", "undo", "1", "suspend"}));
  EXPECT_EQ(lines.back()[1], lines.front()[1]);

  std::vector<std::vector<std::string>> rows = listed(dir, at("2026-03-04T10:00+09:00"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][3], "suspended");
  EXPECT_EQ(rows[0][9], "2");
  EXPECT_EQ(rows[0][10], "question 1");
  testing::ProcessResult stats = run_study(dir, {"--stats", "--leech-lapses", "2"});
  EXPECT_NE(stats.out.find("leeches (2 lapses or more)\t1\n  " + rows[0][0]), std::string::npos)
      << stats.out;
  // The hardest first: card 1, lapsed twice, before card 2.
  std::size_t hardest = stats.out.find("the hardest cards");
  ASSERT_NE(hardest, std::string::npos);
  EXPECT_LT(stats.out.find(rows[0][0], hardest), stats.out.find(rows[1][0], hardest));

  // The id as --list gives it, or pasted in upper case.
  std::string upper = rows[0][0];
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper, rows[0][0]);
  testing::ProcessResult unsuspended = run_study(dir, {"--unsuspend", upper});
  EXPECT_EQ(unsuspended.status, 0) << unsuspended.err;
  EXPECT_EQ(unsuspended.out, rows[0][0] + " is no longer suspended\n");
  EXPECT_EQ(listed(dir)[0][3], "review");
  EXPECT_EQ(run_study(dir, {"--unsuspend", rows[0][0]}).out, rows[0][0] + " is not suspended\n");
  EXPECT_EQ(run_study(dir, {"--unsuspend", "0123456789abcdef"}).status, 1);
}

// A leech suspended by a lapse that starts its relearning steps is not shown again in the
// session, and undoing the lapse puts the card back among the due cards once.
TEST(StudyPolicies, ALeechSuspendedInItsRelearningStepsStaysAway) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 1);
  std::string dir = folder.path().string();
  ASSERT_EQ(
      run_study(dir, {"--now", "2026-03-01T09:00+09:00", "--learning-steps", "0"}, " 3q").status,
      0);
  std::vector<std::string> rules = {"--now", "2026-03-05T09:00+09:00", "--leech-lapses",
                                    "1",     "--leech-action",         "suspend"};
  CollectionFolder copy;
  std::filesystem::copy(folder.path(), copy.path(), std::filesystem::copy_options::recursive);
  // Graded Again: in its 10-minute step, a leech and suspended; nothing is left to show.
  testing::ProcessResult run = run_study(dir, rules, " 1 q");
  EXPECT_EQ(run.out.find("[leech]"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Today's cards are done."), std::string::npos) << run.out;
  EXPECT_EQ(log_lines(folder).back()[3], "suspend");
  EXPECT_NE(run.out.find("The card is a leech and is suspended (--unsuspend ID lets it back)."),
            std::string::npos)
      << run.out;
  // Undone, the card is the one due card again.
  run = run_study(copy.path().string(), rules, " 1uq");
  EXPECT_NE(run.out.find("The last grade is undone."), std::string::npos) << run.out;
  EXPECT_NE(run.out.rfind("due 1  new 0  learning 0"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("due 2"), std::string::npos) << run.out;
}

// The leech flag stays in view on the top row when the deck's title fills it: the title is cut.
TEST(StudyPolicies, TheLeechFlagIsShownBesideALongTitle) {
  CollectionFolder folder;
  folder.write("index.dat",
               "MEMORA\r\nscreen height: 24\r\n#0001 deck.dat " + std::string(72, 'T') + "\r\n");
  make_collection(folder, 1);
  std::string dir = folder.path().string();
  std::vector<std::string> rules = {"--learning-steps", "0", "--relearning-steps", "0"};
  auto at = [&](const char* now) {
    std::vector<std::string> arguments = rules;
    arguments.insert(arguments.end(), {"--now", now, "--leech-lapses", "1"});
    return arguments;
  };
  ASSERT_EQ(run_study(dir, at("2026-03-01T09:00+09:00"), " 3q").status, 0);
  ASSERT_EQ(run_study(dir, at("2026-03-05T09:00+09:00"), " 1q").status, 0);
  testing::ProcessResult run = run_study(dir, at("2026-03-06T09:00+09:00"), "q");
  std::string top = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(top, "Q#0001  deck.dat " + std::string(80 - 17 - 11, 'T') + "  [leech] 1") << run.out;
}

// --now up to the year 9899 writes reviews that every later run reads, due up to 100 years on;
// a later time is refused as a wrong command line.
TEST(StudyPolicies, TheLatestTimeGivesALogThatReadsBack) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 1);
  std::string dir = folder.path().string();
  std::vector<std::string> late = {"--now", "8999-12-31T12:00Z", "--learning-steps", "0"};
  ASSERT_EQ(run_study(dir, late, " 4q").status, 0);
  testing::ProcessResult list = run_study(dir, {"--list", "--now", "8999-12-31T13:00Z"});
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("\treview\t"), std::string::npos) << list.out;
  testing::ProcessResult refused = run_study(dir, {"--list", "--now", "9000-01-01T00:00Z"});
  EXPECT_EQ(refused.status, 64);
  EXPECT_NE(refused.err.find("--now takes a time from 1970 to 8999"), std::string::npos)
      << refused.err;
}

// --list and --stats name a card by the first line of its question that holds text.
TEST(StudyPolicies, ACardIsNamedByItsFirstLineWithText) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file({{"\r\n  \r\nthe question", "answer"}}));
  std::vector<std::vector<std::string>> rows = listed(folder.path().string());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][10], "the question");
}

// s suspends and b buries the card on the screen; a buried card is back the next study day.
TEST(StudyPolicies, SuspendAndBuryKeys) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 3);
  std::string dir = folder.path().string();
  testing::ProcessResult run = run_study(dir, {"--now", "2026-03-01T09:00+09:00"}, "s bq");
  EXPECT_NE(run.out.find("The card is suspended."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("The card is buried until the next study day."), std::string::npos);
  std::vector<std::vector<std::string>> rows = listed(dir, {"--now", "2026-03-01T10:00+09:00"});
  EXPECT_EQ(rows[0][3], "suspended");
  EXPECT_EQ(rows[1][3], "buried");
  run = run_study(dir, {"--now", "2026-03-01T10:00+09:00"}, "q");
  EXPECT_NE(run.out.find("new 1"), std::string::npos) << run.out;
  run = run_study(dir, {"--now", "2026-03-02T10:00+09:00"}, "q");
  EXPECT_NE(run.out.find("new 2"), std::string::npos) << run.out;
  EXPECT_EQ(listed(dir, {"--now", "2026-03-02T10:00+09:00"})[1][3], "new");
}

// Twenty cards learned together do not all fall due on one day; the same keys on a copy of the
// collection give the same days.
TEST(StudyPolicies, TheFuzzSpreadsCardsAndIsTheSameOnEveryRun) {
  std::vector<std::string> days_of_runs[2];
  for (std::vector<std::string>& days : days_of_runs) {
    CollectionFolder folder;
    folder.write_index({"deck.dat"});
    make_collection(folder, 20);
    std::string keys;
    for (int i = 0; i < 20; ++i) keys += " 4";
    ASSERT_EQ(
        run_study(folder.path().string(), {"--now", "2026-03-01T09:00+09:00"}, keys + "q").status,
        0);
    for (const std::vector<std::string>& line : log_lines(folder)) days.push_back(line[7]);
  }
  EXPECT_EQ(days_of_runs[0], days_of_runs[1]);
  EXPECT_GE(std::set<std::string>(days_of_runs[0].begin(), days_of_runs[0].end()).size(), 4u);
}

// The interval a key shows, fuzzed, is the one its grade gives.
TEST(StudyPolicies, TheKeyShowsTheIntervalTheGradeGives) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 12);
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += " 4";
  testing::ProcessResult run =
      run_study(folder.path().string(), {"--now", "2026-03-01T09:00+09:00"}, keys + "q");
  std::vector<long> shown;
  for (std::size_t at = run.out.find("4 Easy "); at != std::string::npos;
       at = run.out.find("4 Easy ", at + 1)) {
    shown.push_back(std::stol(run.out.substr(at + 7)));
  }
  std::vector<long> given;
  for (const std::vector<std::string>& line : log_lines(folder)) {
    given.push_back((std::stoll(line[8]) - std::stoll(line[0])) / 86400000);
  }
  EXPECT_EQ(shown, given);
  EXPECT_GE(std::set<long>(given.begin(), given.end()).size(), 2u);
}

// A log of format 1 keeps its header and lines; the session appends format-2 lines to it, and
// both are read without a warning.
TEST(StudyPolicies, AFormatOneLogGoesOnInFormatTwo) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  make_collection(folder, 2);
  std::string dir = folder.path().string();
  std::string id = listed(dir)[0][0];
  std::string old_log =
      "# memora-study review log, format 1\n"
      "# time_ms\tcard_id\tdata_file\tgrade\tanswer_ms\tdifficulty\tstability\t"
      "due_day\n"
      "1772323200000\t" +
      id + "\tdeck.dat\t3\t1000\t2.118104\t2.306500\t2026-03-03\n";
  folder.write("memora-study.log", old_log);
  testing::ProcessResult run = run_study(dir, {"--now", "2026-03-03T09:00+09:00"}, " 3 3q");
  EXPECT_EQ(run.err, "");
  // The log of before is read, and left as it is; the session's reviews go to its own log.
  EXPECT_EQ(folder.read("memora-study.log"), old_log);
  std::vector<std::vector<std::string>> lines = log_lines(folder);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 10u);
  EXPECT_EQ(lines[0][1], id);  // the format-1 card was due: first
  testing::ProcessResult list = run_study(dir, {"--list"});
  EXPECT_EQ(list.err, "");
}

}  // namespace
}  // namespace memora::study
