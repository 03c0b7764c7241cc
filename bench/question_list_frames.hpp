#pragma once

#include "terminal/frame.hpp"

namespace memora::bench {

// The frames a terminal shows at two waits for a key on the question list of the largest data
// set: after its conversion has ended, and after the next key, ↓, moved the cursor one question
// down.
struct CursorMoveFrames {
  Frame before;
  Frame after;
};

// Runs the whole program once (choose entry 1, convert anew, ↓) in own_largest_data_set_directory()
// on a screen model, as the terminal session does, and keeps the frames; the same ones for every
// caller of the process.
const CursorMoveFrames& question_list_cursor_move();

// The same for the ↓ that scrolls the list by a row: the cursor on the page's last question, and
// after one ↓ more.
const CursorMoveFrames& question_list_scroll();

}  // namespace memora::bench
