/*
 * Waits on one descriptor with ppoll, which swaps in the caller's signal mask only for the wait
 * itself and so closes the gap after the check for earlier signals.
 */
#include "terminal/descriptor_wait.hpp"

#include <poll.h>

#include <csignal>
#include <ctime>

#include "terminal/terminal_signals.hpp"
#include "terminal/termination.hpp"

namespace memora {

short wait_for_descriptor(int descriptor, short events, int timeout_ms, SignalsThatWake wake) {
  bool session = wake == SignalsThatWake::termination_and_session;
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kTerminationSignals) sigaddset(&held, signal_number);
  if (session) {
    for (int signal_number : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&held, signal_number);
  }
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  pollfd request{descriptor, events, 0};
  int ready = 0;
  if (!termination_requested() && !(session && TerminalSignals::pending())) {
    // 1500 ms becomes 1 s and 500000000 ns; a negative timeout passes no limit at all.
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    ready = ::ppoll(&request, 1, timeout_ms < 0 ? nullptr : &limit, &previous);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  // An interrupted wait returns -1 and so gives 0, just like a timeout.
  return ready > 0 ? request.revents : 0;
}

}  // namespace memora
