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
Step file_selection_key_wait(Program& p);
Step file_selection_invalid_input(Program& p);

// reuse_prompt.cpp
Step show_reuse_prompt(Program& p);
Step reuse_prompt_key_wait(Program& p);

// list_file_reading.cpp
Step read_list_file(Program& p);
Step reject_list_file(Program& p);

// loading_flow.cpp
Step start_conversion(Program& p);
Step convert_lines(Program& p);
Step write_list_file(Program& p);
Step resume_loading(Program& p);
// The conversion stops before its end (the user leaves, the program ends or fails): what it holds
// open is closed with the lines written so far, and a list file still being written is removed.
void abandon_conversion(Program& p);

// question_list.cpp
Step show_question_list(Program& p);
Step question_list_key_wait(Program& p);
Step question_list_key(Program& p);
Step question_list_invalid_input(Program& p);
Step leave_for_file_selection(Program& p);

// viewer.cpp
Step open_question(Program& p);
Step show_viewer(Program& p, bool clear_first);
Step show_answer_part(Program& p);
Step viewer_key_wait(Program& p);

// viewer_commands.cpp
Step viewer_key(Program& p);
Step viewer_invalid_input(Program& p);

// exit_and_error.cpp
Step confirm_exit(Program& p);
Step show_error_screen(Program& p);
Step end_program(Program& p);
Step keyboard_ended(Program& p);
Step terminated(Program& p);

// Routes the key reader's result: a key goes to on_key with the key handed over, giving up goes to
// on_give_up, an ended keyboard ends the program.
Step route_key(Program& p, const KeyReader::Result& result, Step on_key, Step on_give_up);

}  // namespace memora
