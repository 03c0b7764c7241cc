/*
 * Turns a StudyView into a full screen of CP932 text. The heading and a rule come first, then the
 * scrolled body, a line for the message or the position, the keys and the counts. Card text,
 * heading, flag and deck arrive in CP932 and go in as they are, while the interface texts and
 * messages are UTF-8 and pass through screen_text. Wrapping counts bytes as columns, and the
 * largest scroll goes back to the caller, which limits its own scroll by it.
 */
#include "study/study_screen.hpp"

#include <algorithm>
#include <cstdio>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"
#include "terminal/console_commands.hpp"
#include "terminal/screen_model.hpp"

namespace memora::study {

namespace {

// Five rows go to the heading, rules, keys and status, so 10 rows still leave five for the body.
constexpr int kMinimumRows = 10;
constexpr int kMinimumColumns = 80;

// A row's text, cut to the screen's width.
void put_row(ByteSink& console, int row, std::string_view cp932_text, int width) {
  console.write(cursor_to(row, 0));
  // Cutting by wrapping and keeping the first piece means a double-byte character is never halved
  // at the edge. Empty text writes nothing, and the row stays as the clearing left it.
  std::vector<std::string> fitted = wrap_cp932(cp932_text, width);
  if (!fitted.empty()) console.write_text(fitted.front());
}

std::string rule(int width) {
  return std::string(static_cast<std::size_t>(width), '-');
}

std::string keys_line(const StudyView& view, const StudyTexts& texts) {
  switch (view.face) {
    case StudyView::Face::question:
      return texts.question_keys;
    case StudyView::Face::answer: {
      std::string line;
      for (int grade = 1; grade <= 4; ++grade) {
        if (grade > 1) line += "  ";
        // Grades run from 1 to 4 but the names and intervals are indexed from 0, so grade 3 reads
        // entry 2.
        line += std::to_string(grade) + " " + texts.grade_names[grade - 1] + " " +
                interval_text(view.intervals[static_cast<std::size_t>(grade - 1)]);
      }
      return line;
    }
    case StudyView::Face::help:
      return texts.help_back;
    case StudyView::Face::finished:
      return texts.finished_keys;
  }
  return {};
}

// The body's lines, CP932.
std::string screen_text(std::string_view utf8);

// The body's lines, each wrapped to the screen's width.
std::vector<std::string> body_lines(const StudyView& view, const StudyTexts& texts, int width) {
  std::vector<std::string> lines;
  auto add = [&](std::string_view cp932) {
    std::vector<std::string> rows = wrap_cp932(cp932, width);
    // Wrapping an empty line gives no rows at all, so one blank row is added to keep the spacing
    // of the text.
    if (rows.empty()) rows.emplace_back();
    lines.insert(lines.end(), rows.begin(), rows.end());
  };
  switch (view.face) {
    case StudyView::Face::question:
    case StudyView::Face::answer:
      if (!view.card) break;
      for (const std::string& line : view.card->question) add(line);
      if (view.face == StudyView::Face::answer) {
        add("");
        add(screen_text(texts.answer_heading));
        for (const std::string& line : view.card->answer) add(line);
      }
      break;
    case StudyView::Face::help:
      add(screen_text(texts.help_heading));
      add("");
      for (const char* line : texts.help_lines) add(screen_text(line));
      break;
    case StudyView::Face::finished:
      for (const std::string& line : view.finished_lines) add(screen_text(line));
      break;
  }
  return lines;
}

// UTF-8 as CP932 for the screen, where a character CP932 lacks, or a byte that is no UTF-8,
// becomes "?": messages may carry a path in any encoding.
std::string screen_text(std::string_view utf8) {
  std::string cp932;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<Utf8Character> character = decode_utf8_character(utf8.substr(i));
    std::optional<std::string> bytes;
    if (character) bytes = encode_cp932_character(character->code_point);
    cp932 += bytes ? *bytes : "?";
    // A byte that does not decode is passed singly, so the loop moves on and decoding can resume
    // at the next byte. A valid character that CP932 lacks is passed whole and gives one "?".
    i += character ? character->length : 1;
  }
  return cp932;
}

}  // namespace

int screen_rows(int window_rows) {
  // A window taller than ScreenModel::kRows still gets only that many rows.
  return std::min(std::max(window_rows, kMinimumRows), ScreenModel::kRows);
}

int screen_columns(int window_columns) {
  return std::max(window_columns, kMinimumColumns);
}

