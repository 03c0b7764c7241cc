// memora-study --optimize and the parameter file as runs of the program see them: the fit
// written, then taken by --list, --stats and a session; a faulty file refused before anything is
// scheduled; too few reviews.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "review/parameter_bounds.hpp"
#include "review/parameter_file.hpp"
#include "study/fit_reports.hpp"
#include "study/optimizer/optimizer.hpp"
#include "study/simulated_learner.hpp"
#include "study_fixture.hpp"
#include "study_process.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;
using testing::run_study;

// A collection of one card, whose log holds a simulated learner's year of other cards, cards no
// longer in the collection.
void make_collection(const CollectionFolder& folder, long reviews) {
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file({{"question", "answer"}}));
  // The fixed seed 3 gives the same learner and the same reviews on every run, so a failure can be
  // repeated.
  ReviewHistories histories =
      testing::simulate_learner(testing::simulated_learner_parameters(3), reviews, 3);
  testing::write_simulated_log(histories, (folder.path() / "memora-study.log").string());
}

// The stability --list gives the collection's one card after a first review graded Good: w2.
std::string stability_after_good(const std::string& dir, const std::vector<std::string>& extra) {
  // The review goes to a log of its own, apart from the simulated year. The session and the list
  // share these arguments, so both see the same time, log and parameters.
  std::vector<std::string> arguments = {"--now", "2027-03-01T12:00", "--log", "session.log"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back(dir);
  std::vector<std::string> list = arguments;
  list.insert(list.begin(), "--list");
  // A log left by an earlier call would make this a second review, whose stability is no longer w2
  // alone. On the first call there is nothing to remove, and the result is ignored.
  std::remove((dir + "/session.log").c_str());
  EXPECT_EQ(run_study(dir, arguments, " 3q").status, 0);
  testing::ProcessResult listed = run_study(dir, list);
  EXPECT_EQ(listed.status, 0) << listed.err;
  // The first line that is not the "#" header is the one card's.
  std::istringstream lines(listed.out);
  std::string line;
  // The loop has no body: it stops with the first line that is not a comment still in `line`.
  while (std::getline(lines, line) && line.starts_with("#")) {
  }
  std::vector<std::string> fields;
  std::istringstream cells(line);
  for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
  // Stability is the sixth field. A shorter row gives an empty string, so the caller's comparison
  // fails instead of reading past the end.
  return fields.size() > 5 ? fields[5] : "";
}

TEST(StudyOptimize, FitsTheWholeLogWritesTheFileAndEveryLaterRunTakesIt) {
  CollectionFolder folder;
  make_collection(folder, 20000);
  std::string dir = folder.path().string();
  testing::ProcessResult fitted = run_study(dir, {"--optimize", "--now", "2027-03-01", dir});
  ASSERT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_NE(fitted.out.find("reviews\t20000 of "), std::string::npos) << fitted.out;
  // The header must be followed directly by the defaults' row, and its log loss must start with
  // "0.", that is, lie below 1.
  EXPECT_NE(fitted.out.find("\tlog loss\tRMSE(bins)\ndefaults\t0."), std::string::npos);
  EXPECT_NE(fitted.out.find("\nfitted\t0."), std::string::npos);
  std::string file = folder.read(kParameterFileName);
  // rfind from position 0 can match only at the very start, so this checks a prefix. The year
  // comes from --now, not from the machine's clock.
  EXPECT_EQ(file.rfind("# memora-study parameters fitted 2027-", 0), 0u) << file;
  EXPECT_NE(file.find(" to 20000 reviews of "), std::string::npos);

  // The weights are taken from the file itself, as later runs take them. Had the fit returned the
  // defaults, the stability checks below could not tell whether the file was used.
  ParameterList w = read_parameter_file(dir + "/" + kParameterFileName);
  EXPECT_NE(w, default_parameter_list());
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.6f", w[2]);
  EXPECT_EQ(stability_after_good(dir, {}), expected);
  // The fitted file is still in the folder here, so the option has to win over it; 2.3065 is the
  // default w2.
  EXPECT_EQ(stability_after_good(dir, {"--default-parameters"}), "2.306500");

  testing::ProcessResult stats = run_study(dir, {"--stats", "--now", "2027-03-01", dir});
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("fit of the parameters in use (memora-study.params), log loss and "
                           "RMSE(bins)\t0."),
            std::string::npos)
      << stats.out;
  EXPECT_NE(stats.out.find("fit of the defaults, log loss and RMSE(bins)\t0."), std::string::npos);
}

