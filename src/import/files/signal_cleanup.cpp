/*
 * Keeps the path of one temporary file in static storage, where a signal handler can remove it
 * without allocating.
 */
#include "import/files/signal_cleanup.hpp"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace memora::import {

namespace {

char pending_path[PATH_MAX];
volatile std::sig_atomic_t pending = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void remove_and_end(int signal_number) {
  // unlink, signal and raise are async-signal-safe.
  if (pending) ::unlink(pending_path);
  // The signal is blocked while its handler runs, so the raised one takes its default action once
  // the handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void remove_on_signal(const char* path) {
  // Cleared during the copy, so that a signal arriving midway does not unlink a half-copied path.
  pending = 0;
  std::strncpy(pending_path, path, sizeof pending_path - 1);
  pending_path[sizeof pending_path - 1] = '\0';
  pending = 1;
}

void forget_on_signal() {
  pending = 0;
}

void install_signal_cleanup() {
  for (int signal_number : kSignals) {
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (int blocked : kSignals) sigaddset(&action.sa_mask, blocked);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace memora::import
