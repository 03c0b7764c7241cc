#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace memora {

// A large mapped file's lines read on several processors at once. The bytes are cut into parts
// that each begin at a line's start, the byte after an LF: an LF ends a line by every rule here
// (alone or after its CR), so a part's lines are the lines a reading from the start gives there,
// unless a NUL before the part has ended them. The calling thread reads parts, and helper threads
// take the next part no thread has taken: a helper that starts late, or not at all on a busy
// machine, costs only the parts it did not read, and the parts are read alike whichever thread
// takes them.

// How many parts, and at most how many helper threads besides the caller.
struct LineParts {
  std::size_t count = 1;
  unsigned helpers = 0;
};

// The parts for bytes of lines on this machine: one part and no helper below 2 MiB, which one
// thread reads in about the time helpers take to be made, to start and to be gone, or where the
// program may run on one processor only; else parts of about 128 KiB and up to two helpers.
LineParts line_parts_for(std::size_t bytes);

// Part i of count of bytes. Each part but the first begins after the first LF in its share of the
// bytes (bytes i * size / count to (i + 1) * size / count), and is empty when its share holds
// none; each ends where the next part that is not empty begins, the last at the end. The parts
// follow each other and make up bytes. Reads the bytes of the share and from the part's end to
// the next LF, under the caller's read_mapped_bytes where bytes are mapped.
std::string_view line_part(std::string_view bytes, std::size_t i, std::size_t count);

struct Work;

// Helpers made before a reading in parts begins, so that their start, which takes longer here
// than reading the first parts, overlaps what the caller does before the reading. They wait
// until the next read_in_parts given them, read with it and end; unused, they end when end() is
// called or this is destroyed. Either joins every one of them.
class EarlyHelpers {
 public:
  EarlyHelpers() = default;
  EarlyHelpers(const EarlyHelpers&) = delete;
  EarlyHelpers& operator=(const EarlyHelpers&) = delete;
  ~EarlyHelpers() { end(); }
  // The helpers a reading of bytes of lines has on this machine, made now, unless helpers that
  // have not read yet are waiting already.
  void start(std::size_t bytes);
  // Sends away the helpers still waiting, and joins them all.
  void end();

 private:
  friend void read_in_parts(std::string_view, LineParts, void (*)(void*, std::size_t),
                            void (*)(void*, std::size_t), void*, EarlyHelpers*);
  std::shared_ptr<Work> work_;
};

// Reads parts 0 to parts.count - 1 of mapped: read(context, i) for each part, once, on the calling
// thread (from the last part on) or on one of up to parts.helpers others (from the first on), no
// more helpers than processors but the caller's, each under read_mapped_bytes(mapped). When the
// reading of part i met a byte the file no longer holds (the file cut short), lost(context, i)
// follows on the same thread. Returns when every part is done; what the calls wrote is then seen
// by the caller. read and lost must not throw, and must be safe to run at once for different
// parts. Helpers take no asynchronous signal, so that the program's waits are woken by the
// signals they are sent; none is waited for: one that starts after every part is taken ends.
// Where early holds helpers waiting, they are the helpers, and none is made.
void read_in_parts(std::string_view mapped, LineParts parts, void (*read)(void*, std::size_t),
                   void (*lost)(void*, std::size_t), void* context, EarlyHelpers* early = nullptr);

template <typename Read, typename Lost>
void read_in_parts(std::string_view mapped, LineParts parts, Read& read, Lost& lost,
                   EarlyHelpers* early = nullptr) {
  struct Calls {
    Read& read;
    Lost& lost;
  } calls{read, lost};
  read_in_parts(
      mapped, parts, [](void* context, std::size_t i) { static_cast<Calls*>(context)->read(i); },
      [](void* context, std::size_t i) { static_cast<Calls*>(context)->lost(i); }, &calls, early);
}

}  // namespace memora
