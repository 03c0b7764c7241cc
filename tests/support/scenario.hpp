#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "screens/program.hpp"
#include "screens/run_program.hpp"
#include "support/scripted_keyboard.hpp"
#include "support/temporary_directory.hpp"
#include "terminal/screen_model.hpp"

namespace memora::testing {

// CP932 bytes of a UTF-8 text, for fixtures written readably.
std::string sjis(const std::string& utf8);

// Entry lines "#0001 deck1.dat  Deck 1" to "#nnnn deckN.dat  Deck N" for index.dat.
std::vector<std::string> numbered_entries(int count);

// A whole run of the program in a fresh working directory of its own (with temp/), on a screen
// model and a scripted keyboard: files in, keys in, screen rows and files out.
class Scenario {
 public:
  Scenario();
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Writes a file of the working directory; text is UTF-8 and stored as CP932.
  void write_file(const std::string& name, const std::string& utf8_text);
  // A list file (temp/NAME.TMP, any case) is dated a minute ahead, as one written after the
  // DATA files of the test.
  void write_bytes(const std::string& name, const std::string& bytes);
  // index.dat with the given screen height and entry lines (UTF-8), CR LF line ends.
  void write_index(int screen_height, const std::vector<std::string>& entry_lines);
  // A DATA file from UTF-8 lines, CR LF line ends.
  void write_data(const std::string& name, const std::vector<std::string>& lines);

  ScriptedKeyboard& keys() { return keyboard_; }
  Program& program() { return program_; }
  ProgramOutcome run();

  // Row r of the screen as it is now, as text.
  std::string row(int r) const { return screen_.row_text(r); }
  std::string row_bytes(int r) const { return std::string(screen_.row_bytes(r)); }
  // The rows 0 to count - 1 joined with line ends, for whole-screen comparisons.
  std::string rows(int count) const;
  // The screen at the n-th wait for a key (from 0), rows 0 to count - 1.
  std::string rows_at_wait(std::size_t n, int count) const;
  // Row r of the screen at the n-th wait for a key.
  std::string row_at_wait(std::size_t n, int r) const;
  const ScreenModel& screen() const { return screen_; }
  int cursor_row() const { return screen_.cursor_row(); }
  int cursor_column() const { return screen_.cursor_column(); }

  bool exists(const std::string& name) const;
  std::string read_bytes(const std::string& name) const;
  // A file of the working directory decoded from CP932.
  std::string read_text(const std::string& name) const;
  const std::filesystem::path& directory() const { return directory_; }

 private:
  TemporaryDirectory folder_{"memora"};
  const std::filesystem::path directory_ = folder_.path();
  EnteredDirectory entered_{directory_};
  ScreenModel screen_;
  ScriptedKeyboard keyboard_;
  Program program_;
};

}  // namespace memora::testing
