// Whole runs of memora-study: sessions on several days with keys from standard input, and what
// --list, --stats and --export-revlog then say, checked against FSRS-6 computed here from the
// log's grades and times.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "review/review_log.hpp"
#include "study_fixture.hpp"
#include "study_process.hpp"
#include "version.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;
using testing::Question;
using testing::run_study;
using testing::split;

// FSRS-6 with the default parameters, written out once more from the model's formulas.
struct Model {
  // The code counts grades from 1 (Again) to 4 (Easy) but the array from 0: w[g - 1] is the
  // stability after a first grade g, so a first Good starts at w[2] = 2.3065 days.
  const double w[21] = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                        0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                        1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
  double decay = w[20];
  // Chosen so that r(s, s) = 0.9, which makes stability the number of days until recall falls to
  // 90%. It reads decay, so decay must stay declared before it: members are initialised in the
  // order of declaration.
  double factor = std::pow(0.9, -1 / decay) - 1;

  double r(double t, double s) const { return std::pow(1 + factor * t / s, -decay); }
  // Not clamped here: d0(1) is 6.4133, but d0(4) is about -4.77. A first review clamps the result
  // to 1..10, while next_memory uses the raw d0(4) as the value difficulty drifts towards.
  double d0(int g) const { return w[4] - std::exp(w[5] * (g - 1)) + 1; }
  int interval(double s) const {
    // For a retention of 0.9 the quotient and the bracket cancel, leaving the stability rounded
    // half up: 2.3065 gives 2 days and 8.2956 gives 8. A stability of 0.212 rounds to 0 and is
    // raised to 1 day below.
    double i = std::floor(s / factor * (std::pow(0.9, -1 / decay) - 1) + 0.5);
    return static_cast<int>(std::min(std::max(i, 1.0), 36500.0));
  }
};

// What replaying the log leaves for one card. last_day and due are study day numbers as study_day
// counts them, and last_ms is the time of the last review in the log's milliseconds. reviewed
// stays false for a card whose reviews were undone.
struct Expected {
  bool reviewed = false;
  double d = 0, s = 0;
  long last_day = 0;
  long long last_ms = 0;
  long due = 0;
};

// D and S after grade g, t days after the review before.
std::pair<double, double> next_memory(const Model& m, const Expected& e, int g, long t) {
  double s;
  // A second review on the same study day has no elapsed time to judge recall by, so stability
  // changes by a factor of grade and old stability alone.
  if (t == 0) {
    double inc = std::exp(m.w[17] * (g - 3 + m.w[18])) * std::pow(e.s, -m.w[19]);
    // Hard or better may not lower stability. With S = 2.3065 and Good the factor comes to about
    // 0.9945 and is raised to 1, so S stays as it was.
    if (g >= 2) inc = std::max(inc, 1.0);
    s = e.s * inc;
  } else {
    double r = m.r(double(t), e.s);
    // A lapse: the new stability is capped at the old one divided by exp(w[17] * w[18]), about
    // 1.051, so forgetting costs at least some 5% even where the formula would give more.
    if (g == 1) {
      s = std::min(m.w[11] * std::pow(e.d, -m.w[12]) * (std::pow(e.s + 1, m.w[13]) - 1) *
                       std::exp(m.w[14] * (1 - r)),
                   e.s / std::exp(m.w[17] * m.w[18]));
    } else {
      // Successful recall multiplies stability by 1 plus a gain. The gain grows as r falls, so a
      // late success counts for more; Hard scales it by 0.6014 and Easy by 1.8729.
      s = e.s * (1 + std::exp(m.w[8]) * (11 - e.d) * std::pow(e.s, -m.w[9]) *
                         (std::exp(m.w[10] * (1 - r)) - 1) * (g == 2 ? m.w[15] : 1) *
                         (g == 4 ? m.w[16] : 1));
    }
  }
  // The step shrinks as difficulty nears 10, and Good makes none. Again at D = 6.4133 gives about
  // 8.82; the pull of 0.001 towards d0(4) then makes it about 8.81.
  double dd = e.d + (-m.w[6] * (g - 3)) * (10 - e.d) / 9;
  return {std::min(std::max(m.w[7] * m.d0(4) + (1 - m.w[7]) * dd, 1.0), 10.0),
          std::min(std::max(s, 0.001), 36500.0)};
}

