// The loading indicator on the question list, and the list file stopped by a key and written
// again from its header.

#include <gtest/gtest.h>

#include "data/decks.hpp"
#include "data/screen_rows.hpp"
#include "screens/program.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

using decks::Lines;
using decks::operator+=;

// For a screen height of 7 (P = 3): questions 1 to 3 fill work file 1 (lines 1 to 400; the
// answer marker of question 3 is line 399), then questions 4 to last of 4 lines each. The list is
// drawn at line 401.
Lines late_list_deck(int last) {
  Lines data = decks::questions(1, 2);
  data += decks::question(3, 389, 1);
  data += decks::questions(4, last);
  return data;
}

// The indicator text in the status row of the list (row 5 with P = 3) at each probe.
std::vector<std::string> indicators_after(const std::vector<long>& lines, int expected) {
  Scenario s;
  decks::convert_deck(s, 7, late_list_deck(278), expected);  // 1500 lines
  for (long line : lines) {
    s.keys().type_after_lines(line, "0");  // unrecognised: the key reader waits, the screen is kept
    s.keys().type_at_wait("J");            // invalid input, which leaves the indicator alone
  }
  s.run();
  std::vector<std::string> seen;
  const auto& screens = s.keys().screens_at_waits();
  for (std::size_t i = 0; i < lines.size() && i < screens.size(); ++i)
    seen.push_back(screens[i][5]);
  seen.push_back(s.row(5));  // at the end
  return seen;
}

TEST(LoadingIndicatorOnTheList, ShowsPercentagesForAnExpectedCountOf1000) {
  // Step 201: the fresh display at line 402 shows 20 %; the next comes at the 202nd update, line
  // 604, with 60 % (40 % is never shown), then 806 with 80 %, which it never passes.
  EXPECT_EQ(indicators_after({402, 603, 604, 805, 806, 1500}, 1000),
            (std::vector<std::string>{list_status_row("(DATA ファイル読込中  20% 完了)"),
                                      list_status_row("(DATA ファイル読込中  20% 完了)"),
                                      list_status_row("(DATA ファイル読込中  60% 完了)"),
                                      list_status_row("(DATA ファイル読込中  60% 完了)"),
                                      list_status_row("(DATA ファイル読込中  80% 完了)"),
                                      list_status_row("(DATA ファイル読込中  80% 完了)"),
                                      list_status_row()}));
}

TEST(LoadingIndicatorOnTheList, ShowsThePlainFormWithoutAnExpectedCount) {
  const std::string plain = list_status_row("(DATA ファイル読込中)");
  EXPECT_EQ(indicators_after({402, 1500}, 0),
            (std::vector<std::string>{plain, plain, list_status_row()}));
}

TEST(LoadingIndicatorOnTheList, ShowsThePlainFormUntil200LinesPrecedeTheLatestAnswer) {
  // Question 4 has no answer marker, so at line 415, the first after the list was drawn, the
  // latest answer marker is line 11: the plain form replaces the room for the percentage that the
  // list was drawn with.
  Lines data = decks::questions(1, 3);
  data.push_back("Q#0004#");
  data.insert(data.end(), 400, "text of question 4");
  data += decks::questions(5, 10);  // from line 414, in work file 2
  Scenario s;
  decks::convert_deck(s, 7, data, 1000);
  s.keys().type_after_lines(415, "0");
  s.keys().type_at_wait("J");
  s.run();
  ASSERT_FALSE(s.keys().screens_at_waits().empty());
  EXPECT_EQ(s.keys().screens_at_waits()[0][5], list_status_row("(DATA ファイル読込中)"));
}

// A keyboard for one run: it types "1N" ahead, then "2" after the k-th line of the list file
// that follows its header, and keeps the list file as it was when that key was taken.
class ListFileKeyboard : public Keyboard {
 public:
  explicit ListFileKeyboard(int stop_after_line) : stop_after_line_(stop_after_line) {}
  void watch(const Program& program) { program_ = &program; }

  bool key_waiting() override {
    if (!typed_ && program_->loading == LoadingPhase::listing &&
        ++list_file_lines_ == stop_after_line_) {
      typed_ = true;
      pending_ += "2";
    }
    return next_ < pending_.size();
  }
  std::optional<unsigned char> take_byte() override {
    if (!key_waiting()) return std::nullopt;
    if (typed_ && part_written_.empty()) part_written_ = read_list_file();
    return static_cast<unsigned char>(pending_[next_++]);
  }
  bool wait_for_key() override { return key_waiting(); }

  const std::string& part_written() const { return part_written_; }

 private:
  // The list file in the making, under its temporary name: the list file's own name is given to
  // it only once it is complete.
  static std::string read_list_file() {
    if (std::FILE* complete = std::fopen("temp/DECK.TMP", "rb")) {
      std::fclose(complete);
      return "(a list file under its own name)";
    }
    std::FILE* file = std::fopen("temp/DECK.TMP.NEW", "rb");
    if (!file) return "(no list file)";
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
  }

  const Program* program_ = nullptr;
  int stop_after_line_;
  int list_file_lines_ = 0;
  bool typed_ = false;
  std::string pending_ = "1N";
  std::size_t next_ = 0;
  std::string part_written_;
};

TEST(ListFileWriting, AKeyStopsItAndItIsWrittenAgainFromItsHeader) {
  const Lines data = late_list_deck(6);  // 412 lines, 6 questions, 2 work files
  Lines question_lines = {"001, 2, 4,0001, question 1", "001, 6, 8,0002, question 2",
                          std::string("001, 10, 400,0003, question 3 question 3.2 question 3.3 "
                                      "question 3.4 question 3.5 question 3.6 question 3.7 "
                                      "question 3.8")
                              .substr(0, 100)};
  for (int q = 4; q <= 6; ++q) {
    const int start = 4 * (q - 4) + 2;
    question_lines.push_back("002, " + std::to_string(start) + ", " + std::to_string(start + 2) +
                             ",000" + std::to_string(q) + ", question " + std::to_string(q));
  }
  const std::string whole = decks::list_file(question_lines, {400, 12});
  const auto first_lines = [&](std::size_t lines) {
    Lines kept = decks::slice(question_lines, 1, std::min(lines, question_lines.size()));
    std::vector<int> counts;
    if (lines > 6) counts.push_back(400);
    if (lines > 7) counts.push_back(12);
    return decks::list_file(kept, counts);
  };
  // After the first question line, the last question line, a line-count line and the last line.
  for (int stop : {1, 6, 7, 8}) {
    SCOPED_TRACE(stop);
    Scenario s;  // the working directory with index.dat and deck.dat
    decks::write_deck(s, 7, data);
    ScreenModel screen;
    ListFileKeyboard keyboard(stop);
    Program program(screen, keyboard);
    keyboard.watch(program);
    run(program);

    EXPECT_EQ(keyboard.part_written(),
              decks::as_converted(first_lines(static_cast<std::size_t>(stop))));
    EXPECT_SAME_TEXT(s.read_bytes("temp/DECK.TMP"), decks::as_converted(whole));
    // The key moved the cursor; the list was drawn again and then its indicator blanked.
    EXPECT_EQ(program.list.current_question, 2);
    EXPECT_EQ(screen.row_text(2), list_row("0002", " question 2", true));
    EXPECT_EQ(screen.row_text(5), list_status_row());
    EXPECT_EQ(program.loading, LoadingPhase::none);
  }
}

}  // namespace
}  // namespace memora::testing