// The relearning steps of the settings file, or of the option over it, bound w17 and w18.
TEST(StudyOptimize, TheFitFollowsTheRelearningStepsInUse) {
  CollectionFolder folder;
  make_collection(folder, 20000);
  std::string dir = folder.path().string();
  const std::string ten_steps = "1m 2m 3m 4m 5m 6m 7m 8m 9m 10m";
  struct Case {
    std::string settings_file;
    std::vector<std::string> options;
    std::size_t steps;
  };
  // The option gives three steps but two are expected, since the step of 1d does not end on the
  // same day. It also replaces the file's ten steps rather than adding to them.
  for (const Case& c : std::vector<Case>{
           {"", {}, 1},
           {"relearning-steps = " + ten_steps + "\n", {}, 10},
           {"relearning-steps = " + ten_steps + "\n", {"--relearning-steps", "10m 20m 1d"}, 2}}) {
    SCOPED_TRACE(std::to_string(c.steps) + " steps");
    folder.write("memora-study.settings", c.settings_file);
    std::vector<std::string> arguments = {"--optimize"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(dir);
    testing::ProcessResult fitted = run_study(dir, arguments);
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    ParameterList w = read_parameter_file(dir + "/" + kParameterFileName);
    // The file holds 4 decimals.
    double ceiling = same_day_ceiling(w, c.steps) + 5e-5;
    // The margin is half a unit of the fourth decimal, the most that rounding can lift a weight:
    // 0.12346 is written as 0.1235, 0.00004 higher.
    EXPECT_LE(w[17], ceiling);
    EXPECT_LE(w[18], ceiling);
    if (c.steps == 1) {
      // The upper bounds alone would also hold for a fit that ended low by itself. With one step
      // w17 goes beyond the ceiling for two, so the ceiling does limit the fit on these reviews.
      EXPECT_GT(w[17], same_day_ceiling(w, 2));  // the setting makes the bound
    }
  }
}

// One card, one review: the report counts them in the singular, as it does the card held out.
TEST(StudyOptimize, TheReportCountsOneCardAndOneReviewInTheSingular) {
  CollectionFolder folder;
  // Whether a card is held out depends on its id, so the search takes the first id from 1 up that
  // is. With another id the report would have no held-out card to count.
  CardId held_out = 1;
  while (!is_held_out(held_out)) ++held_out;
  // Reviews lie exactly one day apart, all graded Good, so each one after the first counts as a
  // day or more after the one before: n reviews give n - 1 to judge.
  auto one_card = [&](int reviews) {
    ReviewHistories histories;
    histories.cards.push_back({held_out, 0, static_cast<std::uint32_t>(reviews)});
    for (int day = 0; day < reviews; ++day) {
      histories.reviews.push_back({Milliseconds(day) * 86'400'000, day, 3});
    }
    return histories;
  };
  std::string path = (folder.path() / kParameterFileName).string();
  std::ostringstream few;
  // Two reviews are too few to fit, but the counts come first in the report, so only its first
  // line is compared.
  optimize(few, one_card(2), 1, 0, path);
  EXPECT_EQ(few.str().substr(0, few.str().find('\n')),
            "reviews\t2 of 1 card, 1 of them a day or more after the card's review before");
  std::ostringstream judged;
  write_fit_judgement(judged, one_card(2), ParametersInUse{default_parameter_list(), "defaults"});
  EXPECT_NE(judged.str().find("\tover 1 review\n"), std::string::npos) << judged.str();

  std::ostringstream fitted;
  // One review more than the fewest items, because the first has no earlier review to be predicted
  // from: 9 reviews leave 8 items, just enough. The file still names all 9, although the only card
  // is held out.
  optimize(fitted, one_card(kFewestItemsToFit + 1), 1, 0, path);
  EXPECT_NE(fitted.str().find("held out\t1 card (one in five), 8 reviews judged\n"),
            std::string::npos)
      << fitted.str();
  EXPECT_NE(folder.read(kParameterFileName).find(" to 9 reviews of 1 card;"), std::string::npos)
      << folder.read(kParameterFileName);
}

// Too few reviews is an ordinary outcome, with status 0 and a message on the standard output. No
// file appears, so later runs go on with the parameters they had.
TEST(StudyOptimize, TooFewReviewsKeepTheParametersAsTheyAre) {
  CollectionFolder folder;
  make_collection(folder, 6);
  std::string dir = folder.path().string();
  testing::ProcessResult result = run_study(dir, {"--optimize", dir});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("too few reviews to fit"), std::string::npos) << result.out;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kParameterFileName));
}

