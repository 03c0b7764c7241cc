// DATA lines longer than a piece while the screens run beside the conversion: the viewer closes
// the DATA file and the conversion reopens it right before and after a long line, with the same
// files as without keys; a termination request is seen between two pieces of a line, and while
// the viewer reads the many work-file lines such a line makes.

#include <gtest/gtest.h>

#include <csignal>

#include "data/decks.hpp"
#include "screens/steps.hpp"
#include "screens/viewer_fixture.hpp"
#include "terminal/termination.hpp"

namespace memora::testing {
namespace {

// 120 questions of ten lines, two of them with a line of more than one piece: question 42's first
// question line (DATA line 412) and question 45's second answer line (line 446).
std::vector<std::string> deck_with_long_lines() {
  std::vector<std::string> lines = uniform_deck(120);
  lines[411] = "Q#" + std::string(100'000, 'q') + "○";
  std::string kanji;
  for (int i = 0; i < 75'000; ++i) kanji += "亜";
  lines[445] = kanji + "A#";
  return lines;
}

std::map<std::string, std::string> work_files(const Scenario& s) {
  std::map<std::string, std::string> files = files_of(s);
  std::erase_if(files, [](const auto& item) { return item.first.rfind("temp/", 0) != 0; });
  // Two runs convert equal DATA files written at different moments.
  for (auto& [name, bytes] : files) {
    if (name.ends_with(".TMP")) bytes = decks::without_data_file_record(bytes);
  }
  return files;
}

TEST(LongLineFlow, KeysAroundLongLinesLeaveTheFilesAsWithoutThem) {
  Scenario alone;
  write_deck(alone, 25, deck_with_long_lines());
  type_at_waits(alone.keys(), {"1", "N"});
  alone.run();
  const std::map<std::string, std::string> expected = work_files(alone);
  ASSERT_EQ(expected.size(), 7u) << "five work files, the list file and the lock file";

  Scenario s;
  RecordedRun run;
  write_deck(s, 25, deck_with_long_lines());
  ScriptedKeyboard& keys = run.keys();
  type_at_waits(keys, {"1", "N"});
  // Keys right before and right after each long line: the DATA file is closed for the viewer and
  // reopened at the long line, or after it.
  keys.type_after_lines(411, "\r");  // question 1 in the viewer
  keys.type_after_lines(412, "J");   // back to the list
  keys.type_after_lines(445, "\r");
  keys.type_after_lines(446, "J");
  EXPECT_EQ(run.run().exit_status, 2);
  EXPECT_TRUE(keys.script_finished());

  EXPECT_EQ(work_files(s), expected);
  std::vector<long> lines_at_keys;
  for (const RecordedRun::Take& take : run.takes()) {
    if (take.loading == LoadingPhase::reading) lines_at_keys.push_back(take.lines_read);
  }
  EXPECT_EQ(lines_at_keys, (std::vector<long>{411, 412, 445, 446}));
}

TEST(LongLineFlow, ATerminationRequestIsSeenInTheMiddleOfALongLine) {
  Scenario s;
  write_deck(s, 25, {"Q#0001#", std::string(1 << 20, 'x'), "A#0001#"});
  Program& p = s.program();
  CatalogueEntry entry;
  entry.file_field = "deck.dat";
  p.chosen = choose_data_file(entry);
  p.catalogue.screen_height = 25;
  ASSERT_EQ(start_conversion(p), Step::convert_lines);
  ASSERT_EQ(p.conversion.convert_line(), Conversion::Converted::line);
  ASSERT_EQ(p.conversion.convert_line(), Conversion::Converted::piece);

  request_termination(SIGINT);
  const Step next = convert_lines(p);
  request_termination(0);
  EXPECT_EQ(next, Step::terminated);
  EXPECT_EQ(p.conversion.progress().lines_read, 1) << "the long line was left unfinished";
}

TEST(LongLineFlow, ATerminationRequestStopsTheReadingOfAQuestion) {
  Scenario s;
  write_deck(s, 25, {"Q#0001#", std::string(1 << 20, 'x'), "A#0001#"});
  type_at_waits(s.keys(), {"1", "N"});
  s.run();
  Program& p = s.program();
  ASSERT_EQ(p.table.question_count, 1);
  p.question_to_open = 1;

  request_termination(SIGINT);
  const Step next = open_question(p);
  request_termination(0);
  EXPECT_EQ(next, Step::terminated);
  EXPECT_FALSE(p.input.is_open());
}

}  // namespace
}  // namespace memora::testing
