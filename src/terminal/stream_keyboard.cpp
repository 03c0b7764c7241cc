#include "terminal/stream_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/descriptor_wait.hpp"
#include "terminal/termination.hpp"

namespace memora {

namespace {

// Asking the system whether a key has come costs more than converting a DATA line. Once it has
// found the stream idle, this many further tests answer from what has been read, so a key typed
// meanwhile is seen a few dozen lines later, microseconds of delay. A stream that has ended (keys
// from a file, all taken) can give no key any more, and is answered the same way, its host still
// run every so many tests. Bytes read and not yet taken are always found at once, so runs on a key
// file stay repeatable.
constexpr int kTestsAfterAnIdleAsk = 63;

}  // namespace

void StreamKeyboard::read_available(int timeout_ms) {
  if (ended_) return;
  if (timeout_ms == 0) {
    pollfd request{descriptor_, POLLIN, 0};
    if (::poll(&request, 1, 0) <= 0) return;
  } else if (wait_for_descriptor(descriptor_, POLLIN, timeout_ms,
                                 SignalsThatWake::termination_and_session) == 0) {
    return;  // a signal: the caller looks again
  }
  char buffer[4096];
  ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return;
  if (got <= 0) {
    ended_ = true;
    return;
  }
  if (next_ == pending_.size()) {
    pending_.clear();
    next_ = 0;
  }
  pending_.append(buffer, static_cast<std::size_t>(got));
  tests_before_asking_ = 0;
}

bool StreamKeyboard::key_waiting() {
  if (next_ < pending_.size()) return true;
  if (tests_before_asking_ > 0) {
    --tests_before_asking_;
    return false;
  }
  if (read_waiting()) return true;
  tests_before_asking_ = kTestsAfterAnIdleAsk;
  return false;
}

bool StreamKeyboard::read_waiting() {
  if (next_ < pending_.size()) return true;
  host_.keyboard_idle(false);
  read_available(0);
  return next_ < pending_.size();
}

std::optional<unsigned char> StreamKeyboard::take_byte() {
  if (!read_waiting()) return std::nullopt;
  return static_cast<unsigned char>(pending_[next_++]);
}

bool StreamKeyboard::wait_for_key() {
  for (;;) {
    if (next_ < pending_.size()) return true;
    if (ended_ || termination_requested()) return false;
    host_.keyboard_idle(true);
    read_available(-1);
  }
}

}  // namespace memora
