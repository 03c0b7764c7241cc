// Fuzzes conversions cut short: two DATA files of one base name (deck.dat and other/deck.dat, one
// line apart, so that a question's lines in the one are other lines in the other) share their work
// files and list file, and fuzzed keys, arriving at three points of a conversion, choose, convert,
// reuse, browse, leave with F and end the program at random. At every wait for a key and at the
// end, every list file in temp/ must agree with the work files beside it: each question line names
// its question marker line, each line count its work file's true count. Nothing outside temp/ may
// change.

#include "fuzz_support.hpp"
#include "support/list_agreement.hpp"

namespace memora::fuzzing {
namespace {

void require_agreement(const testing::Scenario& s, const std::string& when) {
  std::string disagreement = testing::list_file_disagreement(s.directory() / "temp");
  require(disagreement.empty(), when + ": " + disagreement);
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora::fuzzing;
  ConversionInput input =
      conversion_input(data, size, "#0001 deck.dat\r\n#0002 other/deck.dat\r\n");
  const std::string& index = input.index;
  const std::string& first = input.data_file;
  const std::size_t first_line_end = first.find_first_of("\r\n");
  const std::string second =
      first_line_end == std::string::npos ? std::string() : first.substr(first_line_end + 1);

  memora::testing::Scenario s;
  s.keys().keep_screens_at_waits(false);
  s.write_bytes("index.dat", index);
  s.write_bytes("deck.dat", first);
  s.write_bytes("other/deck.dat", second);
  // deck.dat converted first, then the fuzzed keys in three parts: from the first line of a
  // conversion, after 200 lines and after 3000.
  s.keys().type_ahead("1N");
  const std::string& keys = input.keys;
  const std::size_t third = keys.size() / 3;
  s.keys().type_after_lines(1, keys.substr(0, third));
  s.keys().type_after_lines(200, keys.substr(third, third));
  s.keys().type_after_lines(3000, keys.substr(2 * third));
  s.keys().on_wait([&](int wait) { require_agreement(s, "wait " + std::to_string(wait)); });
  s.run();
  require_agreement(s, "the end");
  require_only_inputs_outside_temp(
      s, {{"index.dat", index}, {"deck.dat", first}, {"other/deck.dat", second}});
  return 0;
}
