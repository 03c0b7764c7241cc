// Fuzzes the reuse of a DATA file's own list file: deck.dat is converted, then chosen again in a
// later run, once converted anew and once reused with Enter, and the same keys open its first
// questions and show their answers. The reuse must never reject the list file (unless a work file
// holds more lines than a list file can count, the documented limit), its question table
// must be the conversion's, question numbers holding commas included, and every screen at a wait
// must be the conversion's.
// A conversion of more than one work file shows its question list before it ends, and never
// draws it again on its own (a question joins the list when its answer marker has been read, and
// the list is drawn again at the next key), so its list may show fewer questions at a wait than
// the reuse's: there the table's numbers and summaries are compared, and the viewer's lines.

#include "data/list_file.hpp"
#include "data/work_file_limits.hpp"
#include "fuzz_support.hpp"

namespace memora::fuzzing {
namespace {

constexpr int kQuestionsOpened = 12;

// A run of the program in the working directory of the scenario, keys typed at its waits.
struct Run {
  explicit Run(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) keyboard.type_at_wait(k);
  }
  ScreenModel screen;
  testing::ScriptedKeyboard keyboard{screen};
  Program program{screen, keyboard};
};

// The keys that open questions 1 to count in turn and show each answer, from the question list.
std::vector<std::string> opening_keys(const char* reuse_answer, int count) {
  std::vector<std::string> keys = {"1", reuse_answer};
  for (int q = 1; q <= count; ++q) {
    for (const char* k : {"\r", "\r", "J", "N"}) keys.emplace_back(k);
  }
  return keys;
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora;
  using namespace memora::fuzzing;
  ConversionInput input = conversion_input(data, size, "#0001 deck.dat\r\n");
  testing::Scenario s;
  s.keys().keep_screens_at_waits(false);
  s.write_bytes("index.dat", input.index);
  s.write_bytes("deck.dat", input.data_file);
  s.keys().type_ahead("1N");
  s.run();
  const QuestionTable& converted_table = s.program().table;
  if (!s.exists("temp/DECK.TMP")) {
    return 0;
  }
  const int opened = std::min(converted_table.question_count, kQuestionsOpened);

  Run converted(opening_keys("N", opened));
  memora::run(converted.program);
  Run reused(opening_keys("\r", opened));
  memora::run(reused.program);

  const QuestionTable& a = converted.program.table;
  // A work file of more lines than a list file can give (lines before the first question marker,
  // or one question of that length) is the one list file a reuse rejects, and converts anew.
  bool countable = true;
  for (int k = 1; k <= a.work_file_count; ++k) {
    countable = countable && a.work_file_line_count(k) <= kMostWorkFileLines;
  }
  if (!countable) {
    require(!reused.program.reuse, "the reuse took a work file of more lines than it can count");
    return 0;
  }
  require(reused.program.reuse, "the reuse rejected the DATA file's own list file");
  const QuestionTable& b = reused.program.table;
  require(a.question_count == b.question_count && a.work_file_count == b.work_file_count,
          "the reuse has another number of questions or work files");
  for (int q = 1; q <= a.question_count; ++q) {
    const Question& x = a.entry(q);
    const Question& y = b.entry(q);
    require(x.work_file == y.work_file && x.question_start == y.question_start &&
                x.answer_start == y.answer_start,
            "question " + std::to_string(q) + " lies elsewhere in the reuse");
    require(x.number == y.number,
            "question " + std::to_string(q) + " has another number in the reuse");
    // The summary as far as the question's list line holds it.
    std::string line;
    const std::optional<Question> listed =
        parse_list_file_question_line(list_file_question_line(x, line));
    require(listed && listed->summary == y.summary,
            "question " + std::to_string(q) + " has another summary in the reuse");
  }
  const bool list_shown_while_converting =
      a.work_file_count > 1 && a.question_count > input.screen_height - 4;
  for (int k = 1; k <= a.work_file_count; ++k) {
    require(a.work_file_line_count(k) == b.work_file_line_count(k),
            "work file " + std::to_string(k) + " has another line count in the reuse");
  }
  const auto& screens_a = converted.keyboard.screens_at_waits();
  const auto& screens_b = reused.keyboard.screens_at_waits();
  require(screens_a.size() == screens_b.size(), "the reuse waited another number of times");
  // Wait 1 is the reuse prompt, where the two runs answered differently.
  for (std::size_t w = 2; w < screens_a.size(); ++w) {
    // A viewer's screen begins with the question pane's header, of frame characters.
    const bool viewer = !screens_a[w][0].empty() && screens_a[w][0][0] == '+';
    if (list_shown_while_converting && !viewer) continue;
    for (std::size_t r = 0; r < screens_a[w].size(); ++r) {
      require(screens_a[w][r] == screens_b[w][r],
              "at wait " + std::to_string(w) + ", row " + std::to_string(r) + " is \"" +
                  screens_b[w][r] + "\" in the reuse, not \"" + screens_a[w][r] + "\"");
    }
  }
  return 0;
}
