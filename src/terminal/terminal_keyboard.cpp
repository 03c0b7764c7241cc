/*
 * Reads raw terminal bytes into a decoder and hands out the keys it produces. Testing, taking and
 * waiting all go through look, which polls, reads, feeds the decoder and then tells it the time.
 * Once the input has ended, look does nothing more, but keys already decoded can still be taken.
 */
#include "terminal/terminal_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/descriptor_wait.hpp"
#include "terminal/termination.hpp"

namespace memora {

namespace {

using Clock = KeyDecoder::Clock;
constexpr std::chrono::milliseconds kLookInterval{1};

}  // namespace

bool TerminalKeyboard::key_waiting() {
  Clock::time_point now = Clock::now();
  // Calls within the same millisecond answer from the decoder alone, without a system call for
  // input.
  if (now - last_look_ >= kLookInterval) {
    last_look_ = now;
    host_.keyboard_idle(false);
    if (!decoder_.has_key()) look(0);
  }
  return decoder_.has_key();
}

std::optional<unsigned char> TerminalKeyboard::take_byte() {
  if (!decoder_.has_key()) look(0);
  if (!decoder_.has_key()) return std::nullopt;
  return decoder_.take_key();
}

bool TerminalKeyboard::wait_for_key() {
  for (;;) {
    if (decoder_.has_key()) return true;
    if (ended_ || termination_requested()) return false;
    host_.keyboard_idle(true);
    look(milliseconds_to_deadline());
  }
}

int TerminalKeyboard::milliseconds_to_deadline() const {
  std::optional<Clock::time_point> deadline = decoder_.deadline();
  if (!deadline) return -1;
  // Rounded up: 0.4 ms cut to 0 would make wait_for_key spin until the deadline.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

void TerminalKeyboard::look(int timeout_ms) {
  if (ended_) return;
  pollfd request{input_, POLLIN, 0};
  if (timeout_ms == 0) {
    if (::poll(&request, 1, 0) < 0) request.revents = 0;
  } else {
    // After a signal or the timeout the events are 0: the caller looks again.
    request.revents =
        wait_for_descriptor(input_, POLLIN, timeout_ms, SignalsThatWake::termination_and_session);
  }
  // Tested before the hang-up flags, so bytes sent before a hang-up are still read.
  if (request.revents & POLLIN) {
    unsigned char buffer[4096];
    ssize_t got = ::read(input_, buffer, sizeof buffer);
    Clock::time_point now = Clock::now();
    if (got > 0) {
      for (ssize_t i = 0; i < got; ++i) decoder_.feed(buffer[i], now);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = true;
    }
  } else if (request.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    ended_ = true;
  }
  if (ended_) {
    decoder_.finish();
  } else {
    // Needed even when nothing was read, as the wait may have ended at the decoder's deadline.
    decoder_.advance(Clock::now());
  }
}

}  // namespace memora
