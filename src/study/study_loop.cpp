/*
 * Runs a study session on a console as one loop. Each turn takes the session's current card, reads
 * its text if that card's text is not already held, builds a view, draws it and waits for one key,
 * which changes the face, the scroll or the session. The session decides which card is current;
 * the loop keeps the face, the held text and the time the question appeared. Setting text_of to -1
 * makes the next turn read the text again and restart the answer time. A Failure from reading a
 * card or from a session action becomes the message on the next screen.
 */
#include "study/study_loop.hpp"

#include <chrono>

#include "encoding/cp932.hpp"
#include "study/study_screen.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/termination.hpp"
#include "textfile/failure.hpp"

namespace memora::study {

namespace {

using Face = StudyView::Face;

constexpr unsigned char kEscape = KeyDecoder::kEsc;
constexpr unsigned char kUp = KeyDecoder::kUp;
constexpr unsigned char kDown = KeyDecoder::kDown;
constexpr unsigned char kPageUp = KeyDecoder::kLeft;     // ← and Page Up
constexpr unsigned char kPageDown = KeyDecoder::kRight;  // → and Page Down

// Milliseconds on a clock that setting the system time does not move. Only the difference of two
// readings means anything, so they serve for answer times and not for due times.
Milliseconds steady_now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The question's number and its deck's title, for the top row.
std::string heading(const StudySession& session, const CardText& text) {
  const Card& card = session.collection().cards[session.current()->card];
  return "Q#" + text.question_number + "  " + session.collection().decks[card.deck].title;
}

// The leech's flag and its lapses after the heading, or nothing.
std::string leech_flag(const StudySession& session, const StudyTexts& texts) {
  std::uint32_t current = session.current()->card;
  if (!session.is_leech(current)) return {};
  return utf8_to_cp932(texts.leech + std::string(" ") +
                       std::to_string(session.state(current).lapses));
}

// The line that nothing is scheduled appears only when there is neither a later due day nor a card
// still in its steps.
std::vector<std::string> finished_lines(const StudySession& session, const StudyTexts& texts,
                                        bool anything_studied) {
  std::vector<std::string> lines;
  lines.emplace_back(anything_studied ? texts.all_done : texts.nothing_due);
  std::optional<long> next = session.next_due_day();
  std::optional<Milliseconds> step = session.next_step_end();
  if (next) {
    lines.push_back(texts.next_due + civil_date_text(*next));
  } else if (!step) {
    lines.emplace_back(texts.none_scheduled);
  }
  if (long waiting = session.new_cards_waiting(); waiting > 0) {
    lines.push_back(texts.new_waiting + std::to_string(waiting));
  }
  if (step) {
    // Rounds up to whole minutes: 60000 ms left gives 1 and 60001 ms gives 2. A step that has
    // already ended would give 0 or less, so it is shown as 1.
    long minutes =
        std::max<long>(1, static_cast<long>((*step - session.time_now() + 59999) / 60000));
    lines.push_back(texts.step_later + std::to_string(minutes) + texts.step_later_end);
  }
  return lines;
}

}  // namespace

void run_study(StudySession& session, StudyConsole& console, const StudyTexts& texts) {
  Face face = session.current() ? Face::question : Face::finished;
  Face before_help = face;
  std::optional<CardText> text;
  long text_of = -1;  // the card whose text is held
  int scroll = 0;
  std::string message;
  bool anything_studied = false;
  Milliseconds shown_at = steady_now();
  StudyView shown;  // the view on the screen, drawn anew to a resized window
  int most_scroll = 0;
  // Draws shown and not the loop's own view, so that a resize can redraw between turns. It also
  // brings scroll back to what the body allows: if paging down took it to 19 where 3 is the most,
  // it becomes 3, and the next key up moves at once.
  auto draw = [&] {
    shown.scroll = scroll;
    most_scroll =
        draw_study_screen(console.screen, shown, console.rows(), console.columns(), texts);
    scroll = std::min(scroll, most_scroll);
    console.screen_drawn();
  };
  // Takes the resize action away on every way out, exceptions included. draw refers to locals of
  // this function, so it must not be called after they are gone; being declared after them, this
  // object is destroyed first.
  struct ResizeAction {
    StudyConsole& console;
    ~ResizeAction() { console.on_resize({}); }
  } resize_action{console};
  console.on_resize(draw);

  for (;;) {
    if (termination_requested()) return;
    StudyView view;
    view.face = face;
    if (std::optional<StudyQueue::Entry> entry = session.current()) {
      if (text_of != long{entry->card}) {
        // Only a card whose question is read as its id says is shown, and so can be graded;
        // any other is skipped, and the next screen says why.
        const Card& card = session.collection().cards[entry->card];
        try {
          text = read_card_text(session.collection().decks[card.deck], card);
          if (!text) message = texts.card_changed;
        } catch (const Failure& failure) {
          text.reset();
          message = failure.what();
        }
        if (!text) {
          // Skipping takes the card out of the queue, so the loop cannot meet it again on the next
          // turn. The message lasts through the continue because it is cleared only after a draw.
          session.skip();
          text_of = -1;
          face = Face::question;
          continue;
        }
        text_of = entry->card;
        // The answer time runs from here. Opening and closing help does not restart it, as the
        // same card's text is still held.
        shown_at = steady_now();
      }
      // The pointer outlives this turn in shown, which works because text is declared outside the
      // loop.
      view.card = &*text;
      view.heading = heading(session, *text);
      view.flag = leech_flag(session, texts);
      view.deck =
          session.collection().decks[session.collection().cards[entry->card].deck].data_file_name;
      view.intervals = session.intervals();
    } else if (face != Face::help) {
      // Help is left out of this case; otherwise help opened with no card left would turn into the
      // finished face before it was drawn.
      face = view.face = Face::finished;
      view.finished_lines = finished_lines(session, texts, anything_studied);
    }
    view.counts = session.counts();
    view.scroll = scroll;
    if (std::string notice = session.take_notice(); !notice.empty()) message = notice;
    view.message = message;
    shown = std::move(view);
    draw();
    message.clear();

    if (!console.keyboard.wait_for_key()) return;
    std::optional<unsigned char> key = take_key(console.keyboard);
    if (!key) continue;
    // The height of the body, which is what draw_study_screen leaves after two rows above and
    // three below: 24 rows give a page of 19.
    int page = std::max(console.rows() - 5, 1);

    // Whatever key closes help is used up by that: q here returns to the earlier face and does not
    // quit.
    if (face == Face::help) {
      face = before_help;
      continue;
    }
    bool quit = *key == 'q' || *key == 'Q' || *key == kEscape;
    // With no card left, a key other than quit, undo or help only asks the session to look again
    // for a card.
    if (face == Face::finished && !quit && *key != 'u' && *key != 'U' && *key != '?') {
      session.refresh();  // a step may have ended since
      if (session.current()) {
        face = Face::question;
        text_of = -1;  // shown afresh, its answer time counted from now
      }
      continue;
    }
    // From a stream a line feed is Enter, so the down arrow is not tested there; j still scrolls
    // down.
    bool enter = *key == '\r' || *key == ' ' || (console.line_feed_is_enter && *key == '\n');
    bool down = *key == 'j' || (!console.line_feed_is_enter && *key == kDown);
    if (quit) return;
    if (*key == '?') {
      before_help = face;
      face = Face::help;
    } else if (*key == 'u' || *key == 'U') {
      try {
        StudySession::Undone undone = session.undo();
        if (undone == StudySession::Undone::nothing) {
          message = texts.nothing_to_undo;
        } else {
          face = Face::question;
          text_of = -1;
          scroll = 0;
          message = undone == StudySession::Undone::review       ? texts.undone
                    : undone == StudySession::Undone::suspension ? texts.suspension_undone
                                                                 : texts.burial_undone;
        }
      } catch (const Failure& failure) {
        message = failure.what();
      }
    } else if ((face == Face::question || face == Face::answer) && (*key == 's' || *key == 'b')) {
      try {
        if (*key == 's') {
          session.suspend();
          message = texts.suspended;
        } else {
          session.bury();
          message = texts.buried;
        }
        face = Face::question;
        text_of = -1;
        scroll = 0;
      } catch (const Failure& failure) {
        message = failure.what();  // the card stays
      }
    } else if (face == Face::question && enter) {
      face = Face::answer;
    } else if (face == Face::answer && *key >= '1' && *key <= '4') {
      try {
        // Kept before grading, because grade moves the session on to its next card, while the
        // check for a leech's suspension needs the one just graded.
        std::uint32_t graded = session.current()->card;
        session.grade(static_cast<Grade>(*key - '0'), steady_now() - shown_at);
        anything_studied = true;
        if (session.state(graded).suspended()) message = texts.leech_suspended;
        face = Face::question;
        // The same card can come straight back when its step is the only thing left. Without this
        // its text would count as held and the answer time would go on from the first showing.
        text_of = -1;
        scroll = 0;
      } catch (const Failure& failure) {
        message = failure.what();  // the grade is refused; the card stays
      }
    } else if (down) {
      // No upper bound is needed here or for a page down, since draw limits the scroll.
      ++scroll;
    } else if (*key == 'k' || *key == kUp) {
      scroll = std::max(scroll - 1, 0);
    } else if (*key == kPageDown) {
      scroll += page;
    } else if (*key == kPageUp) {
      scroll = std::max(scroll - page, 0);
    }
  }
}

}  // namespace memora::study
