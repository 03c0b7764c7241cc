#include "terminal/termination.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "terminal/descriptor_wait.hpp"

namespace memora {

namespace {

volatile std::sig_atomic_t g_requested_signal = 0;
// The descriptor a write is in progress on, -1 when none; its flags before the signal handler or
// the writer made it non-blocking, and whether one of them did.
volatile std::sig_atomic_t g_writing_descriptor = -1;
volatile std::sig_atomic_t g_flags_before = 0;
volatile std::sig_atomic_t g_made_non_blocking = 0;

// Only async-signal-safe calls: fcntl. Called by the handler and by the writer with the
// termination signals held back, so the two never interleave.
void make_write_non_blocking() {
  int descriptor = g_writing_descriptor;
  if (descriptor < 0 || g_made_non_blocking) return;
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return;
  if (fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) return;
  g_flags_before = flags;
  g_made_non_blocking = 1;
}

void record_signal(int signal_number) {
  int saved_errno = errno;
  g_requested_signal = signal_number;
  make_write_non_blocking();
  errno = saved_errno;
}

// Holds SIGINT, SIGTERM and SIGHUP back while it exists.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kTerminationSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~TerminationSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void begin_write(int descriptor) {
  TerminationSignalsHeld held;
  g_writing_descriptor = descriptor;
  if (g_requested_signal != 0) make_write_non_blocking();
}

void end_write() {
  TerminationSignalsHeld held;
  int descriptor = g_writing_descriptor;
  g_writing_descriptor = -1;
  if (g_made_non_blocking) fcntl(descriptor, F_SETFL, static_cast<int>(g_flags_before));
  g_made_non_blocking = 0;
}

}  // namespace

void request_termination(int signal_number) {
  g_requested_signal = signal_number;
}

int termination_requested() {
  return g_requested_signal;
}

void install_termination_handlers() {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns with EINTR and sees the request
  for (int signal_number : kTerminationSignals) sigaction(signal_number, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool write_unless_terminated(int descriptor, std::string_view bytes) {
  begin_write(descriptor);
  bool complete = true;
  while (!bytes.empty()) {
    ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (termination_requested()) begin_write(descriptor);  // the rest without blocking
      continue;
    }
    if (written < 0 && errno == EAGAIN && !termination_requested()) {
      // A descriptor that was non-blocking already: wait until it takes more, or a signal.
      wait_for_descriptor(descriptor, POLLOUT, -1, SignalsThatWake::termination);
      continue;
    }
    complete = false;  // full after termination was requested, or an error
    break;
  }
  end_write();
  return complete;
}

}  // namespace memora
