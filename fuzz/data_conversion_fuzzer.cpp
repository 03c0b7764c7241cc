// Fuzzes the conversion of a DATA file through the whole program: the file is converted while
// fuzzed keys browse the question list and the viewer beside it. Afterwards the work files must
// hold every line the DATA file delivers, in order and nothing else; the list file must name each
// question and each work file's true line count; and every question must point at its markers.

#include <algorithm>
#include <cstdint>

#include "data/conversion.hpp"
#include "data/list_file.hpp"
#include "fuzz_support.hpp"
#include "terminal/key_names.hpp"
#include "textfile/numbers.hpp"
#include "textfile/work_file_width.hpp"

namespace memora::fuzzing {
namespace {

// The work files' bytes for the delivered lines, each broken by the work files' line breaker.
std::string expected_work_bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    for (WorkFileRun run = work_file_run(line, 0);; run = work_file_run(line, 0)) {
      bytes += line.substr(0, run.bytes);
      line.remove_prefix(run.bytes);
      if (!run.breaks) break;
      bytes += "\r\n";
    }
    bytes += "\r\n";
  }
  return bytes;
}

// Only keys the screens act on, and none that leaves the conversion (back to the selection, the
// exit confirmation), so that the conversion always runs to its end: an unrecognised key would make
// the key reader wait for another, and the scripted keyboard would end there.
std::string browsing_keys(std::string keys) {
  std::erase_if(keys, [](char c) {
    std::optional<KeyName> name = look_up_key(static_cast<unsigned char>(c));
    return c == '\0' || !name || *name == KeyName::f || *name == KeyName::esc;
  });
  return keys;
}

std::size_t count_lines(const std::string& bytes) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    lines += bytes[i] == '\r' && bytes[i + 1] == '\n';
  return lines;
}

void check_results(testing::Scenario& s, const std::vector<std::string>& data_lines) {
  const QuestionTable& table = s.program().table;
  std::string work_bytes;
  std::vector<std::vector<std::string>> work_lines(1);
  for (int k = 1; k <= table.work_file_count; ++k) {
    std::string name = "temp/DECK." + three_digits(k);
    require(s.exists(name), name + " missing");
    std::string bytes = s.read_bytes(name);
    work_bytes += bytes;
    work_lines.push_back(delivered_lines(bytes));
    require(table.work_file_line_count(k) == static_cast<int>(count_lines(bytes)),
            name + " has another line count than the table says");
  }
  require(!s.exists("temp/DECK." + three_digits(table.work_file_count + 1)), "extra work file");
  require(work_bytes == expected_work_bytes(data_lines), "work files differ from the DATA lines");

  std::vector<std::string> list = delivered_lines(s.read_bytes("temp/DECK.TMP"));
  const auto questions = static_cast<std::size_t>(table.question_count);
  require(list.size() == 1 + questions + static_cast<std::size_t>(table.work_file_count),
          "list file line count");
  require(list[0] == list_file_header("deck.dat", s.program().conversion.data_identity()),
          "list file header");
  // Each question's line reads back as the question the table holds, one whose answer marker
  // never came with answer start line 0.
  for (std::size_t q = 1; q <= questions; ++q) {
    const Question& question = table.entry(static_cast<int>(q));
    // Start lines above 32,767 come back as the 16-bit numbers a reuse reads.
    const auto as_read = [](int line) { return static_cast<int>(static_cast<std::int16_t>(line)); };
    const std::optional<Question> read = parse_list_file_question_line(list[q]);
    require(read && read->work_file == question.work_file &&
                read->question_start == as_read(question.question_start) &&
                read->answer_start == as_read(question.answer_start) &&
                read->number == question.number,
            "list file question line");
  }
  // Every count reads back exactly, ten thousand lines and more too (up to 32,767, where every
  // number a reuse reads turns negative).
  for (int k = 1; k <= table.work_file_count; ++k) {
    if (table.work_file_line_count(k) > 32767) continue;
    require(parse_line_count(list[questions + static_cast<std::size_t>(k)]) ==
                table.work_file_line_count(k),
            "list file line count line");
  }

  // With lines that are never broken, file lines and DATA lines correspond one to one.
  bool unbroken = std::all_of(data_lines.begin(), data_lines.end(),
                              [](const std::string& line) { return line.size() < 120; });
  for (int q = 1; unbroken && q <= table.question_count; ++q) {
    const Question& question = table.entry(q);
    const auto& lines = work_lines.at(static_cast<std::size_t>(question.work_file));
    auto line = [&](int n) -> const std::string& {
      return lines.at(static_cast<std::size_t>(n - 1));
    };
    require(classify_data_line(line(question.question_start - 1)) == DataLineKind::question_marker,
            "question start line does not follow a question marker");
    if (question.answer_start > 0) {
      require(classify_data_line(line(question.answer_start - 1)) == DataLineKind::answer_marker,
              "answer start line does not follow an answer marker");
    }
  }
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora::fuzzing;
  ConversionInput input = conversion_input(data, size, "#0001 deck.dat\r\n");
  const std::string& index = input.index;
  const std::string& data_file = input.data_file;

  memora::testing::Scenario s;
  s.keys().keep_screens_at_waits(false);
  s.write_bytes("index.dat", index);
  s.write_bytes("deck.dat", data_file);
  s.keys().type_ahead("1N");
  std::string keys = browsing_keys(input.keys);
  // The keys come in halves: one from the first line on, the rest after many more lines.
  s.keys().type_after_lines(1, keys.substr(0, keys.size() / 2));
  s.keys().type_after_lines(3000, keys.substr(keys.size() / 2));
  memora::ProgramOutcome outcome = s.run();
  require(outcome.exit_status == 2, "the conversion ended otherwise than by the keyboard");
  check_results(s, delivered_lines(data_file));
  require_only_inputs_outside_temp(s, {{"index.dat", index}, {"deck.dat", data_file}});
  return 0;
}
