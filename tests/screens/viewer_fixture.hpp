#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "screens/program.hpp"
#include "screens/run_program.hpp"
#include "support/scenario.hpp"
#include "support/scripted_keyboard.hpp"
#include "terminal/screen_model.hpp"

namespace memora::testing {

// Rows 0 to 3 of the rejection of the list file of deck.dat, the DATA file of the tests here.
inline const std::string kRejection =
    "既存の一覧ファイル(temp\\deck.tmp)が、\n"
    "存在しないか、書式に誤りがあります。\n"
    "既存の一覧ファイル･作業ファイルを使用せず、DATAファイルから読み込みます。\n"
    "何かキーを押して下さい。\n";

// The header of deck.dat's list file as a conversion wrote it before it recorded the DATA file's
// size and times: a list file of its own is taken by its name and the date rule.
inline const std::string kListFileHeader =
    "作業ファイル,問題文開始,解答文開始,問題番号,問題文 (DATAfile=deck.dat)";

// One question of a generated DATA file: its marker, this many question text lines
// ("問題 q-i") after it, its answer marker unless there is none, and this many answer text lines
// ("解答 q-i").
struct DeckQuestion {
  int question_lines = 0;
  int answer_lines = 0;
  bool answer_marker = true;
};

inline std::vector<std::string> deck_lines(const std::vector<DeckQuestion>& questions) {
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < questions.size(); ++n) {
    std::string q = std::to_string(n + 1);
    std::string number = std::string(4 - std::min<std::size_t>(4, q.size()), '0') + q;
    lines.push_back("Q#" + number + "#");
    for (int i = 1; i <= questions[n].question_lines; ++i) {
      lines.push_back("問題 " + q + "-" + std::to_string(i));
    }
    if (questions[n].answer_marker) lines.push_back("A#");
    for (int i = 1; i <= questions[n].answer_lines; ++i) {
      lines.push_back("解答 " + q + "-" + std::to_string(i));
    }
  }
  return lines;
}

// count questions of ten lines each (three of question text, five of answer): question 41 begins
// work file 2 at DATA line 401.
inline std::vector<std::string> uniform_deck(int count) {
  return deck_lines(std::vector<DeckQuestion>(static_cast<std::size_t>(count), {3, 5}));
}

// Rows of the viewer that several tests compare against.
inline const std::string kQuestionTab =
    "+--+ 問題文 +---------------------------------+ Tab=問題文移動モードに変更 +---+";
inline const std::string kAnswerTab =
    "+--+ 解答文 +---------------------------------+ Tab=解答文移動モードに変更 +---+";
inline const std::string kAnswerHidden =
    "+------------------------------------------------------------------------------+";
inline const std::string kIdleStatus = "| 次の処理を入力して下さい。=" + std::string(50, ' ') + "|";
inline const std::string kInvalidStatus =
    "| 入力が不正です。正しく入力して下さい。=" + std::string(38, ' ') + "|";

inline const char* const kDeckEntry = "#0001 deck.dat  Deck";

// index.dat with one entry for deck.dat, and deck.dat itself.
inline void write_deck(Scenario& s, int screen_height, const std::vector<std::string>& lines) {
  s.write_index(screen_height, {kDeckEntry});
  s.write_data("deck.dat", lines);
}

// Keys for the waits of a small deck: entry 1, a fresh conversion, the current question opened.
// The viewer's first wait is wait 3.
inline void type_into_viewer(ScriptedKeyboard& keys) {
  keys.type_at_wait("1");
  keys.type_at_wait("N");
  keys.type_at_wait("\r");
}

inline void type_at_waits(ScriptedKeyboard& keys, const std::vector<std::string>& each) {
  for (const std::string& k : each) keys.type_at_wait(k);
}

// Row r of the screen as it was at wait n.
inline std::string row_at_wait(const Scenario& s, std::size_t n, int r) {
  std::string rows = s.rows_at_wait(n, r + 1);
  rows.pop_back();
  return rows.substr(rows.rfind('\n') + 1);
}

// A later start of the program in the current working directory (a Scenario's), as a user
// starting it again.
struct LaterRun {
  LaterRun() {
    keys.watch_lines([this] { return program.conversion.progress().lines_read; });
  }
  ProgramOutcome run() { return memora::run(program); }
  // The screen at the n-th wait that found no key typed ahead, rows 0 to count - 1.
  std::string rows_at_wait(std::size_t n, int count) const {
    const auto& screens = keys.screens_at_waits();
    if (n >= screens.size()) return "(no wait " + std::to_string(n) + ")";
    std::string text;
    for (int r = 0; r < count; ++r) text += screens[n][static_cast<std::size_t>(r)] + "\n";
    return text;
  }

  ScreenModel screen;
  ScriptedKeyboard keys{screen};
  Program program{screen, keys};
};

// Every file of a scenario's working directory, by its relative name.
std::map<std::string, std::string> files_of(const Scenario& s);

// A run whose console byte stream is kept, with the offset it had at each wait for a key, and
// with a look at the program each time a key byte is taken. It runs in the working directory of
// the Scenario it is given, which provides the files.
class RecordedRun {
 public:
  // What the program looked like when a key byte was taken.
  struct Take {
    unsigned char byte;
    Screen screen;
    LoadingPhase loading;
    bool input_open;
    long lines_read;
    std::size_t console_offset;  // bytes sent to the console before it
  };

  RecordedRun();

  ScriptedKeyboard& keys() { return keyboard_; }
  Program& program() { return program_; }
  ProgramOutcome run() { return memora::run(program_); }

  const std::string& bytes() const { return console_.bytes; }
  // The bytes sent between wait n and wait n + 1 (to the end after the last wait).
  std::string bytes_after_wait(std::size_t n) const;
  const std::vector<Take>& takes() const { return keyboard_.takes; }
  const ScreenModel& screen() const { return console_.screen; }
  std::string row(int r) const { return console_.screen.row_text(r); }

 private:
  struct Console : ByteSink {
    ScreenModel screen;
    std::string bytes;
    void write(std::string_view b) override {
      bytes += b;
      screen.write(b);
    }
    void write_text(std::string_view b) override {
      bytes += b;
      screen.write_text(b);
    }
  };
  struct WatchingKeyboard : ScriptedKeyboard {
    explicit WatchingKeyboard(Console& console_in)
        : ScriptedKeyboard(console_in.screen), console(console_in) {}
    bool wait_for_key() override {
      if (!key_waiting()) wait_offsets.push_back(console.bytes.size());
      return ScriptedKeyboard::wait_for_key();
    }
    std::optional<unsigned char> take_byte() override {
      std::optional<unsigned char> byte = ScriptedKeyboard::take_byte();
      if (byte && program) {
        takes.push_back({*byte, program->screen, program->loading, program->input.is_open(),
                         program->conversion.progress().lines_read, console.bytes.size()});
      }
      return byte;
    }
    Console& console;
    const Program* program = nullptr;
    std::vector<std::size_t> wait_offsets;
    std::vector<Take> takes;
  };

  Console console_;
  WatchingKeyboard keyboard_;
  Program program_;
};

// ESC [ row+1 ; column+1 H, the cursor request for a row and column counted from 0.
std::string locate_bytes(int row, int column);

}  // namespace memora::testing
