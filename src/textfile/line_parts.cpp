#include "textfile/line_parts.hpp"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "textfile/mapped_reads.hpp"

namespace memora {

namespace {

// Below this, one thread reads the bytes in about the time a helper takes to be made and start
// on another processor (docs/performance.md).
constexpr std::size_t kBytesForHelpers = 2 * 1024 * 1024;
constexpr std::size_t kPartBytes = 128 * 1024;
constexpr unsigned kMostHelpers = 2;

}  // namespace

// The parts being read, shared by the caller and its helpers: a helper that starts late holds it
// after the caller has gone on, and then takes no part. The caller takes parts from the last on,
// the helpers from the first, so that the caller reads the end of the file, where a list file's
// line-count lines are: what a helper keeps of a part stays in room the caller made for it.
struct Work {
  std::string_view mapped;
  void (*read)(void*, std::size_t) = nullptr;
  void (*lost)(void*, std::size_t) = nullptr;
  void* context = nullptr;
  // The parts not yet taken, from the first (low half) to the one after the last (high half).
  std::atomic<std::uint64_t> untaken{0};
  std::atomic<unsigned> done{0};
  unsigned count = 0;
  // Made one by one, each helper making the next before it reads, on a processor none of the
  // threads reading before it runs on: a new thread is often put behind its maker on the maker's
  // processor, to start only when the maker waits. Only the helper last made touches these.
  unsigned helpers_to_make = 0;
  cpu_set_t processors{};
  // Helpers made early wait for the reading (Start::go) or are sent away (Start::end); the
  // others are made when it begins.
  enum class Start : unsigned { wait, go, end };
  std::atomic<Start> start{Start::go};
  // Early helpers are joined: each one's maker keeps its thread in the next slot, and marks it
  // made (seen by the joiner once it has joined the maker).
  bool joinable = false;
  unsigned slots = 0;
  std::array<pthread_t, kMostHelpers> threads{};
  std::array<bool, kMostHelpers> made{};
};

namespace {

// The processors the program may run on, less the one this thread runs on now.
cpu_set_t processors_but_this_one() {
  cpu_set_t processors;
  if (::sched_getaffinity(0, sizeof processors, &processors) != 0) CPU_ZERO(&processors);
  const int here = ::sched_getcpu();
  if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &processors);
  return processors;
}

constexpr std::uint64_t kNoPart = ~std::uint64_t{0};

// The next part not taken, from the front or from the back; kNoPart when none is left.
std::uint64_t take_part(Work& work, bool from_the_back) {
  std::uint64_t untaken = work.untaken.load(std::memory_order_relaxed);
  for (;;) {
    const std::uint64_t first = untaken & 0xFFFFFFFF;
    const std::uint64_t end = untaken >> 32;
    if (first == end) return kNoPart;
    const std::uint64_t taken = from_the_back ? end - 1 : first;
    const std::uint64_t rest = from_the_back ? first | (end - 1) << 32 : (first + 1) | end << 32;
    if (work.untaken.compare_exchange_weak(untaken, rest, std::memory_order_relaxed)) {
      return taken;
    }
  }
}

void finish_part(Work& work) {
  if (work.done.fetch_add(1, std::memory_order_release) + 1 == work.count) work.done.notify_all();
}

// Reads the parts no thread has taken, one by one, under one guard while the file holds its
// bytes.
void take_parts(Work& work, bool from_the_back) {
  for (;;) {
    // Written inside the guarded reading and read after a fault has left it.
    volatile std::uint64_t part = kNoPart;
    const bool readable = read_mapped_bytes(work.mapped, [&] {
      for (;;) {
        const std::uint64_t taken = take_part(work, from_the_back);
        part = taken;
        if (taken == kNoPart) return;
        work.read(work.context, taken);
        finish_part(work);
      }
    });
    if (readable) return;
    work.lost(work.context, part);
    finish_part(work);
  }
}

void make_helper(const std::shared_ptr<Work>& work);

// Whether parts are left, or the reading is still to come.
bool parts_may_come(const Work& work) {
  if (work.start.load(std::memory_order_acquire) == Work::Start::wait) return true;
  const std::uint64_t untaken = work.untaken.load(std::memory_order_relaxed);
  return (untaken & 0xFFFFFFFF) != untaken >> 32;
}

void* helper(void* argument) {
  const std::unique_ptr<std::shared_ptr<Work>> work(static_cast<std::shared_ptr<Work>*>(argument));
  Work& shared = **work;
  // The next helper, unless every part is taken already.
  if (shared.helpers_to_make > 0 && parts_may_come(shared)) {
    const int here = ::sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &shared.processors);
    make_helper(*work);
  }
  Work::Start start = shared.start.load(std::memory_order_acquire);
  for (; start == Work::Start::wait; start = shared.start.load(std::memory_order_acquire)) {
    shared.start.wait(Work::Start::wait, std::memory_order_acquire);
  }
  if (start == Work::Start::go) take_parts(shared, false);
  return nullptr;
}

