#include "terminal/fd_sink.hpp"

#include <unistd.h>

#include <cerrno>

namespace memora {

namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;

}  // namespace

void FdSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) flush();
}

void FdSink::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t written = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

}  // namespace memora
