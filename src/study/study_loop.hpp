#pragma once

#include <functional>

#include "study/study_session.hpp"
#include "study/study_texts.hpp"
#include "terminal/byte_sink.hpp"
#include "terminal/keyboard.hpp"

namespace memora::study {

// Where a session is shown and its keys come from.
struct StudyConsole {
  ByteSink& screen;  // a screen model as wide as `columns` gives
  Keyboard& keyboard;
  std::function<int()> rows;           // the rows the screen may fill now
  std::function<int()> columns;        // the columns it may fill now, its model made that wide
  std::function<void()> screen_drawn;  // after each screen: plain output prints it
  bool line_feed_is_enter = false;     // keys from a stream: LF ends a line, not an arrow
  // Given the action that draws the screen anew, to run when the window is resized; given an
  // empty one when the session ends.
  std::function<void(std::function<void()>)> on_resize = [](std::function<void()>) {};
};

// Shows cards and takes grades until the learner quits, the keys end or termination is asked
// for. One loop: each key gives the next face; nothing calls a screen.
void run_study(StudySession& session, StudyConsole& console, const StudyTexts& texts);

}  // namespace memora::study
