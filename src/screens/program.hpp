#pragma once

#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "data/chosen_data_file.hpp"
#include "data/conversion.hpp"
#include "data/loading.hpp"
#include "data/question_table.hpp"
#include "data/work_file_lock.hpp"
#include "screens/closing_note.hpp"
#include "screens/pane_lines.hpp"
#include "terminal/key_reader.hpp"
#include "terminal/keyboard.hpp"
#include "terminal/output_layer.hpp"
#include "textfile/input_file.hpp"
#include "textfile/line_parts.hpp"
#include "textfile/output_file.hpp"

namespace memora {

// What runs next. Every screen and every stage of a conversion is a step that does its work and
// names its successor; the control loop runs them one after another, so handing control around
// (screen, conversion, screen again) never deepens the stack.
enum class Step {
  read_index_file,
  show_index_missing,
  show_index_malformed,
  enter_file_selection,
  show_file_selection,
  file_selection_key,  // acts on Program::handed_key
  file_selection_invalid_input,
  show_reuse_prompt,
  reuse_prompt_key,  // acts on Program::handed_key
  read_list_file,
  reject_list_file,
  start_conversion,
  convert_lines,
  write_list_file,
  resume_loading,
  show_question_list,
  question_list_key,  // acts on Program::handed_key
  question_list_invalid_input,
  leave_for_file_selection,
  open_question,
  show_viewer_cleared,
  show_viewer,
  show_answer_part,
  viewer_key,  // acts on Program::handed_key
  viewer_invalid_input,
  key_wait,  // the screen showing waits for a key and hands it on (screen_facts.hpp)
  confirm_exit,
  show_error_screen,
  end_program,
  keyboard_ended,
  terminated,
  finished,
};

// The screen showing. It decides where a waiting key, the reaction to invalid input and the
// loading indicator go.
enum class Screen {
  file_selection,
  reuse_prompt,
  conversion,  // the conversion's own screen, until the question list takes over
  question_list,
  viewer,
};

// Where control goes after a failure.
enum class FailureHandler { error_screen, index_missing, reject_list_file };

// The DATA file selection screen's page.
struct FileSelectionPage {
  int row_count = 0;  // entry rows on the page
  int top_entry = 1;  // the catalogue entry in row 1
  int status_row() const { return row_count + 2; }
};

// The question selection screen's page and cursor.
struct QuestionListPage {
  int page_size = 0;         // question rows at the last drawing
  int top_question = 1;      // the question in row 1
  int current_question = 1;  // the question Enter opens, marked in its row
  int status_row() const { return page_size + 2; }
};

enum class ViewerPane { question, answer };

// The question shown in the viewer.
struct ViewerState {
  PaneLines question_lines;
  PaneLines answer_lines;
  // The line of each pane's text in the pane's first row.
  int question_top = 1;
  int answer_top = 1;
  bool answer_shown = false;
  ViewerPane active_pane = ViewerPane::question;
  // The rows of each pane, from the screen height.
  int question_rows = 1;
  int answer_rows = 0;

  int question_line_count() const { return static_cast<int>(question_lines.size()); }
  int answer_line_count() const { return static_cast<int>(answer_lines.size()); }
};

// The whole state of a run. It lives as long as the run; the steps read and change it.
struct Program {
  Program(ByteSink& console, Keyboard& keyboard);

  Keyboard& keyboard;
  OutputLayer out;
  KeyReader keys;
  InputFile input;
  OutputFile output;

  FailureHandler failure_handler = FailureHandler::error_screen;
  Screen screen = Screen::file_selection;
  bool reuse = false;
  LoadingPhase loading = LoadingPhase::none;

  Catalogue catalogue;
  FileSelectionPage selection;
  ChosenDataFile chosen;
  QuestionTable table;
  // Made while the reuse prompt is shown for a large list file, to read it with the program.
  EarlyHelpers reading_helpers;
  Conversion conversion;
  // Keeps other MEMORAs from rewriting the work files this one converts or shows.
  WorkFileLock work_file_lock;
  LoadingIndicator indicator;
  QuestionListPage list;
  ViewerState viewer;

  // The key the key wait hands to the screen showing.
  KeyName handed_key = KeyName::enter;
  // The question the question list asked the viewer to open.
  int question_to_open = 1;

  int exit_status = 0;
  // What the latest failure was, for standard error when it ends the program.
  ClosingNote failure_note;
  // Shown on standard error when the program ends: the failure or message that ended it.
  ClosingNote closing_note;
  int termination_signal = 0;

  // The key reader, told what the screen showing does with a key that stays unrecognised.
  KeyReader::Result read_key();
  // The viewer's status row: its prompt, the loading indicator and the key cursor.
  int viewer_status_row() const { return catalogue.screen_height - 2; }
  // The most rows of entries or questions a page of the DATA file selection and the question list
  // holds: the screen less its header, frame, status and help rows.
  int page_rows() const { return catalogue.screen_height - 4; }
  // Waits for any key and takes it; false when the keyboard has ended.
  bool wait_and_take_key();
  bool converting() const { return loading != LoadingPhase::none && !reuse; }
};

}  // namespace memora
