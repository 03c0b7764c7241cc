#pragma once

#include "screens/program.hpp"

namespace memora {

// Each step does its part of the work and names the step that runs next.

// index_screens.cpp
Step read_index_file(Program& p);
Step show_index_missing(Program& p);
Step show_index_malformed(Program& p);

// file_selection.cpp
Step enter_file_selection(Program& p);
Step show_file_selection(Program& p);
Step file_selection_key(Program& p);
Step file_selection_invalid_input(Program& p);

// reuse_prompt.cpp
Step show_reuse_prompt(Program& p);
Step reuse_prompt_key(Program& p);

// list_file_reading.cpp
Step read_list_file(Program& p);
Step reject_list_file(Program& p);
// The question table shown does not describe the work files (a question opened found other lines
// there), or could not be made from its list file (another program cut it short): the list file
// is rejected as a malformed one is, and the DATA file converted from the conversion's own screen,
// with a question list that starts afresh.
Step reject_list_file_shown(Program& p);

// loading_flow.cpp
Step start_conversion(Program& p);
Step convert_lines(Program& p);
Step write_list_file(Program& p);
Step resume_loading(Program& p);
// The one input file is wanted for a work file (the viewer reads one, or acts on a key that may):
// while the DATA file is read, it is closed, and resume_loading opens it again after the lines
// already converted. The one owner of that hand-off with resume_loading.
void lend_input_file(Program& p);
// The conversion stops before its end (the user leaves, the program ends or fails): what it holds
// open is closed with the lines written so far, and a list file still being written is removed.
void abandon_conversion(Program& p);

// question_list.cpp
Step show_question_list(Program& p);
Step question_list_key(Program& p);
Step question_list_invalid_input(Program& p);
Step leave_for_file_selection(Program& p);

// viewer.cpp
Step open_question(Program& p);
Step show_viewer(Program& p, bool clear_first);
Step show_answer_part(Program& p);

// viewer_commands.cpp
Step viewer_key(Program& p);
Step viewer_invalid_input(Program& p);

// exit_and_error.cpp
Step confirm_exit(Program& p);
Step show_error_screen(Program& p);
Step end_program(Program& p);
Step keyboard_ended(Program& p);
Step terminated(Program& p);

// flow.cpp: how the screen showing takes a key, by its entry in the table of screen facts.
// Puts the cursor where the screen waits for keys, then reads one.
Step key_wait(Program& p);
void locate_key_cursor(Program& p);
// Reads a key for the screen showing: the key goes to the screen's key step with the key handed
// over, giving up to its reaction to invalid input, an ended keyboard ends the program.
Step read_key_for_screen(Program& p);

}  // namespace memora
