#pragma once

namespace memora {

// Which signals end a wait early, besides the termination signals (SIGINT, SIGTERM, SIGHUP).
enum class SignalsThatWake {
  termination,
  // Also the window and job-control signals of an interactive session (SIGWINCH, SIGTSTP,
  // SIGCONT): the keyboards' waits, after which the session redraws or suspends.
  termination_and_session,
};

// Waits until the descriptor is ready for events (POLLIN, POLLOUT), up to timeout_ms (-1: without
// limit), or until one of the signals arrives. The signals are held back while it looks whether
// one has come already and let through only inside the wait itself, so none can slip in between
// the look and the wait: it never blocks once termination is requested. The poll result's
// events, 0 after a timeout or a signal.
short wait_for_descriptor(int descriptor, short events, int timeout_ms, SignalsThatWake wake);

}  // namespace memora
