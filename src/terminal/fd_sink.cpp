/*
 * Gathers output in a buffer and passes it to the descriptor once 64 KiB have collected or a flush
 * is asked for.
 */
#include "terminal/fd_sink.hpp"

#include "terminal/termination.hpp"

namespace memora {

namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;

}  // namespace

void FdSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) flush();
}

void FdSink::flush() {
  if (!buffer_.empty()) write_unless_terminated(descriptor_, buffer_);
  buffer_.clear();
}

}  // namespace memora
