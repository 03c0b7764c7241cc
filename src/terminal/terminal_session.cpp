/*
 * Runs a session on the terminal by joining the screen model, the renderer, the recorded signals
 * and the keyboard. The keyboard gets the session as its host, and keyboard_idle() is where both
 * pending signals and drawing are dealt with. Signals go first: they set repaint_, and present()
 * uses it up in the same call.
 */
#include "terminal/terminal_session.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal/console_width.hpp"
#include "terminal/locale_charset.hpp"
#include "terminal/stream_keyboard.hpp"
#include "terminal/terminal_keyboard.hpp"
#include "terminal/terminal_kind.hpp"

namespace memora {

namespace {

constexpr std::chrono::microseconds kFrameInterval{16667};  // 60 frames a second
constexpr WindowSize kDefaultWindow{25, kConsoleColumns};

bool keys_from_terminal() {
  return isatty(STDIN_FILENO);
}

}  // namespace

TerminalSession::TerminalSession()
    : charset_(user_terminal_charset()),
      renderer_(charset_, user_terminal_scroll_region()),
      output_(STDOUT_FILENO),
      modes_(keys_from_terminal() ? STDIN_FILENO : -1, STDOUT_FILENO),
      window_(query_window_size()) {
  // KeyboardHost is a private base, so the conversion has to happen here, inside a member;
  // make_unique could not do it.
  KeyboardHost& host = *this;
  if (keys_from_terminal()) {
    keyboard_ =
        std::make_unique<TerminalKeyboard>(STDIN_FILENO, charset_ == TerminalCharset::utf8, host);
  } else {
    keyboard_ = std::make_unique<StreamKeyboard>(STDIN_FILENO, host);
  }
}

WindowSize TerminalSession::query_window_size() const {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return kDefaultWindow;
  }
  return {size.ws_row, size.ws_col};
}

void TerminalSession::keyboard_idle(bool about_to_block) {
  act_on_signals();
  // A frame asked for 10 ms after the last one is skipped, but the generations still differ, so a
  // later call draws it. Before blocking it is drawn regardless, as no later call may come soon.
  if (about_to_block || std::chrono::steady_clock::now() - last_frame_ >= kFrameInterval) {
    present();
  }
}

void TerminalSession::act_on_signals() {
  if (TerminalSignals::take_suspend()) {
    modes_.leave();
    TerminalSignals::stop_process();
    // Being continued has recorded a SIGCONT too; taking it here keeps the block below from
    // entering the modes a second time.
    TerminalSignals::take_resume();
    modes_.enter();
    repaint_ = true;
  }
  if (TerminalSignals::take_resume()) {
    // Continued after a stop from outside: the shell may have reset the modes and the screen.
    modes_.enter();
    repaint_ = true;
  }
  if (TerminalSignals::take_resize()) {
    // Read before the action runs, so that window() already gives it the new size.
    window_ = query_window_size();
    repaint_ = true;
    if (resize_action_) resize_action_();
  }
}

void TerminalSession::set_console_columns(int columns) {
  if (columns == model_.columns()) return;
  model_ = ScreenModel(columns);
  // Forces a frame even if the new model's generation equals the one last presented.
  repaint_ = true;
}

void TerminalSession::present() {
  if (!repaint_ && model_.generation() == presented_generation_) return;
  if (repaint_) renderer_.forget_screen();
  output_.write(renderer_.draw(model_, window_));
  output_.flush();
  repaint_ = false;
  presented_generation_ = model_.generation();
  last_frame_ = std::chrono::steady_clock::now();
}

}  // namespace memora