std::vector<std::string> wrap_cp932(std::string_view line, int width) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = start;
    while (end < line.size()) {
      std::size_t length = cp932_character_length(line, end);
      // A character that would cross the edge starts the next row: at width 5, three double-byte
      // characters give a row of four bytes and a row of two.
      if (end + length - start > static_cast<std::size_t>(width)) break;
      end += length;
    }
    rows.emplace_back(line.substr(start, end - start));
    start = end;
  }
  return rows;
}

std::string interval_text(long minutes) {
  char text[32];
  // Zero and negative values also show as "1m".
  if (minutes < 60) return std::to_string(std::max(minutes, 1L)) + "m";
  if (minutes < 1440) {
    // Whole hours lose the decimal: 120 minutes give "2h" and 90 give "1.5h".
    if (minutes % 60 == 0) return std::to_string(minutes / 60) + "h";
    std::snprintf(text, sizeof text, "%.1fh", double(minutes) / 60);
    return text;
  }
  // Part of a day is dropped, so 1500 minutes give "1d".
  long days = minutes / 1440;
  if (days < 100) return std::to_string(days) + "d";
  // Months and years use average lengths: 106 days give "3.5mo" and 438 days give "1.2y".
  if (days < 365) {
    std::snprintf(text, sizeof text, "%.1fmo", days / 30.4375);
  } else {
    std::snprintf(text, sizeof text, "%.1fy", days / 365.25);
  }
  return text;
}

int draw_study_screen(ByteSink& console, const StudyView& view, int rows, int columns,
                      const StudyTexts& texts) {
  console.write(kClearScreen);
  // The fixed rows are counted from the bottom. With 24 rows the status is on row 23, the keys on
  // 22 and the lower rule on 21, and the body fills rows 2 to 20.
  int status_row = rows - 1;
  int keys_row = rows - 2;
  int lower_rule = rows - 3;
  int body_top = 2;
  int body_rows = lower_rule - body_top;

  std::string top = view.heading;
  if (!view.flag.empty()) {
    // A CP932 byte takes one column: the heading is cut to leave the flag its room.
    std::vector<std::string> cut =
        wrap_cp932(view.heading, std::max(0, columns - 2 - static_cast<int>(view.flag.size())));
    // With 80 columns and a flag of 7 bytes, the heading keeps at most 71, and the two spaces and
    // the flag fill the rest.
    top = (cut.empty() ? std::string() : cut.front()) + "  " + view.flag;
  }
  put_row(console, 0, top, columns);
  put_row(console, 1, rule(columns), columns);
  std::vector<std::string> body = body_lines(view, texts, columns);
  // A body of 30 lines in 19 rows can scroll by 11; one that fits cannot scroll.
  int most_scroll = std::max(0, static_cast<int>(body.size()) - body_rows);
  int scroll = std::clamp(view.scroll, 0, most_scroll);
  for (int row = 0; row < body_rows && scroll + row < static_cast<int>(body.size()); ++row) {
    put_row(console, body_top + row, body[static_cast<std::size_t>(scroll + row)], columns);
  }
  std::string below = view.message.empty() ? rule(columns) : screen_text(view.message);
  // A message takes the place of the position. The position names the last body line in view, so a
  // scroll of 5 with 19 rows and 30 lines shows 24/30; put_row cuts off the surplus of the rule.
  if (view.message.empty() && most_scroll > 0) {
    // How far down the card the body shows.
    below = "-- " + std::to_string(scroll + std::min(body_rows, static_cast<int>(body.size()))) +
            "/" + std::to_string(body.size()) + " " + rule(columns);
  }
  put_row(console, lower_rule, below, columns);
  std::string keys = screen_text(keys_line(view, texts));
  put_row(console, keys_row, keys, columns);
  // The DATA file name and a gap, when a card is shown (the finished screen names none).
  std::string status =
      (view.deck.empty() ? std::string() : view.deck + "   ") +
      screen_text(std::string(texts.due) + " " + std::to_string(view.counts.due) + "  " +
                  texts.fresh + " " + std::to_string(view.counts.fresh) + "  " + texts.learning +
                  " " + std::to_string(view.counts.learning));
  put_row(console, status_row, status, columns);
  // The cursor rests just after the keys, or in the last column when their text fills the row.
  int keys_end = std::min(static_cast<int>(keys.size()), columns - 1);
  console.write(cursor_to(keys_row, keys_end));
  return most_scroll;
}

}  // namespace memora::study