// Study days in JST-9 beginning at 4:00.
long study_day(long long ms) {
  // Nine hours give local time, and taking off four moves the start of the day to midnight.
  // 2026-03-02T03:00+09:00 is thus 23:00 on March 1 and belongs to that study day.
  long long seconds = ms / 1000 + 9 * 3600 - 4 * 3600;
  // Integer division truncates towards zero, so negative values are shifted first to round down:
  // -1 second gives day -1, not day 0.
  return static_cast<long>(seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400);
}

// Works in two passes: the first gathers the grades that stand for each card, the second replays
// them through the model. Undone grades must be gone before the replay, as a memory state cannot
// be computed backwards.
std::map<std::string, Expected> expected_from_log(const std::string& log) {
  std::map<std::string, std::vector<std::pair<long long, int>>> reviews;
  for (const std::string& line : split(log, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split(line, '\t');
    if (f[3] == "undo") {
      // An undo takes back the latest review of the same card, so the log must hold one before it:
      // pop_back on an empty vector is undefined.
      reviews[f[1]].pop_back();
    } else {
      // Field 0 is the time in milliseconds, field 1 the card and field 3 the grade. An action
      // other than a grade or undo would make stoi throw, so the sessions replayed here must type
      // only grades and undos.
      reviews[f[1]].emplace_back(std::stoll(f[0]), std::stoi(f[3]));
    }
  }
  Model m;
  std::map<std::string, Expected> cards;
  for (const auto& [id, list] : reviews) {
    // A card whose only review was undone still has an entry with an empty list, and so ends up
    // with reviewed false.
    Expected e;
    for (auto [ms, g] : list) {
      long day = study_day(ms);
      if (!e.reviewed) {
        e.s = m.w[g - 1];
        e.d = std::min(std::max(m.d0(g), 1.0), 10.0);
        // The first interval comes straight from the initial stability, without the ordering of
        // grades applied below: Again and Hard both give 1 day, Good 2 and Easy 8.
        e.due = day + m.interval(e.s);
      } else {
        // Without steps every reviewed card is in review: Hard <= Good < Easy.
        long t = std::max(day - e.last_day, 0L);
        long days[5] = {};
        // The intervals of the four grades depend on one another, so they are computed together,
        // from the state before this review. That is why e is updated only after the loop.
        for (int grade = 1; grade <= 4; ++grade) {
          days[grade] = m.interval(next_memory(m, e, grade, t).second);
        }
        // The order of these three steps matters, since each builds on the one before. Raw
        // intervals of 3, 3 and 3 days for Hard, Good and Easy become 3, 4 and 5.
        days[2] = std::min(days[2], days[3]);
        days[3] = std::max(days[3], days[2] + 1);
        days[4] = std::max(days[4], days[3] + 1);
        std::tie(e.d, e.s) = next_memory(m, e, g, t);
        e.due = day + days[g];
      }
      e.reviewed = true;
      e.last_day = day;
      e.last_ms = ms;
    }
    cards[id] = e;
  }
  return cards;
}

// Shows each card's answer and grades it by the pattern, over and over, then quits.
std::string keys(const std::string& grades, int cards, bool undo_one = false) {
  // A space shows the answer and the digit after it grades the card. The pattern repeats by the
  // remainder of i, so "31" gives Good, Again, Good and so on.
  std::string typed;
  for (int i = 0; i < cards; ++i) {
    typed += ' ';
    typed += grades[static_cast<std::size_t>(i) % grades.size()];
    // After the undo the card needs its answer shown again, hence the space before the 4. With
    // "3134" the input begins " 3 1 3u 4 4", which needs at least three cards to grade.
    if (undo_one && i == 2) typed += "u 4";  // the third grade undone, graded Easy instead
  }
  return typed + "q";
}

// Numbered from 1, so that the number in a question's text equals the number --list gives in its
// third column.
std::vector<Question> questions(int count) {
  std::vector<Question> list;
  for (int i = 1; i <= count; ++i) {
    list.push_back({"question " + std::to_string(i), "answer " + std::to_string(i)});
  }
  return list;
}

TEST(StudyScenario, SessionsOverSeveralDaysMatchAnIndependentComputation) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  // More cards than the 20 new ones a study day allows, so that the limit takes effect on the
  // first day.
  folder.write("deck.dat", testing::data_file(questions(30)));
  std::string dir = folder.path().string();

  struct Session {
    const char* now;
    const char* grades;
    int cards;
    bool undo;
  };
  const Session sessions[] = {
      {"2026-03-01T09:00+09:00", "3134", 12, true},   // day 1, morning
      {"2026-03-01T21:00+09:00", "31", 30, false},    // day 1, evening: 8 new at most
      {"2026-03-02T03:00+09:00", "3", 30, false},     // still day 1 (before 4:00)
      {"2026-03-03T10:00+09:00", "3213", 40, false},  // day 3: due cards first
      {"2026-03-10T10:00+09:00", "2341", 60, true},  {"2026-04-20T10:00+09:00", "3", 60, false},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.now);
    // The model above knows neither learning steps nor fuzz, so both are turned off; otherwise due
    // dates would differ from the computed ones.
    testing::ProcessResult run = run_study(
        dir,
        {"--now", session.now, "--learning-steps", "0", "--relearning-steps", "0", "--no-fuzz"},
        keys(session.grades, session.cards, session.undo));
    ASSERT_EQ(run.status, 0) << run.err;
  }

  std::string log = folder.read("memora-study.test.log");
  std::map<std::string, Expected> expected = expected_from_log(log);
  // At most 20 new cards a study day, over all its sessions.
  std::map<long, int> introduced;
  {
    // try_emplace keeps the first day seen for a card and ignores its later reviews, so each card
    // is counted once, on the day it was introduced.
    std::map<std::string, long> first_day;
    for (const std::string& line : split(log, '\n')) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> f = split(line, '\t');
      if (f[3] != "undo") first_day.try_emplace(f[1], study_day(std::stoll(f[0])));
    }
    for (const auto& [id, day] : first_day) ++introduced[day];
  }
  // The map is sorted by day, so begin() is the first study day. Its three sessions share one
  // limit: 12 new cards in the morning, 8 in the evening and none at 3:00 the next morning.
  EXPECT_EQ(introduced.begin()->second, 20);

  const char* final_now = "2026-05-01T12:00+09:00";
  testing::ProcessResult list = run_study(dir, {"--list", "--now", final_now});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");                  // the stored states agree with the computed ones
  // The same moment as final_now, written in milliseconds: change both together, or the
  // retrievability checked below is computed for another day.
  long today = study_day(1777604400000LL);  // 2026-05-01T12:00+09:00
  int reviewed_cards = 0;
  std::vector<std::string> rows = split(list.out, '\n');
  // One header row and 30 cards. This and the check of the field count below are ASSERTs because
  // the code after them indexes into the result.
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows[0][0], '#');
  rows.erase(rows.begin());
  for (const std::string& row : rows) {
    std::vector<std::string> f = split(row, '\t');
    ASSERT_EQ(f.size(), 11u) << row;
    EXPECT_EQ(f[10], "question " + f[2]) << row;
    EXPECT_EQ(f[1], "deck.dat");
    auto found = expected.find(f[0]);
    // Both cases mean a new card: one the log does not mention, and one whose reviews were all
    // undone.
    if (found == expected.end() || !found->second.reviewed) {
      EXPECT_EQ(f[3], "new") << row;
      continue;
    }
    ++reviewed_cards;
    const Expected& e = found->second;
    Model m;
    EXPECT_NEAR(std::stod(f[4]), e.d, 1e-4) << row;
    EXPECT_NEAR(std::stod(f[5]), e.s, 1e-4) << row;
    EXPECT_EQ(f[7], civil_date_text(e.due)) << row;
    // Retrievability is taken over whole study days since the last review, not over hours, so the
    // time of day in final_now has no effect within the study day.
    EXPECT_NEAR(std::stod(f[8]), m.r(double(today - e.last_day), e.s), 1e-4) << row;
    EXPECT_EQ(f[6], utc_time_text(e.last_ms)) << row;
  }
  // Guards against a hollow pass: if most cards were listed as new, the comparisons above would
  // hardly run.
  EXPECT_GE(reviewed_cards, 28);

  testing::ProcessResult stats = run_study(dir, {"--stats", "--now", final_now});
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("learned\t" + std::to_string(reviewed_cards)), std::string::npos);

  testing::ProcessResult exported =
      run_study(dir, {"--export-revlog", "revlog.csv", "--now", final_now});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("time zone JST-9 with the day starting at 4:00"), std::string::npos)
      << exported.out;
  std::vector<std::string> csv = split(folder.read("revlog.csv"), '\n');
  EXPECT_EQ(csv.front(), "card_id,review_time,review_rating,review_state,review_duration");
  long review_lines = 0, undo_lines = 0;
  for (const std::string& line : split(log, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    // The conditional yields the counter itself, so the increment lands on one of the two.
    ++(split(line, '\t')[3] == "undo" ? undo_lines : review_lines);
  }
  // Two of the sessions type one undo each.
  EXPECT_EQ(undo_lines, 2);
  // The first CSV line is the header. An undo cancels one review: the first session logs 13 grades
  // and 1 undo, which leaves 12 rows.
  EXPECT_EQ(static_cast<long>(csv.size()) - 1, review_lines - undo_lines);  // undone ones left out
}

