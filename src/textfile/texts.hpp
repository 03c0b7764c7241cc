#pragma once

#include <string>

namespace memora {

// Every fixed text the program shows or writes, as CP932 bytes. They are written in UTF-8 in
// texts.inc and converted at build time (memora_make_texts). Byte lengths matter: frame lines are
// 80 bytes, the loading indicator texts 31, and the layouts place them by byte columns.
struct SystemTexts {
  // INDEX file reading
  std::string index_reading;
  std::string index_missing_1;
  std::string index_missing_2;
  std::string index_malformed_1;
  std::string index_malformed_2;
  std::string press_any_key;

  // conversion and list file
  std::string data_reading_before_name;
  std::string data_reading_after_name;
  std::string list_header_before_name;
  std::string list_header_after_name;
  std::string line_count_before_number;
  std::string line_count_after_number;

  // list file reuse
  std::string list_reading;
  std::string list_rejected_before_name;
  std::string list_rejected_after_name;
  std::string list_rejected_2;
  std::string list_rejected_3;

  // loading indicator
  std::string indicator_plain_padded;
  std::string indicator_percent_room;
  std::string indicator_short;
  std::string indicator_20;
  std::string indicator_40;
  std::string indicator_60;
  std::string indicator_80;

  // exit confirmation and error screen
  std::string exit_question;
  std::string exit_choices;
  std::string error_message;
  std::string error_press_any_key;

  // DATA file selection
  std::string selection_header;
  std::string selection_invalid_number;
  std::string selection_backward_hint;
  std::string selection_forward_hint;
  std::string selection_prompt;
  std::string selection_bottom;

  // reuse prompt
  std::string reuse_question;
  std::string reuse_choice_yes;
  std::string reuse_choice_no;
  std::string reuse_choice_back;
  std::string reuse_choice_exit;

  // question selection
  std::string list_screen_header;
  std::string list_screen_invalid_input;
  std::string list_screen_help;
  std::string list_screen_prompt;
  std::string current_mark_open;
  std::string current_mark_close;
  std::string other_mark_open;
  std::string other_mark_close;
  std::string star;
  std::string hint_previous_question;
  std::string hint_next_question;
  std::string hint_previous_page;
  std::string hint_next_page;

  // viewer
  std::string question_header;
  std::string question_header_tab;
  std::string answer_header_hidden;
  std::string answer_header;
  std::string answer_header_tab;
  std::string pane_backward_hint;
  std::string pane_forward_hint;
  std::string command_bar;
  std::string enter_label_show;
  std::string enter_label_hide;
  std::string title_bar;
  std::string viewer_prompt;
  std::string viewer_invalid_input;
};

const SystemTexts& texts();

}  // namespace memora
