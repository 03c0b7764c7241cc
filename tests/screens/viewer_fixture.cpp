/*
 * Snapshots a scenario's files for comparison, and cuts a recorded run's console stream at the
 * offsets its keyboard noted at each wait.
 */
#include "screens/viewer_fixture.hpp"

#include <filesystem>

namespace memora::testing {

std::map<std::string, std::string> files_of(const Scenario& s) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(s.directory())) {
    if (!item.is_regular_file()) continue;
    std::string name = std::filesystem::relative(item.path(), s.directory()).string();
    files[name] = s.read_bytes(name);
  }
  return files;
}

RecordedRun::RecordedRun() : keyboard_(console_), program_(console_, keyboard_) {
  // The program is built from the keyboard, so this back pointer can only be set afterwards; while
  // it is null, take_byte records no takes.
  keyboard_.program = &program_;
  keyboard_.watch_lines([this] { return program_.conversion.progress().lines_read; });
}

std::string RecordedRun::bytes_after_wait(std::size_t n) const {
  const std::vector<std::size_t>& offsets = keyboard_.wait_offsets;
  // A wait that never happened gives the same empty string as one after which nothing was drawn.
  if (n >= offsets.size()) return {};
  std::size_t end = n + 1 < offsets.size() ? offsets[n + 1] : console_.bytes.size();
  return console_.bytes.substr(offsets[n], end - offsets[n]);
}

std::string locate_bytes(int row, int column) {
  // Row 23, column 45 gives ESC [24;46H.
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace memora::testing