TEST(StudyScenario, WhenNothingIsDueTheSessionSaysWhenTheNextCardFallsDue) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(questions(2)));
  std::string dir = folder.path().string();
  // Good without steps gives an interval of 2 days from a stability of 2.3065, hence the due date
  // of March 3 expected below.
  ASSERT_EQ(
      run_study(dir, {"--now", "2026-03-01T09:00+09:00", "--learning-steps", "0"}, keys("3", 2))
          .status,
      0);
  testing::ProcessResult run = run_study(dir, {"--now", "2026-03-01T10:00+09:00"}, "q");
  EXPECT_NE(run.out.find("Nothing is due now."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("The next card falls due on 2026-03-03"), std::string::npos) << run.out;
  // No card shown, no DATA file named: the status line begins with the counts.
  EXPECT_NE(run.out.find("\ndue 0  new 0  learning 0\n"), std::string::npos) << run.out;
}

// A folder without index.dat is named with the next step; an empty collection is said to be
// empty, and nothing is made in it.
TEST(StudyScenario, AFolderThatIsNoCollectionOrAnEmptyOneIsNamed) {
  CollectionFolder folder;
  std::string dir = folder.path().string();
  // The messages name the folder with symbolic links resolved, so the expected text must use the
  // canonical path too.
  std::string shown = std::filesystem::canonical(folder.path()).string();
  testing::ProcessResult none = run_study(dir, {}, "q");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "memora-study: no index.dat in " + shown +
                          ": name the folder of a collection (memora-study DIR), or make one "
                          "there with memora-import FILE\n");
  folder.write_index({});
  testing::ProcessResult empty = run_study(dir, {}, "q");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "The collection in " + shown +
                           " is empty: index.dat lists no DATA file with a question. Add decks "
                           "with memora-import FILE.\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "memora-study.log"));
  // An index that lists only a DATA file that does not exist counts as an empty collection as
  // well.
  folder.write_index({"gone.dat"});
  EXPECT_NE(run_study(dir, {}, "q").out.find(" is empty: "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "memora-study.log"));
}

