#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "terminal/byte_sink.hpp"
#include "terminal/fd_sink.hpp"
#include "terminal/frame.hpp"
#include "terminal/keyboard.hpp"
#include "terminal/renderer.hpp"
#include "terminal/screen_model.hpp"
#include "terminal/terminal_modes.hpp"
#include "terminal/terminal_signals.hpp"

namespace memora {

// The program on a terminal (standard output a terminal). The console is a screen model; the
// renderer shows it, sending only what changed: a complete frame before every wait for a key, and
// at most about 60 frames a second while the program works between keys. The keys come from
// standard input: decoded from the terminal in raw mode when standard input is a terminal, taken
// byte by byte as they are otherwise (`memora < keys`), and the terminal's input modes are then
// left alone. The window size is followed (SIGWINCH), Ctrl-Z suspends with the terminal given
// back and repaints on return, and when the session ends, however it ends, the terminal's modes,
// screen and cursor are as they were before.
class TerminalSession : private KeyboardHost {
 public:
  TerminalSession();
  ~TerminalSession() override = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  ByteSink& console() { return model_; }
  // Makes the console a new, blank screen model this many columns wide (memora's is 80), for a
  // program that lays its screen out to the window's width.
  void set_console_columns(int columns);
  // Runs when the window's size has changed, before the frame is presented: a program that lays
  // its screen out to the window draws it anew there, without waiting for a key. Empty: none.
  void set_resize_action(std::function<void()> action) { resize_action_ = std::move(action); }
  Keyboard& keyboard() { return *keyboard_; }
  // The window's size as last read (at start and after each SIGWINCH), for a program that lays
  // its screen out to the window.
  WindowSize window() const { return window_; }

 private:
  void keyboard_idle(bool about_to_block) override;
  void act_on_signals();
  void present();
  WindowSize query_window_size() const;

  TerminalCharset charset_;
  ScreenModel model_;
  Renderer renderer_;
  FdSink output_;
  TerminalSignals signals_;
  TerminalModes modes_;
  std::unique_ptr<Keyboard> keyboard_;
  WindowSize window_;
  std::function<void()> resize_action_;
  bool repaint_ = true;
  unsigned long presented_generation_ = 0;
  std::chrono::steady_clock::time_point last_frame_{};
};

}  // namespace memora
