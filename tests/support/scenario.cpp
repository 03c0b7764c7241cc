/*
 * Sets up a whole run of the program for a test and lets the test look at what came of it.
 * Fixtures go through one path: write_index and write_data join their lines into CR LF text,
 * write_file turns that from UTF-8 into CP932, and write_bytes puts it on disk. After run(), the
 * rows come from the screen as it stands or from the snapshots the keyboard took at its waits, and
 * read_text decodes files back to UTF-8.
 */
#include "support/scenario.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>

#include "encoding/cp932.hpp"
#include "support/workspace.hpp"

namespace memora::testing {

namespace {

// A list file a test writes stands for one an earlier conversion left after reading its DATA
// file: it is dated a minute ahead, later than the DATA file written before or after it, so that
// the reuse does not take it for older than its DATA file.
bool is_list_file_name(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.rfind("temp/", 0) == 0 && lower.size() > 4 &&
         lower.compare(lower.size() - 4, 4, ".tmp") == 0;
}

}  // namespace

std::string sjis(const std::string& utf8) {
  return utf8_to_cp932(utf8);
}

std::vector<std::string> numbered_entries(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    // Pads to four digits: 7 becomes 0007. The min keeps the unsigned subtraction from wrapping
    // for a number of five digits or more, which is left unpadded.
    std::string label = std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number;
    lines.push_back("#" + label + " deck" + number + ".dat  Deck " + number);
  }
  return lines;
}

Scenario::Scenario() : keyboard_(screen_), program_(screen_, keyboard_) {
  std::filesystem::create_directory(directory_ / "temp");
  // Set here and not when the keyboard is made, because program_ is built after keyboard_. The
  // captured this stays valid as a Scenario cannot be copied.
  keyboard_.watch_lines([this] { return program_.conversion.progress().lines_read; });
}

Scenario::~Scenario() = default;

void Scenario::write_bytes(const std::string& name, const std::string& bytes) {
  std::filesystem::path path = directory_ / name;
  std::filesystem::create_directories(path.parent_path());
  // The unnamed stream closes at the end of this statement, so its last write comes before the
  // date is set below and cannot replace it.
  std::ofstream(path, std::ios::binary) << bytes;
  if (is_list_file_name(name)) {
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() + std::chrono::minutes(1));
  }
}

void Scenario::write_file(const std::string& name, const std::string& utf8_text) {
  write_bytes(name, sjis(utf8_text));
}

void Scenario::write_index(int screen_height, const std::vector<std::string>& entry_lines) {
  std::string height = std::to_string(screen_height);
  // The height takes at least two columns: 8 is written as " 8".
  if (height.size() < 2) height = " " + height;
  std::string text = "MEMORA catalogue\r\nscreen height: " + height + "\r\n";
  for (const std::string& line : entry_lines) text += line + "\r\n";
  write_file("index.dat", text);
}

void Scenario::write_data(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  write_file(name, text);
}

ProgramOutcome Scenario::run() {
  // Qualified, since a plain run would name this member function.
  return memora::run(program_);
}

std::string Scenario::rows(int count) const {
  std::string text;
  for (int r = 0; r < count; ++r) text += row(r) + "\n";
  return text;
}

std::string Scenario::rows_at_wait(std::size_t n, int count) const {
  const auto& screens = keyboard_.screens_at_waits();
  // A wait that never came gives a text no real screen is likely to equal, so a comparison fails
  // and names the wait: after 3 waits, n = 3 gives "(no wait 3)".
  if (n >= screens.size()) return "(no wait " + std::to_string(n) + ")";
  std::string text;
  for (int r = 0; r < count; ++r) text += screens[n][static_cast<std::size_t>(r)] + "\n";
  return text;
}

std::string Scenario::row_at_wait(std::size_t n, int r) const {
  const auto& screens = keyboard_.screens_at_waits();
  if (n >= screens.size()) return "(no wait " + std::to_string(n) + ")";
  return screens[n][static_cast<std::size_t>(r)];
}

bool Scenario::exists(const std::string& name) const {
  return std::filesystem::exists(directory_ / name);
}

std::string Scenario::read_bytes(const std::string& name) const {
  return read_file(directory_ / name);
}

std::string Scenario::read_text(const std::string& name) const {
  return cp932_to_utf8(read_bytes(name));
}

}  // namespace memora::testing