// A DIR, a log and an export file named relative to where memora-study starts are found there,
// not inside the collection it enters.
TEST(StudyScenario, RelativePathsAreTakenFromTheStartingDirectory) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(questions(2)));
  const std::string parent = folder.path().parent_path().string();
  const std::string dir = folder.path().filename().string();
  ASSERT_EQ(run_study(parent, {"--now", "2026-03-01T09:00+09:00", dir}, keys("3", 2)).status, 0);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "memora-study.test.log"));
  const std::string exported = dir + ".csv";
  testing::ProcessResult run = run_study(parent, {"--export-revlog", exported, dir});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(folder.path().parent_path() / exported));
  // The export lies beside the collection folder, not in it, so the test removes it itself.
  std::filesystem::remove(folder.path().parent_path() / exported);
  // Relative to the parent: taken from inside the collection, this path would point to a folder of
  // the same name within it.
  const std::string log = dir + "/memora-study.test.log";
  EXPECT_EQ(run_study(parent, {"--stats", "--log", log, dir}).status, 0);
}

// A DIR that cannot be entered is named with the system's reason, which asking the locale for
// the name's form must not change.
TEST(StudyScenario, ADirThatCannotBeEnteredIsNamedWithWhy) {
  CollectionFolder folder;
  folder.write("plain.txt", "not a directory");
  for (const auto& [dir, why] : {std::pair{"plain.txt", "Not a directory"},
                                 std::pair{"missing", "No such file or directory"}}) {
    // The UTF-8 locale makes the program ask about the name's form, while the system's reasons
    // stay in English for the comparison.
    testing::ProcessResult run = run_study(folder.path().string(), {dir}, "", "C.UTF-8");
    EXPECT_NE(run.status, 0) << dir;
    EXPECT_NE(run.err.find(std::string("cannot enter ") + dir + ": " + why), std::string::npos)
        << run.err;
  }
}

