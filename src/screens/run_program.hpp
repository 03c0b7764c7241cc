#pragma once

#include <string>

#include "screens/closing_note.hpp"
#include "terminal/byte_sink.hpp"
#include "terminal/keyboard.hpp"

namespace memora {

struct ProgramOutcome {
  // 0 confirmed exit; 1 error screen or INDEX message; 2 the keyboard ended while waiting.
  int exit_status = 0;
  // For standard error, after the terminal is restored, after "memora: ": what failed, why and
  // what to do, when a failure or an INDEX message ended the program, or that a file looks like
  // UTF-8; empty otherwise.
  ClosingNote closing_note;
  // The signal that ended the program (see termination.hpp), 0 when none did.
  int termination_signal = 0;
};

// Runs the whole program, from reading index.dat in the working directory to its end, on the
// given console and keyboard.
ProgramOutcome run_program(ByteSink& console, Keyboard& keyboard);

struct Program;
// Runs a program whose state the caller owns, so that tests can watch it while it runs.
ProgramOutcome run(Program& program);

}  // namespace memora