// A folder without index.dat is no collection, whatever log it holds: --optimize says so and
// writes no parameters there.
TEST(StudyOptimize, AFolderWithoutIndexDatIsNoCollectionToFit) {
  CollectionFolder folder;
  // With 2000 reviews the refusal cannot be put down to too few of them; that case would also end
  // with status 0, not 1.
  make_collection(folder, 2000);
  std::filesystem::remove(folder.path() / "index.dat");
  std::string dir = folder.path().string();
  testing::ProcessResult result = run_study(dir, {"--optimize", dir});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("no index.dat in "), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / kParameterFileName));
}

TEST(StudyOptimize, AFaultyFileIsRefusedBeforeAnythingIsScheduled) {
  CollectionFolder folder;
  make_collection(folder, 100);
  std::string dir = folder.path().string();
  folder.write(kParameterFileName, "# fitted\n1 2 3\n");
  std::string log_before = folder.read("memora-study.log");
  // The empty mode is a plain session. All three must give the same message and nothing on the
  // standard output, so no list, figures or card come before the refusal.
  for (const std::vector<std::string>& mode :
       std::vector<std::vector<std::string>>{{"--list"}, {"--stats"}, {}}) {
    std::vector<std::string> arguments = mode;
    arguments.push_back(dir);
    testing::ProcessResult result = run_study(dir, arguments, " 3q");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "memora-study: memora-study.params:2: 3 numbers where 21 are needed; nothing is "
              "scheduled with these parameters (mend the file, fit them anew with --optimize, or "
              "study with --default-parameters)\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(folder.read("memora-study.log"), log_before);
  // The faulty file is still in place: --default-parameters gets past it, as the message promises.
  EXPECT_EQ(run_study(dir, {"--list", "--default-parameters", dir}).status, 0);
  // A full set of 21 numbers whose third, w2, is 2.5 instead of the default 2.3065, so the
  // stability shows which set was used. The faulty file stays beside it and must not be what is
  // read.
  folder.write(
      "good.params",
      "# mine\n" + std::string("0.212 1.2931 2.5 8.2956 6.4133 0.8334 3.0194 0.001 1.8722 0.1666 "
                               "0.796 1.4835 0.0614 "
                               "0.2629 1.6483 0.6014 1.8729 0.5425 0.0912 0.0658 0.1542\n"));
  EXPECT_EQ(stability_after_good(dir, {"--parameters", "good.params"}), "2.500000");
  // good.params has just been accepted, so status 64 comes from the combination of options: a
  // wrong command line, unlike the 1 for a faulty file.
  EXPECT_EQ(run_study(dir, {"--parameters", "good.params", "--default-parameters", dir}).status,
            64);
  EXPECT_EQ(run_study(dir, {"--optimize", "--parameters", "good.params", dir}).status, 64);
}

}  // namespace
}  // namespace memora::study