// The next helper, when there is a processor for it. It takes no asynchronous signal, so that
// the program's waits are woken by the signals they are sent: every signal but the faults a
// reading can make is blocked while it is made, and so in it, and in the helpers it makes.
void make_helper(const std::shared_ptr<Work>& work) {
  if (CPU_COUNT(&work->processors) == 0) return;
  --work->helpers_to_make;
  const unsigned slot = work->slots++;
  sigset_t signals;
  sigset_t previous;
  sigfillset(&signals);
  for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    sigdelset(&signals, fault);
  }
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setdetachstate(&attributes,
                                work->joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
  ::pthread_attr_setaffinity_np(&attributes, sizeof work->processors, &work->processors);
  // Made without throwing: a helper makes the next one, and an exception would end the program.
  std::unique_ptr<std::shared_ptr<Work>> argument(new (std::nothrow) std::shared_ptr<Work>(work));
  pthread_t thread;
  if (argument && ::pthread_create(&thread, &attributes, helper, argument.get()) == 0) {
    static_cast<void>(argument.release());  // the helper's own now
    if (work->joinable) {
      work->threads[slot] = thread;
      work->made[slot] = true;
    }
  }
  ::pthread_attr_destroy(&attributes);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Where part i begins: after the first LF in its share of the bytes, or nothing when there is
// none there.
std::optional<std::size_t> part_start(std::string_view bytes, std::size_t i, std::size_t count) {
  if (i == 0) return 0;
  const std::size_t from = bytes.size() * i / count;
  const std::size_t to = bytes.size() * (i + 1) / count;
  const void* line_feed = std::memchr(bytes.data() + from, '\n', to - from);
  if (line_feed == nullptr) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const char*>(line_feed) - bytes.data()) + 1;
}

}  // namespace

LineParts line_parts_for(std::size_t bytes) {
  if (bytes < kBytesForHelpers) return {};
  const cpu_set_t processors = processors_but_this_one();
  const auto helpers = std::min(kMostHelpers, static_cast<unsigned>(CPU_COUNT(&processors)));
  if (helpers == 0) return {};
  return {bytes / kPartBytes, helpers};
}

std::string_view line_part(std::string_view bytes, std::size_t i, std::size_t count) {
  const std::optional<std::size_t> start = part_start(bytes, i, count);
  if (!start) return bytes.substr(bytes.size() * i / count, 0);
  std::size_t end = bytes.size();
  for (std::size_t next = i + 1; next < count; ++next) {
    if (const std::optional<std::size_t> next_start = part_start(bytes, next, count)) {
      end = *next_start;
      break;
    }
  }
  return bytes.substr(*start, end - *start);
}

void EarlyHelpers::start(std::size_t bytes) {
  if (work_ && work_->start.load(std::memory_order_relaxed) == Work::Start::wait) return;
  end();
  const LineParts parts = line_parts_for(bytes);
  if (parts.helpers == 0 || parts.count <= 1) return;
  work_ = std::make_shared<Work>();
  work_->start.store(Work::Start::wait, std::memory_order_relaxed);
  work_->joinable = true;
  work_->helpers_to_make = parts.helpers;
  work_->processors = processors_but_this_one();
  make_helper(work_);
}

void EarlyHelpers::end() {
  if (!work_) return;
  Work::Start waiting = Work::Start::wait;
  if (work_->start.compare_exchange_strong(waiting, Work::Start::end, std::memory_order_release)) {
    work_->start.notify_all();
  }
  // Joined in the order made: each helper has kept the thread of the one it made once it ends.
  for (unsigned i = 0; i < kMostHelpers && work_->made[i]; ++i) {
    ::pthread_join(work_->threads[i], nullptr);
  }
  work_.reset();
}

void read_in_parts(std::string_view mapped, LineParts parts, void (*read)(void*, std::size_t),
                   void (*lost)(void*, std::size_t), void* context, EarlyHelpers* early) {
  const bool helpers_waiting =
      early != nullptr && early->work_ &&
      early->work_->start.load(std::memory_order_relaxed) == Work::Start::wait;
  const auto work = helpers_waiting ? early->work_ : std::make_shared<Work>();
  work->mapped = mapped;
  work->read = read;
  work->lost = lost;
  work->context = context;
  work->count = static_cast<unsigned>(parts.count);
  work->untaken.store(std::uint64_t{work->count} << 32, std::memory_order_relaxed);
  if (helpers_waiting) {
    // Sent away where the file is now read in one part, or where no helper would be made.
    const bool helped = parts.helpers > 0 && parts.count > 1;
    work->start.store(helped ? Work::Start::go : Work::Start::end, std::memory_order_release);
    work->start.notify_all();
  } else if (parts.helpers > 0 && parts.count > 1) {
    work->helpers_to_make = parts.helpers;
    work->processors = processors_but_this_one();
    make_helper(work);
  }
  take_parts(*work, true);
  // The parts the helpers took and are still reading.
  for (unsigned done = work->done.load(std::memory_order_acquire); done < work->count;
       done = work->done.load(std::memory_order_acquire)) {
    work->done.wait(done, std::memory_order_acquire);
  }
}

}  // namespace memora
