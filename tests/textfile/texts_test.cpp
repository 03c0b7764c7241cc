/*
 * Guards the fixed CP932 screen texts from three sides: their byte lengths, the one-byte form of
 * certain characters, and equality with the conversion of their UTF-8 sources. The tests read the
 * same object from texts(), and the last one expands textfile/texts.inc into one check for each
 * entry. A reworded text therefore has to satisfy the length table as well as its source line.
 */
#include "textfile/texts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "encoding/cp932.hpp"

namespace memora {
namespace {

// Every byte length the layouts depend on.
TEST(SystemTexts, HaveTheByteLengthsTheLayoutsAreBuiltOn) {
  const SystemTexts& t = texts();
  struct Case {
    const char* name;
    // A reference into the SystemTexts object, which outlives the loop, so no text is copied into
    // the table.
    const std::string& text;
    std::size_t length;
  };
  // Lengths count CP932 bytes, not characters: a kanji takes two and a half-width katakana one, so
  // a rewording with the same number of characters can still fail.
  for (const Case& c : {
           Case{"selection_header", t.selection_header, 80},
           Case{"selection_invalid_number", t.selection_invalid_number, 80},
           Case{"selection_bottom", t.selection_bottom, 80},
           Case{"selection_backward_hint", t.selection_backward_hint, 31},
           Case{"selection_forward_hint", t.selection_forward_hint, 31},
           Case{"selection_prompt", t.selection_prompt, 18},
           Case{"reuse_question", t.reuse_question, 64},
           Case{"list_screen_header", t.list_screen_header, 80},
           Case{"list_screen_invalid_input", t.list_screen_invalid_input, 80},
           Case{"list_screen_help", t.list_screen_help, 80},
           Case{"list_screen_prompt", t.list_screen_prompt, 25},
           Case{"hint_previous_question", t.hint_previous_question, 15},
           Case{"hint_next_question", t.hint_next_question, 15},
           Case{"hint_previous_page", t.hint_previous_page, 13},
           Case{"hint_next_page", t.hint_next_page, 13},
           Case{"indicator_plain_padded", t.indicator_plain_padded, 31},
           Case{"indicator_percent_room", t.indicator_percent_room, 31},
           Case{"indicator_short", t.indicator_short, 21},
           Case{"indicator_20", t.indicator_20, 31},
           Case{"indicator_40", t.indicator_40, 31},
           Case{"indicator_60", t.indicator_60, 31},
           Case{"indicator_80", t.indicator_80, 31},
           Case{"error_message", t.error_message, 62},
           Case{"error_press_any_key", t.error_press_any_key, 62},
           Case{"question_header", t.question_header, 80},
           Case{"question_header_tab", t.question_header_tab, 80},
           Case{"answer_header_hidden", t.answer_header_hidden, 80},
           Case{"answer_header", t.answer_header, 80},
           Case{"answer_header_tab", t.answer_header_tab, 80},
           Case{"pane_backward_hint", t.pane_backward_hint, 28},
           Case{"pane_forward_hint", t.pane_forward_hint, 29},
           Case{"command_bar", t.command_bar, 80},
           Case{"enter_label_show", t.enter_label_show, 22},
           Case{"enter_label_hide", t.enter_label_hide, 24},
           Case{"title_bar", t.title_bar, 80},
           Case{"viewer_prompt", t.viewer_prompt, 42},
           Case{"viewer_invalid_input", t.viewer_invalid_input, 42},
           Case{"current_mark_open", t.current_mark_open, 4},
           Case{"current_mark_close", t.current_mark_close, 5},
           Case{"other_mark_open", t.other_mark_open, 4},
           Case{"other_mark_close", t.other_mark_close, 5},
       }) {
    EXPECT_EQ(c.text.size(), c.length) << c.name;
  }
}

TEST(SystemTexts, UseTheOneByteMiddleDotAndHalfWidthKatakana) {
  // The cast is needed where char is signed: there the byte 0xA5 reads as -91 and would never
  // equal 165. Index 18 is a byte offset, so a change of length earlier in the text moves the dot.
  EXPECT_EQ(static_cast<unsigned char>(texts().reuse_question[18]), 0xA5);
  EXPECT_NE(texts().list_screen_help.find("\xCC\xA7\xB2\xD9"), std::string::npos);  // ﾌｧｲﾙ
}

// The bytes made at build time are the converter's for each UTF-8 source text, and every text
// has its source line (a text without one would be empty).
TEST(SystemTexts, AreTheConvertedBytesOfTheirUtf8Sources) {
  const SystemTexts& t = texts();
  std::size_t count = 0;
// Each entry of the included list becomes these two statements, with #field naming the text in a
// failure. The macro must be defined before the include.
#define MEMORA_TEXT(field, utf8)                     \
  EXPECT_EQ(t.field, utf8_to_cp932(utf8)) << #field; \
  ++count;
#include "textfile/texts.inc"
#undef MEMORA_TEXT
  // Holds only while SystemTexts consists of std::string members alone. With 32-byte strings,
  // three entries give 96, but a fourth field without an entry makes the struct 128 bytes, and the
  // check fails.
  EXPECT_EQ(count * sizeof(std::string), sizeof(SystemTexts));
}

}  // namespace
}  // namespace memora
