#pragma once

#include <string>

namespace memora::study {

// The study program's own texts, in UTF-8: Japanese when the locale is Japanese, English
// otherwise.
struct StudyTexts {
  const char* answer_heading;
  const char* question_keys;  // the keys line while the answer is hidden
  const char* grade_names[4];
  const char* help_heading;
  const char* help_lines[11];
  const char* help_back;
  const char* due;
  const char* fresh;
  const char* learning;        // cards in their steps
  const char* all_done;        // today's cards are done
  const char* nothing_due;     // nothing was due when the session began
  const char* next_due;        // followed by the date
  const char* none_scheduled;  // no card has been reviewed
  const char* new_waiting;     // followed by the count; the day's new cards are used up
  const char* finished_keys;
  const char* nothing_to_undo;
  const char* undone;
  const char* suspension_undone;
  const char* burial_undone;
  const char* suspended;  // the card just set aside
  const char* buried;
  const char* leech;             // on a leech's top row
  const char* leech_suspended;   // the lapse just graded made the card a leech, and suspended it
  const char* step_later;        // followed by the minutes: a card in its steps comes back later
  const char* step_later_end;    // after the minutes
  const char* summary_reviewed;  // the line printed on quitting: reviewed N, again N, time M:SS
  const char* summary_again;
  const char* summary_time;
  const char* card_changed;  // a card whose question its DATA file no longer holds is skipped
};

const StudyTexts& english_texts();
const StudyTexts& japanese_texts();
// By LC_ALL, LC_MESSAGES and LANG, the first one set: Japanese for "ja" and "ja_…".
bool locale_is_japanese();
const StudyTexts& texts_for_locale();

}  // namespace memora::study
