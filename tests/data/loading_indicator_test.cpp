#include "data/loading.hpp"

#include <gtest/gtest.h>

#include "support/scenario.hpp"

namespace memora::testing {
namespace {

// The percentage texts by their number, "" for an update that shows nothing.
std::string shown(const LoadingIndicator::Update& update) {
  if (!update.locate) return "-";
  if (update.text.empty()) return update.line_end ? "(line end only)" : "";
  for (const char* percent : {"20", "40", "60", "80"}) {
    if (update.text == sjis(std::string("(DATA ファイル読込中  ") + percent + "% 完了)")) {
      return update.line_end ? percent : "(no line end)";
    }
  }
  if (update.text == sjis("(DATA ファイル読込中)          ")) {
    return update.line_end ? "plain" : "(no line end)";
  }
  return "(unknown text)";
}

TEST(LoadingIndicator, ThePlainFormShowsOnceAfterEachFreshDisplay) {
  struct Case {
    int expected_line_count;
    long lines_at_last_answer;
  };
  // No expected count, or fewer than 200 lines by the latest answer marker.
  for (const Case& c : {Case{0, 0}, Case{0, 5000}, Case{1000, 199}}) {
    LoadingIndicator indicator;
    std::string seen;
    for (long line = 1000; line < 1400; ++line) {
      if (line == 1300) indicator.request_fresh_display();
      std::string now =
          shown(indicator.update(c.expected_line_count, c.lines_at_last_answer, line));
      if (now != "-") seen += std::to_string(line) + ":" + now + " ";
    }
    EXPECT_EQ(seen, "1000:plain 1300:plain ") << c.expected_line_count;
  }
}

TEST(LoadingIndicator, ExpectedCount1000ShowsAtEvery202ndUpdateAndNeverPast80) {
  LoadingIndicator indicator;
  std::string seen;
  for (long line = 201; line <= 1500; ++line) {
    std::string now = shown(indicator.update(1000, 200, line));
    if (now != "-") seen += std::to_string(line) + ":" + now + " ";
  }
  // The fresh display at line 201 (not more than one step) only puts the cursor there; then 403
  // (more than 2 × 201), 605, 807 and every 202 lines after, 80 % from 807 (more than 4 × 201) on.
  EXPECT_EQ(seen, "201: 403:40 605:60 807:80 1009:80 1211:80 1413:80 ");
}

TEST(LoadingIndicator, TheStepIsAFifthOfTheExpectedCountRoundedPlusOne) {
  struct Case {
    int expected_line_count;
    long step;
  };
  for (const Case& c : {Case{7, 2}, Case{13, 4}, Case{1000, 201}, Case{9999, 2001}}) {
    LoadingIndicator indicator;
    EXPECT_TRUE(indicator.update(c.expected_line_count, 5000, 50'000).locate);
    for (long update = 1; update <= c.step; ++update) {
      EXPECT_FALSE(indicator.update(c.expected_line_count, 5000, 50'000).locate)
          << c.expected_line_count << ", update " << update;
    }
    EXPECT_EQ(shown(indicator.update(c.expected_line_count, 5000, 50'000)), "80")
        << c.expected_line_count;
  }
}

TEST(LoadingIndicator, ThePercentageFollowsTheLinesRead) {
  struct Case {
    long lines_read;
    const char* percent;
  };
  // Step 201 for 1000 expected lines; lines beyond 32,767 still count.
  for (const Case& c :
       {Case{200, ""}, Case{201, ""}, Case{202, "20"}, Case{402, "20"}, Case{403, "40"},
        Case{604, "60"}, Case{804, "60"}, Case{805, "80"}, Case{40'000, "80"}}) {
    LoadingIndicator indicator;
    EXPECT_EQ(shown(indicator.update(1000, 200, c.lines_read)), c.percent) << c.lines_read;
  }
}

}  // namespace
}  // namespace memora::testing