// The version is the one the other programs give, from the project's version.
TEST(StudyScenario, VersionIsTheProjects) {
  CollectionFolder folder;
  // The folder has no index.dat, which a session would refuse with status 1; the version must be
  // given without a collection.
  for (const char* option : {"-V", "--version"}) {
    testing::ProcessResult run = run_study(folder.path().string(), {option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.out, std::string("memora-study ") + kVersion + "\n") << option;
  }
}

TEST(StudyScenario, ASecondSessionFindsTheCollectionLocked) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(questions(2)));
  std::vector<std::string> warnings;
  // Holds the log open until the test ends, so it must be created before the run and outlive it.
  // The name has to be the one run_study's device gives, or the two would not meet on the same
  // log.
  LogWriter holder((folder.path() / "memora-study.test.log").string(), warnings);
  testing::ProcessResult run = run_study(folder.path().string(), {}, "q");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("in use by another session"), std::string::npos) << run.err;
}

TEST(StudyScenario, JapaneseLocaleAndControlBytesShownAsPlaceholders) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  // The second question's first line is 44 columns of double-byte characters.
  std::string kanji;
  // Two bytes in Shift_JIS and two columns wide, so 22 of them make 44 columns and the cut to 40
  // leaves 20.
  for (int i = 0; i < 22; ++i) kanji += "\x8a\xbf";  // 漢
  folder.write("deck.dat", "Q#0001#\r\nesc \x1b[2J here\r\nA#\r\nx\r\nQ#0002#\r\n" + kanji +
                               "\r\nsecond line\r\nA#\r\ny\r\n");
  // --list gives each question's first line, controls as pictures, cut to 40 columns.
  testing::ProcessResult list = run_study(folder.path().string(), {"--list"});
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "漢";
  // The tab before and the newline after pin down the whole column, so a second line or a longer
  // text would not match.
  EXPECT_NE(list.out.find("\tesc \u241b[2J here\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\t" + twenty + "\n"), std::string::npos) << list.out;
  // The space shows the answer, which brings up the grades with their intervals; q then leaves
  // without grading, so both cards still count as new.
  testing::ProcessResult run =
      run_study(folder.path().string(), {"--now", "2026-03-01T09:00Z"}, " q", "ja_JP.UTF-8");
  EXPECT_NE(run.out.find("esc \u241b[2J here"), std::string::npos) << run.out;
  // No escape byte at all may reach this output, neither from the card nor from the program
  // itself.
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_NE(run.out.find("1 もう一度 1m"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("新規 2"), std::string::npos) << run.out;
  // The run before graded nothing, so the same card is shown again as new, now in English. Without
  // fuzz Easy is a fixed 8 days, from the initial stability of 8.2956.
  testing::ProcessResult english =
      run_study(folder.path().string(), {"--now", "2026-03-01T09:00Z", "--no-fuzz"}, " q");
  EXPECT_NE(english.out.find("1 Again 1m  2 Hard 6m  3 Good 10m  4 Easy 8d"), std::string::npos)
      << english.out;
}

}  // namespace
}  // namespace memora::study
