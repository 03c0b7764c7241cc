/*
 * Drives the program as a state machine: run() hands the current step to run_step, which calls the
 * function for it, and the step returned runs next until one is Step::finished. The steps share
 * their state through Program, so a key or a note is handed on by storing it there before
 * returning. A Failure or std::bad_alloc thrown by a step also leads to a next step, picked by the
 * handler last set in Program.
 */
#include <new>

#include "screens/run_program.hpp"
#include "screens/screen_facts.hpp"
#include "screens/steps.hpp"
#include "terminal/termination.hpp"
#include "textfile/failure.hpp"

namespace memora {

namespace {

Step run_step(Program& p, Step step) {
  switch (step) {
    case Step::read_index_file:
      return read_index_file(p);
    case Step::show_index_missing:
      return show_index_missing(p);
    case Step::show_index_malformed:
      return show_index_malformed(p);
    case Step::enter_file_selection:
      return enter_file_selection(p);
    case Step::show_file_selection:
      return show_file_selection(p);
    case Step::file_selection_key:
      return file_selection_key(p);
    case Step::file_selection_invalid_input:
      return file_selection_invalid_input(p);
    case Step::show_reuse_prompt:
      return show_reuse_prompt(p);
    case Step::reuse_prompt_key:
      return reuse_prompt_key(p);
    case Step::read_list_file:
      return read_list_file(p);
    case Step::reject_list_file:
      return reject_list_file(p);
    case Step::start_conversion:
      return start_conversion(p);
    case Step::convert_lines:
      return convert_lines(p);
    case Step::write_list_file:
      return write_list_file(p);
    case Step::resume_loading:
      return resume_loading(p);
    case Step::show_question_list:
      return show_question_list(p);
    case Step::question_list_key:
      return question_list_key(p);
    case Step::question_list_invalid_input:
      return question_list_invalid_input(p);
    case Step::leave_for_file_selection:
      return leave_for_file_selection(p);
    case Step::open_question:
      return open_question(p);
    case Step::show_viewer_cleared:
      return show_viewer(p, true);
    case Step::show_viewer:
      return show_viewer(p, false);
    case Step::show_answer_part:
      return show_answer_part(p);
    case Step::viewer_key:
      return viewer_key(p);
    case Step::viewer_invalid_input:
      return viewer_invalid_input(p);
    case Step::key_wait:
      return key_wait(p);
    case Step::confirm_exit:
      return confirm_exit(p);
    case Step::show_error_screen:
      return show_error_screen(p);
    case Step::end_program:
      return end_program(p);
    case Step::keyboard_ended:
      return keyboard_ended(p);
    case Step::terminated:
      return terminated(p);
    case Step::finished:
      return Step::finished;
  }
  return Step::finished;
}

Step failure_handler_step(FailureHandler handler) {
  switch (handler) {
    case FailureHandler::index_missing:
      return Step::show_index_missing;
    case FailureHandler::reject_list_file:
      return Step::reject_list_file;
    case FailureHandler::error_screen:
      return Step::show_error_screen;
  }
  return Step::show_error_screen;
}

// The one place failures are caught: the code and " error " appear at the cursor, and control
// goes to the handler in force.
Step handle_failure(Program& p, const Failure& failure) {
  p.out.print(std::string(1, failure.code()) + " error ");
  // Kept apart from closing_note because a handler may recover: reject_list_file clears this note
  // and goes on to a conversion, while show_index_missing copies it to closing_note before ending.
  p.failure_note = note_for_failure(p, failure);
  return failure_handler_step(p.failure_handler);
}

}  // namespace

Step key_wait(Program& p) {
  locate_key_cursor(p);
  return read_key_for_screen(p);
}

void locate_key_cursor(Program& p) {
  const ScreenKeys& keys = keys_of(p);
  p.out.locate(keys.status_row(p), keys.key_column);
}

// Leaves the cursor where it is: key_wait places it first, while stop_list_file_for_key calls this
// directly with a key already waiting.
Step read_key_for_screen(Program& p) {
  const KeyReader::Result result = p.read_key();
  switch (result.outcome) {
    case KeyReader::Outcome::key:
      // Stored before the screen's key step is returned, as that step gets only p and finds the
      // key there.
      p.handed_key = result.name;
      return keys_of(p).on_key;
    case KeyReader::Outcome::gave_up:
      return keys_of(p).on_give_up;
    case KeyReader::Outcome::input_ended:
      return Step::keyboard_ended;
  }
  return Step::keyboard_ended;
}

ProgramOutcome run(Program& p) {
  // Start-up: the defaults are the Program's initial values; the INDEX file comes first.
  Step step = Step::read_index_file;
  while (step != Step::finished) {
    // Tested between steps only, so a step that runs long polls for itself, as convert_lines does.
    // A request that comes during the step returning Step::finished no longer changes the step,
    // because the loop condition is tested first.
    if (termination_requested() && step != Step::terminated) step = Step::terminated;
    try {
      step = run_step(p, step);
    } catch (const Failure& failure) {
      step = handle_failure(p, failure);
    } catch (const std::bad_alloc&) {
      // Takes the same path as other failures: "M error " is printed and the handler in force
      // picks the step.
      step = handle_failure(p, Failure('M', "out of memory"));
    }
  }
  // The program has ended: it shows and writes no work file any more.
  p.work_file_lock.release();
  ClosingNote note = p.closing_note;
  // An ending that has its own note, or one by a signal, does not get the UTF-8 note. An empty
  // note is returned as it is, without the prefix.
  if (note.empty() && p.termination_signal == 0) note = note_for_utf8_files(p);
  return {p.exit_status, note.empty() ? note : note.after("memora: "), p.termination_signal};
}

ProgramOutcome run_program(ByteSink& console, Keyboard& keyboard) {
  Program program(console, keyboard);
  return run(program);
}

}  // namespace memora
