#include <gtest/gtest.h>

#include <algorithm>

#include "data/decks.hpp"
#include "screens/viewer_fixture.hpp"
#include "support/text_difference.hpp"
#include "textfile/texts.hpp"

namespace memora::testing {
namespace {

// 60 questions of ten lines: work file 1 takes DATA lines 1 to 400 (questions 1 to 40), work file
// 2 the rest. With 25 rows the question list appears at line 401, while the conversion goes on.
const char* const kCountedEntry = "L0600  0001 deck.dat  Deck";

void write_long_deck(Scenario& s) {
  s.write_index(25, {kCountedEntry});
  s.write_data("deck.dat", uniform_deck(60));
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

// What a conversion left with nobody at the keyboard.
std::map<std::string, std::string> converted_alone() {
  Scenario s;
  write_long_deck(s);
  type_at_waits(s.keys(), {"1", "N"});
  s.run();
  return work_files(s);
}

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The viewer used throughout the conversion: every key it gets is taken with the DATA file closed,
// the conversion goes on after the lines it had read, and the work files and the list file come
// out byte for byte as without the viewer. The list file is written again after a key stops it.
TEST(ViewerDuringConversion, WorkFilesComeOutAsWithoutTheViewer) {
  const std::map<std::string, std::string> alone = converted_alone();
  ASSERT_EQ(alone.size(), 4u) << "two work files, the list file and the lock file";

  Scenario s;
  RecordedRun run;
  write_long_deck(s);
  ScriptedKeyboard& keys = run.keys();
  type_at_waits(keys, {"1", "N"});
  keys.type_after_lines(402, "\r");  // opens question 1, in the closed work file 1
  keys.type_after_lines(420, "\r");
  keys.type_after_lines(430, "N");
  keys.type_after_lines(440, "xx");  // unrecognised twice: the invalid-input message
  keys.type_after_lines(450, "\t");
  keys.type_after_lines(460, "M");
  keys.type_after_lines(470, "1");
  keys.type_after_lines(480, "J");  // back to the list, which goes on converting
  keys.type_after_lines(490, "\r");
  keys.type_after_lines(500, "E");
  keys.type_at_wait("n");  // declined: the viewer again, and the conversion with it
  keys.type_after_lines(550, "N");
  keys.type_after_lines(600, "NN");  // the second one stops the first writing of the list file
  EXPECT_EQ(run.run().exit_status, 2);
  EXPECT_TRUE(keys.script_finished());

  EXPECT_EQ(work_files(s), alone);
  int viewer_keys = 0;
  for (const RecordedRun::Take& take : run.takes()) {
    if (take.screen != Screen::viewer || take.loading != LoadingPhase::reading) continue;
    ++viewer_keys;
    EXPECT_FALSE(take.input_open) << "key " << take.byte << " after line " << take.lines_read;
  }
  // Eleven keys in the viewer and the byte that declined the exit.
  EXPECT_EQ(viewer_keys, 12);
  // After "J" the list was shown with the DATA file open and the conversion further on.
  auto j = std::find_if(run.takes().begin(), run.takes().end(),
                        [](const RecordedRun::Take& take) { return take.byte == 'J'; });
  ASSERT_LT(j + 1, run.takes().end());
  const RecordedRun::Take& after_j = *(j + 1);
  EXPECT_EQ(after_j.screen, Screen::question_list);
  EXPECT_TRUE(after_j.input_open);
  EXPECT_GE(after_j.lines_read, 490);
  // The indicator showed the progress in the viewer's status row, the short text while the list
  // file was written, and blanks once it was complete.
  EXPECT_NE(run.bytes().find(locate_bytes(23, 45) + texts().indicator_80 + "\r\n"),
            std::string::npos);
  EXPECT_NE(run.bytes().find(locate_bytes(23, 45) + texts().indicator_plain_padded + "\r\n"),
            std::string::npos);
  EXPECT_EQ(run.program().loading, LoadingPhase::none);
  EXPECT_EQ(run.row(23), "| 次の処理を入力して下さい。=" + std::string(50, ' ') + "|");
  EXPECT_EQ(run.row(1), "問題 1-1");
}

// "F" in the viewer while the DATA file is read: the conversion is abandoned, what it wrote stays.
TEST(ViewerDuringConversion, FLeavesTheWorkFilesWrittenSoFar) {
  const std::map<std::string, std::string> alone = converted_alone();
  Scenario s;
  write_long_deck(s);
  type_at_waits(s.keys(), {"1", "N"});
  s.keys().type_after_lines(402, "\r");
  s.keys().type_after_lines(450, "F");
  s.run();
  EXPECT_EQ(s.row(0),
            "*************** データファイルを選択して、番号を入力して下さい。 ***************");
  EXPECT_EQ(s.program().loading, LoadingPhase::none);
  EXPECT_FALSE(s.program().input.is_open());
  EXPECT_FALSE(s.program().output.is_open());
  EXPECT_EQ(s.program().table.question_count, 0);
  std::map<std::string, std::string> left = work_files(s);
  ASSERT_EQ(left.size(), 3u) << "two work files and the lock file";
  EXPECT_SAME_TEXT(left["temp/DECK.001"], alone.at("temp/DECK.001"));
  const std::vector<std::string> all = lines_of(alone.at("temp/DECK.002"));
  EXPECT_EQ(lines_of(left["temp/DECK.002"]),
            std::vector<std::string>(all.begin(), all.begin() + 50));
}

// A question of the work file being written is not opened: the list is drawn again and the
// conversion goes on; a question of a closed work file opens, and the last question of a work file
// gets its lines up to the end of that file.
TEST(ViewerDuringConversion, QuestionOfTheWorkFileBeingWrittenStaysClosed) {
  Scenario s;
  RecordedRun run;
  write_long_deck(s);
  ScriptedKeyboard& keys = run.keys();
  type_at_waits(keys, {"1", "N"});
  keys.type_after_lines(410, "MM");  // C = 41, the first question of work file 2
  keys.type_after_lines(415, "\r");
  keys.type_after_lines(420, "B");  // C = 40, the last question of work file 1
  keys.type_after_lines(430, "\r");
  keys.type_at_wait("\r");
  run.run();
  ASSERT_EQ(run.takes().size(), 8u);
  const RecordedRun::Take& after_refusal = run.takes()[5];
  EXPECT_EQ(after_refusal.byte, 'B');
  EXPECT_EQ(after_refusal.screen, Screen::question_list);
  EXPECT_TRUE(after_refusal.input_open);
  const std::size_t refused_at = run.takes()[4].console_offset;
  const std::string between =
      run.bytes().substr(refused_at, after_refusal.console_offset - refused_at);
  EXPECT_EQ(between.rfind("\x1b[2J", 0), 0u);
  EXPECT_NE(between.find(texts().list_screen_header), std::string::npos);
  EXPECT_EQ(between.find(texts().question_header), std::string::npos);
  EXPECT_EQ(run.program().viewer.question_line_count(), 3);
  EXPECT_EQ(run.row(1), "問題 40-1");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(run.row(8 + i), "解答 40-" + std::to_string(i));
  EXPECT_EQ(run.row(14), "");
  EXPECT_EQ(work_files(s), converted_alone());
}

}  // namespace
}  // namespace memora::testing
