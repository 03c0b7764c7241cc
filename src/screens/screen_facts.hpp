#pragma once

#include <optional>

#include "screens/program.hpp"
#include "terminal/key_reader.hpp"

namespace memora {

// How a screen takes its keys. Every screen that takes keys waits for them in the one key wait
// step (Step::key_wait), which puts the cursor at the key column of the status row, reads the key
// by the screen's rule for unrecognised keys and hands the key's name to on_key.
struct ScreenKeys {
  Step on_key;      // acts on Program::handed_key
  Step on_give_up;  // the key reader gave up: the screen's reaction to invalid input
  // Draws the screen whole again, as when the user declines the exit confirmation: every screen
  // that takes keys reaches it with "Esc".
  Step redraw;
  // Where the cursor waits for a key; the loading indicator shares the status row.
  int (*status_row)(const Program& p);
  int key_column;
  KeyReader::Unrecognised unrecognised;             // while no conversion runs
  KeyReader::Unrecognised unrecognised_converting;  // while a conversion runs beside the screen
};

// What a screen does while a conversion runs.
enum class BesideConversion {
  never_shown,  // the screen is never shown while a conversion runs
  // The conversion's own screen: keys typed meanwhile wait, and the question list takes its place
  // once more questions are known than fit a page and a second work file has begun, or once the
  // list file is complete.
  gives_way,
  // The loading indicator on the status row is kept up to date, and a key waiting after a DATA
  // line or a list-file line is handed to the screen.
  takes_keys,
};

struct ScreenFacts {
  std::optional<ScreenKeys> keys;  // none: the screen takes no keys
  BesideConversion beside_conversion;
  // Acting on a key may read a work file, and there is one input file: the DATA file is closed
  // before a key is handed over and opened again when the conversion resumes.
  bool needs_input_file;
};

// The one table of what tells the screens apart.
const ScreenFacts& facts_of(Screen screen);

// The keys of the screen showing; only a screen that takes keys ever waits for one.
const ScreenKeys& keys_of(const Program& p);

}  // namespace memora
