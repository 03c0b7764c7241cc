#include "terminal/termination.hpp"

#include <csignal>
#include <initializer_list>

namespace memora {

namespace {

volatile std::sig_atomic_t g_requested_signal = 0;

void record_signal(int signal_number) {
  g_requested_signal = signal_number;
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
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace memora
