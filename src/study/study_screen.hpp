#pragma once

#include <array>
#include <string>
#include <vector>

#include "study/collection.hpp"
#include "study/study_queue.hpp"
#include "study/study_texts.hpp"
#include "terminal/byte_sink.hpp"

namespace memora::study {

// What the study screen shows.
struct StudyView {
  enum class Face { question, answer, help, finished };
  Face face = Face::question;
  const CardText* card = nullptr;  // on the question and answer faces
  std::string heading;             // CP932: the card's question number and its deck's title
  std::string flag;                // CP932: a leech's, after the heading and always in view
  std::string deck;                // CP932: the DATA file name, on the status line
  StudyQueue::Counts counts;
  std::array<long, 4> intervals{};          // minutes each grade gives (whole days past its steps)
  int scroll = 0;                           // body lines scrolled away
  std::vector<std::string> finished_lines;  // UTF-8, on the finished face
  std::string message;                      // UTF-8, a line above the keys; may be empty
};

// The rows a window gives the screen: all of them, at least 10.
int screen_rows(int window_rows);
// The columns a window gives the screen: all of them, at least 80.
int screen_columns(int window_columns);

// A line broken into rows of at most `width` display columns, never inside a double-byte
// character (a CP932 lead and trail byte take two columns, any other byte one).
std::vector<std::string> wrap_cp932(std::string_view line, int width);

// "1m", "10m", "1.5h" within a day; "4d", "3.5mo", "1.2y" for whole days (1440 minutes each).
std::string interval_text(long minutes);

// Draws the screen into the console (a screen model `columns` wide), each line wrapped to that
// width, and returns the largest scroll the body allows.
int draw_study_screen(ByteSink& console, const StudyView& view, int rows, int columns,
                      const StudyTexts& texts);

}  // namespace memora::study
