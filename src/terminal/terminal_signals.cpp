/*
 * Turns three signals into flags that ordinary code takes when it is ready. One handler sets them,
 * and each take_ call reads and clears its own, so several arrivals between two calls count as
 * one. The flags and the saved actions are global to the process, so only one object should exist
 * at a time.
 */
#include "terminal/terminal_signals.hpp"

#include <csignal>

namespace memora {

namespace {

volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_suspend = 0;
volatile std::sig_atomic_t g_resumed = 0;

constexpr int kSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// Paired by index with kSignals: the destructor puts g_previous[i] back for kSignals[i].
struct sigaction g_previous[3];

void record(int signal_number) {
  if (signal_number == SIGWINCH) g_resized = 1;
  if (signal_number == SIGTSTP) g_suspend = 1;
  if (signal_number == SIGCONT) g_resumed = 1;
}

void install_recorder(int signal_number, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = record;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, previous);
}

bool take(volatile std::sig_atomic_t& flag) {
  bool was_set = flag != 0;
  flag = 0;
  return was_set;
}

}  // namespace

TerminalSignals::TerminalSignals() {
  for (int i = 0; i < 3; ++i) install_recorder(kSignals[i], &g_previous[i]);
}

TerminalSignals::~TerminalSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool TerminalSignals::take_resize() {
  return take(g_resized);
}
bool TerminalSignals::take_suspend() {
  return take(g_suspend);
}
bool TerminalSignals::take_resume() {
  return take(g_resumed);
}
bool TerminalSignals::pending() {
  return g_resized || g_suspend || g_resumed;
}

void TerminalSignals::stop_process() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  // With the recorder still installed, the raise below would only set g_suspend and the process
  // would run on.
  sigaction(SIGTSTP, &default_action, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // A blocked SIGTSTP would stay pending, and raise would return without stopping.
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  // Passes no place for the old action, so g_previous keeps what the constructor found there.
  install_recorder(SIGTSTP, nullptr);
}

}  // namespace memora
