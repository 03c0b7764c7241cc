// Fuzzes the reading of index.dat: every line through the header and entry-line parsers, the file
// names a chosen entry gives, and the whole program reading the file and acting on typed keys.

#include <optional>

#include "data/catalogue.hpp"
#include "data/chosen_data_file.hpp"
#include "fuzz_support.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora::fuzzing {
namespace {

bool is_entry_kind(const std::string& line) {
  return !line.empty() && (line[0] == '#' || line[0] == 'L' || line[0] == 'l');
}

// The host path of a name the program writes must be temp/<one component>, as the kernel splits it.
void require_confined(const std::string& name) {
  std::string path = host_path(normalise_file_name(name));
  std::size_t slash = path.find('/');
  require(slash != std::string::npos && path.substr(0, slash) == "temp", name + " -> " + path);
  std::string rest = path.substr(slash + 1);
  require(rest.find('/') == std::string::npos && rest != "." && rest != ".." && !rest.empty(),
          name + " -> " + path);
}

void check_lines(const std::string& file) {
  for (const std::string& line : delivered_lines(file)) {
    int height = screen_height_from_header(line);
    require(line.size() >= 16 || height == 0, "a short header line gave a screen height");
    std::optional<CatalogueEntry> entry = parse_entry_line(line);
    require(entry.has_value() == is_entry_kind(line), "entry kind by first byte: " + line);
    if (!entry) continue;
    require(entry->label.size() <= 4 && entry->file_field.size() <= 48 &&
                entry->title.size() <= 72 && entry->expected_line_count <= 9999,
            "entry fields exceed their widths: " + line);
    ChosenDataFile chosen;
    try {
      chosen = choose_data_file(*entry);
    } catch (const Failure& failure) {
      require(failure.code() == 'F', "a refused name fails with another code than F: " + line);
      continue;
    }
    // No name may give a hidden work file ("temp\.001"), which every such name would share.
    require(!chosen.base_name.empty() && chosen.base_name.find('.') == std::string::npos,
            "base name " + chosen.base_name + " of " + line);
    require_confined(chosen.list_file_name);
    require_confined(work_file_name(chosen, 1));
    require_confined(work_file_name(chosen, 999));
  }
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora::fuzzing;
  KeysAndFile input = split_keys_and_file(data, size);
  memora::testing::Scenario scenario;
  scenario.keys().keep_screens_at_waits(false);
  check_lines(input.file);
  scenario.write_bytes("index.dat", input.file);
  scenario.keys().type_ahead(input.keys);
  memora::ProgramOutcome outcome = scenario.run();
  require(outcome.exit_status >= 0 && outcome.exit_status <= 2, "unexpected exit status");
  require_only_inputs_outside_temp(scenario, {{"index.dat", input.file}});
  return 0;
}
