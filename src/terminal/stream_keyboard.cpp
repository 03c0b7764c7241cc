#include "terminal/stream_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/termination.hpp"

namespace memora {

void StreamKeyboard::read_available(int timeout_ms) {
  if (ended_) return;
  pollfd request{descriptor_, POLLIN, 0};
  int ready = ::poll(&request, 1, timeout_ms);
  if (ready <= 0) return;  // nothing yet, or a signal: the caller looks again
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
}

bool StreamKeyboard::key_waiting() {
  if (next_ < pending_.size()) return true;
  read_available(0);
  return next_ < pending_.size();
}

std::optional<unsigned char> StreamKeyboard::take_byte() {
  if (!key_waiting()) return std::nullopt;
  return static_cast<unsigned char>(pending_[next_++]);
}

bool StreamKeyboard::wait_for_key() {
  console_.flush();
  while (next_ == pending_.size()) {
    if (ended_ || termination_requested()) return false;
    read_available(-1);
  }
  return true;
}

}  // namespace memora
