#include "study/history_cache.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>

#include "review/log_location.hpp"
#include "study/content_digest.hpp"
#include "textfile/regular_file.hpp"

namespace memora::study {

namespace {

// The file's first bytes; a new layout of the file or of CardState gets a new one.
constexpr std::string_view kMagic = "memora-study states 2\n";

static_assert(std::is_trivially_copyable_v<CardState>);
static_assert(std::is_trivially_copyable_v<Reading::Recent>);

// A saved file is read whole; one larger than this is no such file.
constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 34;

class Writer {
 public:
  void number(std::uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), 8); }
  void text(std::string_view value) {
    number(value.size());
    bytes_.append(value);
  }
  void raw(const void* data, std::size_t size) {
    if (size > 0) bytes_.append(static_cast<const char*>(data), size);
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what Writer wrote; every read past the end makes it fail, and a failed reader reads
// nothing more.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t number() {
    std::uint64_t value = 0;
    if (take(8)) std::memcpy(&value, bytes_.data() + at_ - 8, 8);
    return value;
  }
  std::string text() {
    std::uint64_t size = number();
    if (!take(size)) return {};
    return std::string(bytes_.substr(at_ - size, size));
  }
  bool raw(void* data, std::uint64_t size) {
    if (!take(size)) return false;
    if (size > 0) std::memcpy(data, bytes_.data() + at_ - size, size);  // no cards: data is null
    return true;
  }
  bool ok() const { return ok_; }
  bool at_end() const { return ok_ && at_ == bytes_.size(); }

 private:
  bool take(std::uint64_t size) {
    if (!ok_ || size > bytes_.size() - at_) return ok_ = false;
    at_ += size;
    return true;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void add_steps(Writer& key, const Steps& steps) {
  key.number(steps.size());
  for (int step : steps) key.number(static_cast<std::uint64_t>(step));
}

void add_double(Writer& key, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  key.number(bits);
}

// The time zone's name and rules: TZ as given, the zone named, and the bytes of the zone files
// the C library reads for them.
void add_time_zone(Writer& key) {
  const char* tz = std::getenv("TZ");
  const char* tzdir = std::getenv("TZDIR");
  key.text(tz ? std::string("set ") + tz : "unset");
  key.text(tzdir ? tzdir : "");
  std::string name = local_time_zone_name();
  key.text(name);
  std::string zone_files[] = {"/etc/localtime",
                              std::string(tzdir ? tzdir : "/usr/share/zoneinfo") + "/" + name};
  for (const std::string& path : zone_files) {
    std::optional<FileContent> zone = file_content(path);
    key.number(zone ? zone->size : ~std::uint64_t{0});
    key.number(zone ? zone->digest : 0);
  }
}

void add_cards(Writer& key, const Collection& collection) {
  ContentDigest cards;
  for (const Deck& deck : collection.decks) cards.add_text(deck.data_file_name);
  for (const Card& card : collection.cards) {
    cards.add_number(card.id);
    cards.add_number(card.deck);
  }
  key.number(collection.decks.size());
  key.number(collection.cards.size());
  key.number(cards.value());
}

void add_days(Writer& body, const std::vector<std::int32_t>& days) {
  body.number(days.size());
  for (std::int32_t day : days) body.number(static_cast<std::uint64_t>(day));
}

std::vector<std::int32_t> days_of(Reader& body) {
  std::vector<std::int32_t> days;
  std::uint64_t count = body.number();
  while (body.ok() && count-- > 0) days.push_back(static_cast<std::int32_t>(body.number()));
  return days;
}

// The states and what the reading leaves beside them.
void add_body(Writer& body, const std::vector<CardState>& states, const Reading& reading) {
  body.number(states.size());
  body.raw(states.data(), states.size() * sizeof(CardState));
  body.number(reading.merged);
  body.number(reading.single);
  for (const Reading::Log& log : reading.logs) {
    body.number(log.line_warnings.size());
    for (const std::string& warning : log.line_warnings) body.text(warning);
    body.number(static_cast<std::uint64_t>(log.disagreements.count));
    body.number(log.disagreements.first_lines.size());
    for (long line : log.disagreements.first_lines) body.number(static_cast<std::uint64_t>(line));
  }
  body.number(reading.burials.size());
  for (const auto& [card, days] : reading.burials) {
    body.number(card);
    add_days(body, days);
  }
  body.number(reading.others.cards().size());
  for (const auto& [card, first] : reading.others.cards()) {
    body.number(card);
    body.number(static_cast<std::uint64_t>(first.day));
    body.number(static_cast<std::uint64_t>(first.reviews));
  }
  body.number(reading.recent.size());
  body.raw(reading.recent.data(), reading.recent.size() * sizeof(Reading::Recent));
  body.number(reading.recent_count);
  body.number(reading.ended_burials.size());
  for (const auto& [line, days] : reading.ended_burials) {
    body.number(static_cast<std::uint64_t>(line));
    add_days(body, days);
  }
  body.number(reading.recomputed.size());
  for (CardId card : reading.recomputed) body.number(card);
  body.number(reading.cancelled_lines.size());
  for (long line : reading.cancelled_lines) body.number(static_cast<std::uint64_t>(line));
  body.number(reading.latest_actions.size());
  for (const auto& [card, time] : reading.latest_actions) {
    body.number(card);
    body.number(static_cast<std::uint64_t>(time));
  }
}

bool parse_body(Reader& body, std::size_t cards, std::vector<CardState>& states, Reading& reading) {
  if (body.number() != cards) return false;
  states.resize(cards);
  if (!body.raw(states.data(), cards * sizeof(CardState))) return false;
  reading.merged = body.number() != 0;
  reading.single = static_cast<std::size_t>(body.number());
  if (reading.single >= reading.logs.size()) return false;
  for (Reading::Log& log : reading.logs) {
    std::uint64_t warnings = body.number();
    while (body.ok() && warnings-- > 0) log.line_warnings.push_back(body.text());
    log.disagreements.count = static_cast<long>(body.number());
    std::uint64_t first = body.number();
    if (first > Disagreements::kShown) return false;
    while (body.ok() && first-- > 0) {
      log.disagreements.first_lines.push_back(static_cast<long>(body.number()));
    }
  }
  std::uint64_t burials = body.number();
  while (body.ok() && burials-- > 0) {
    std::uint64_t card = body.number();
    std::vector<std::int32_t> days = days_of(body);
    if (card >= cards || days.empty()) return false;
    reading.burials[static_cast<std::uint32_t>(card)] = std::move(days);
  }
  std::uint64_t others = body.number();
  while (body.ok() && others-- > 0) {
    CardId card = body.number();
    long day = static_cast<long>(body.number());
    reading.others.set(card, {day, static_cast<long>(body.number())});
  }
  std::uint64_t recent = body.number();
  if (recent > (std::uint64_t{1} << 20)) return false;
  reading.recent.resize(static_cast<std::size_t>(recent));
  if (!body.raw(reading.recent.data(), recent * sizeof(Reading::Recent))) return false;
  for (const Reading::Recent& entry : reading.recent) {
    if (entry.card >= std::max<std::size_t>(cards, 1)) return false;
  }
  reading.recent_count = static_cast<std::size_t>(body.number());
  std::uint64_t ended = body.number();
  while (body.ok() && ended-- > 0) {
    long line = static_cast<long>(body.number());
    reading.ended_burials[line] = days_of(body);
  }
  std::uint64_t recomputed = body.number();
  while (body.ok() && recomputed-- > 0) reading.recomputed.push_back(body.number());
  std::uint64_t cancelled = body.number();
  while (body.ok() && cancelled-- > 0) {
    reading.cancelled_lines.push_back(static_cast<long>(body.number()));
  }
  std::uint64_t actions = body.number();
  while (body.ok() && actions-- > 0) {
    std::uint64_t card = body.number();
    if (card >= cards) return false;
    reading.latest_actions[static_cast<std::uint32_t>(card)] =
        static_cast<Milliseconds>(body.number());
  }
  return body.at_end();
}

// A log's part of the saved file: the bytes of whole lines the states are of, their digest, and
// their lines.
struct Covered {
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
  long lines = 0;
};

// The program and the logs as the saved file begins: what read_logs_beside looks at before the
// rest is read.
void add_head(Writer& file, const std::string& program, const std::vector<std::string>& paths,
              const std::vector<Covered>& covered) {
  file.raw(kMagic.data(), kMagic.size());
  file.text(program);
  file.number(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    file.text(paths[i]);
    file.number(covered[i].size);
    file.number(covered[i].digest);
    file.number(static_cast<std::uint64_t>(covered[i].lines));
  }
}

// The head when it is of this program and these paths: each log's part.
std::optional<std::vector<Covered>> parse_head(Reader& file, const std::string& program,
                                               const std::vector<std::string>& paths) {
  std::string magic(kMagic.size(), '\0');
  if (!file.raw(magic.data(), magic.size()) || magic != kMagic || file.text() != program ||
      file.number() != paths.size()) {
    return std::nullopt;
  }
  std::vector<Covered> covered(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (file.text() != paths[i]) return std::nullopt;
    covered[i].size = file.number();
    covered[i].digest = file.number();
    covered[i].lines = static_cast<long>(file.number());
  }
  if (!file.ok()) return std::nullopt;
  return covered;
}

// What the saved file holds.
struct Saved {
  std::size_t file_size = 0;
  std::vector<Covered> covered;
  std::vector<CardState> states;
  Reading reading;
};

// The saved states when the file is one this program wrote, whole, for this key and these logs'
// paths. The file is mapped, not copied: it is replaced by a rename, never changed in place.
std::optional<Saved> load(const std::string& path, const std::string& program,
                          const std::vector<std::string>& paths, const std::string& key,
                          std::size_t cards) {
  const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::refused);
  if (!opening.opened()) return std::nullopt;
  const int descriptor = opening.descriptor;
  const struct stat& status = opening.status;
  // Only a file of this user's: another could have placed one that passes every check.
  bool usable = status.st_uid == ::geteuid() &&
                static_cast<std::uint64_t>(status.st_size) >= kMagic.size() + 8 &&
                static_cast<std::uint64_t>(status.st_size) < kLargestFile;
  auto size = static_cast<std::size_t>(status.st_size);
  void* mapped = usable
                     ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0)
                     : MAP_FAILED;
  ::close(descriptor);
  if (mapped == MAP_FAILED) return std::nullopt;
  std::string_view bytes(static_cast<const char*>(mapped), size);
  std::optional<Saved> saved;
  // Layout: the head, the key, the body, the digest of all before it.
  std::string_view content = bytes.substr(0, bytes.size() - 8);
  ContentDigest digest;
  digest.add(content.data(), content.size());
  std::uint64_t stored;
  std::memcpy(&stored, bytes.data() + content.size(), 8);
  Reader reader(content);
  if (stored == digest.value()) {
    std::optional<std::vector<Covered>> covered = parse_head(reader, program, paths);
    if (covered && reader.text() == key && reader.ok()) {
      saved.emplace();
      saved->file_size = size;
      saved->covered = std::move(*covered);
      saved->reading.logs.resize(paths.size());
      for (std::size_t i = 0; i < paths.size(); ++i) {
        saved->reading.logs[i].covered = saved->covered[i].size;
        saved->reading.logs[i].lines = saved->covered[i].lines;
      }
      if (!parse_body(reader, cards, saved->states, saved->reading)) saved.reset();
    }
  }
  ::munmap(mapped, size);
  return saved;
}

// Written beside and renamed over the old file, so that a reader finds the old file or the new
// one whole; nothing is said when the state directory cannot keep it.
// Runs the work on a thread of its own that takes no signal: the program's waits are woken by the
// signals they are sent (no SA_RESTART), which a thread of this work would otherwise receive.
template <typename Work>
auto beside_the_signals(Work work) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);  // inherited by the new thread
  auto done = std::async(std::launch::async, std::move(work));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return done;
}

// The file's last bytes: the digest of all before it.
void seal(std::string& bytes) {
  ContentDigest digest;
  digest.add(bytes.data(), bytes.size());
  std::uint64_t value = digest.value();
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Written beside and renamed over the old file, so that a reader finds the old file or the new
// one whole; nothing is said when the state directory cannot keep it.
void save(const std::string& path, const std::string& bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::string beside = path + ".new-" + std::to_string(::getpid());
  // Made anew (a file left by a run that ended before its rename is removed first), so that no
  // file already there, nor one it links to, is written into.
  ::unlink(beside.c_str());
  int descriptor =
      ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t part = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) break;
    written += static_cast<std::size_t>(part);
  }
  bool whole = written == bytes.size();
  if (::close(descriptor) != 0) whole = false;
  if (!whole || ::rename(beside.c_str(), path.c_str()) != 0) ::unlink(beside.c_str());
}

// Memory for a log read whole, in huge pages where the system gives them: a log of tens of
// megabytes in pages of 4 KiB costs more in page faults than its reading.
class LogMemory {
 public:
  explicit LogMemory(std::size_t size) : size_(std::max<std::size_t>(size, 1)) {
    void* mapped =
        ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    ::madvise(mapped, size_, MADV_HUGEPAGE);
    data_ = static_cast<char*>(mapped);
  }
  ~LogMemory() { ::munmap(data_, size_); }
  LogMemory(const LogMemory&) = delete;
  LogMemory& operator=(const LogMemory&) = delete;
  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  char* data_;
};

// A log's bytes as the thread that reads them has them so far, for readers on other threads.
class ArrivingBytes {
 public:
  explicit ArrivingBytes(std::size_t size) : memory_(size), room_(size) {}
  char* free_space() { return memory_.data() + held_; }
  std::size_t room() const { return room_ - held_; }
  void add(std::size_t count) {
    held_ += count;
    publish(0);
  }
  void end() { publish(kEnded); }
  std::string_view arrived(std::size_t known) const {
    for (;;) {
      std::uint64_t state = state_.load(std::memory_order_acquire);
      std::size_t held = static_cast<std::size_t>(state & ~kEnded);
      if (held > known || (state & kEnded) != 0) return {memory_.data(), held};
      state_.wait(state, std::memory_order_acquire);
    }
  }

 private:
  static constexpr std::uint64_t kEnded = std::uint64_t{1} << 63;
  void publish(std::uint64_t ended) {
    state_.store(held_ | ended, std::memory_order_release);
    state_.notify_all();
  }
  LogMemory memory_;
  std::size_t room_;
  std::size_t held_ = 0;  // the reading thread's own
  std::atomic<std::uint64_t> state_{0};
};

// A log opened for its reading: a missing one, which does not exist, has no descriptor.
struct OpenLog {
  LogSnapshot snapshot;
  int descriptor = -1;
  std::uint64_t size = 0;
  std::shared_ptr<ArrivingBytes> bytes;  // from snapshot.start on
};

// Nothing when the log is not a regular file or cannot be opened. Its bytes are held from
// `held_from`, or whole when it is shorter.
std::optional<OpenLog> open_log(const std::string& path, std::uint64_t held_from, long start_line) {
  OpenLog log;
  log.snapshot.path = path;
  const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::followed);
  log.descriptor = opening.descriptor;
  const struct stat& status = opening.status;
  if (opening.opened()) {
    log.snapshot.exists = true;
    log.snapshot.device = static_cast<std::uint64_t>(status.st_dev);
    log.snapshot.inode = static_cast<std::uint64_t>(status.st_ino);
    log.size = static_cast<std::uint64_t>(status.st_size);
    log.snapshot.size_hint = log.size;
  } else if (opening.outcome != RegularFileOpening::Outcome::cannot_open ||
             opening.error != ENOENT) {
    return std::nullopt;
  }
  if (held_from <= log.size) {
    log.snapshot.start = held_from;
    log.snapshot.start_line = start_line;
  }
  try {
    log.bytes =
        std::make_shared<ArrivingBytes>(static_cast<std::size_t>(log.size - log.snapshot.start));
  } catch (const std::bad_alloc&) {
    if (log.descriptor >= 0) ::close(log.descriptor);
    return std::nullopt;
  }
  log.snapshot.arrived = [bytes = log.bytes](std::size_t known) { return bytes->arrived(known); };
  return log;
}

// A log's digest is made of the digests of its chunks of 4 MiB, so that the chunks before its held
// bytes can be digested on several threads at once: the digest of its first n bytes is the digest
// of the digests of the whole chunks before n, of the digest of the chunk's bytes up to n, and of
// n.
constexpr std::uint64_t kChunk = std::uint64_t{4} << 20;
constexpr std::size_t kBlock = 256 * 1024;  // stays in the cache between the copy and the digest

struct Chunk {
  ContentDigest digest;   // of the chunk's bytes read so far
  bool line_end = false;  // one among them: the last at `line_end_at`, the digest there
  std::uint64_t line_end_at = 0;
  ContentDigest at_line_end;

  // Adds the bytes at `offset` of the log, which follow those added before.
  void add(std::uint64_t offset, const char* bytes, std::size_t count) {
    if (const void* last = ::memrchr(bytes, '\n', count)) {
      std::size_t lines = static_cast<std::size_t>(static_cast<const char*>(last) - bytes) + 1;
      digest.add(bytes, lines);
      line_end = true;
      line_end_at = offset + lines;
      at_line_end = digest;
      digest.add(bytes + lines, count - lines);
    } else {
      digest.add(bytes, count);
    }
  }
};

// The digest of the first n bytes, given the chunk's digest up to n.
std::uint64_t digest_at(const std::vector<Chunk>& chunks, std::uint64_t n,
                        const ContentDigest& partial) {
  ContentDigest all;
  for (std::uint64_t i = 0; i < n / kChunk; ++i) all.add_number(chunks[i].digest.value());
  all.add_number(n % kChunk == 0 ? ContentDigest().value() : partial.value());
  all.add_number(n);
  return all.value();
}

// Reads `count` bytes at `offset` into `into`; false when they cannot all be read.
bool read_at(int descriptor, char* into, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    ssize_t got = ::pread(descriptor, into, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    count -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Digests the bytes of the logs before their held ones, a chunk at a time, on up to four threads
// (this one among them): each chunk of each log is one piece of work. False when a read fails or
// finds a log cut short.
bool digest_unheld(std::vector<OpenLog>& logs, std::vector<std::vector<Chunk>>& chunks) {
  struct Work {
    std::size_t log;
    std::uint64_t from, to;
  };
  std::vector<Work> work;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    std::uint64_t end = logs[i].snapshot.start;
    for (std::uint64_t from = 0; from < end; from += kChunk) {
      work.push_back({i, from, std::min(end, from + kChunk)});
    }
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto digest = [&] {
    std::vector<char> block(kBlock);
    for (std::size_t at = next++; at < work.size() && !failed; at = next++) {
      const Work& piece = work[at];
      Chunk& chunk = chunks[piece.log][piece.from / kChunk];
      for (std::uint64_t offset = piece.from; offset < piece.to; offset += kBlock) {
        auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, piece.to - offset));
        if (!read_at(logs[piece.log].descriptor, block.data(), count, offset)) {
          failed = true;
          break;
        }
        chunk.add(offset, block.data(), count);
      }
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t i = 1; i < std::min<std::size_t>(work.size(), 4); ++i) {
      helpers.emplace_back(digest);
    }
  } catch (const std::system_error&) {
    // Fewer threads: the work is the same.
  }
  digest();
  for (std::thread& helper : helpers) helper.join();
  return !failed;
}

// Reads the held bytes of the log, to the size it had when opened (less if it is cut short
// meanwhile), digesting them as they come after the chunks before them; false when a read fails.
bool read_held(OpenLog& log, std::vector<Chunk>& chunks, LogDigests& digests) {
  const std::uint64_t start = log.snapshot.start;
  digests.start_digest = digest_at(
      chunks, start, start % kChunk == 0 ? ContentDigest() : chunks[start / kChunk].digest);
  std::uint64_t read = start;
  bool whole = true;
  while (log.descriptor >= 0 && read < log.size) {
    // A block never runs past its chunk's end.
    std::uint64_t chunk_end = (read / kChunk + 1) * kChunk;
    auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>({kBlock, log.size - read, chunk_end - read}));
    char* into = log.bytes->free_space();
    ssize_t got = ::pread(log.descriptor, into, wanted, static_cast<off_t>(read));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) whole = false;
    if (got <= 0) break;
    auto count = static_cast<std::size_t>(got);
    chunks[read / kChunk].add(read, into, count);
    log.bytes->add(count);
    read += count;
  }
  digests.size = read;
  // The whole lines end at the last line end read.
  digests.whole_lines = 0;
  ContentDigest partial;
  for (std::size_t i = chunks.size(); i-- > 0;) {
    if (!chunks[i].line_end || chunks[i].line_end_at > read) continue;
    digests.whole_lines = chunks[i].line_end_at;
    partial = chunks[i].at_line_end;
    break;
  }
  digests.whole_lines_digest = digest_at(chunks, digests.whole_lines, partial);
  if (log.descriptor >= 0) ::close(log.descriptor);
  log.descriptor = -1;
  return whole;
}

// The program as its file is (a build or an installation writes a new file), and the size of a
// card's state: another build may compute the states otherwise. Empty when it cannot be told.
std::string program_key() {
  struct stat program {};
  if (::stat("/proc/self/exe", &program) != 0) return {};
  Writer key;
  key.number(static_cast<std::uint64_t>(program.st_dev));
  key.number(static_cast<std::uint64_t>(program.st_ino));
  key.number(static_cast<std::uint64_t>(program.st_size));
  key.number(static_cast<std::uint64_t>(program.st_mtim.tv_sec));
  key.number(static_cast<std::uint64_t>(program.st_mtim.tv_nsec));
  key.number(sizeof(CardState));
  key.number(sizeof(Reading::Recent));
  return std::move(key.bytes());
}

// The saved file's head, when it is of this program and these logs: where each log's saved part
// ends. Only its first bytes are read.
std::optional<std::vector<Covered>> saved_coverage(const std::string& cache_path,
                                                   const std::vector<std::string>& log_paths) {
  std::string program = program_key();
  if (program.empty()) return std::nullopt;
  const RegularFileOpening opening = open_if_regular(cache_path, FileUse::read, Links::refused);
  if (!opening.opened()) return std::nullopt;
  const int descriptor = opening.descriptor;
  std::size_t wanted = kMagic.size() + 8 + program.size() + 8;
  for (const std::string& path : log_paths) wanted += 8 + path.size() + 3 * 8;
  std::string head(wanted, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    ssize_t part = ::read(descriptor, head.data() + got, head.size() - got);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  ::close(descriptor);
  if (got < head.size()) return std::nullopt;
  Reader reader(head);
  return parse_head(reader, program, log_paths);
}

}  // namespace

std::string history_cache_path(const std::string& collection_directory,
                               const std::vector<std::string>& chosen_data_files) {
  std::error_code unresolved;
  std::filesystem::path absolute = std::filesystem::absolute(collection_directory, unresolved);
  ContentDigest name;
  name.add_text(absolute.lexically_normal().string());
  for (const std::string& file : chosen_data_files) name.add_text(file);
  return state_directory() + "/states-" + hex_digest(name.value());
}

LogsRead read_logs(const std::vector<std::string>& log_paths, std::vector<std::uint64_t> held_from,
                   std::vector<long> start_lines) {
  held_from.resize(log_paths.size(), 0);
  start_lines.resize(log_paths.size(), 0);
  std::promise<std::vector<LogSnapshot>> opened;
  LogsRead read;
  read.logs = opened.get_future();
  read.digests = beside_the_signals(
      [paths = log_paths, held_from = std::move(held_from), start_lines = std::move(start_lines),
       opened = std::move(opened)]() mutable -> std::optional<std::vector<LogDigests>> {
        std::vector<OpenLog> logs;
        for (std::size_t i = 0; i < paths.size(); ++i) {
          std::optional<OpenLog> log = open_log(paths[i], held_from[i], start_lines[i]);
          if (!log) break;
          logs.push_back(std::move(*log));
        }
        if (logs.size() < paths.size()) {
          for (OpenLog& log : logs) {
            if (log.descriptor >= 0) ::close(log.descriptor);
          }
          opened.set_value({});
          return std::nullopt;
        }
        std::vector<LogSnapshot> snapshots;
        for (const OpenLog& log : logs) snapshots.push_back(log.snapshot);
        opened.set_value(std::move(snapshots));
        std::vector<LogDigests> digests(logs.size());
        std::vector<std::vector<Chunk>> chunks;
        for (const OpenLog& log : logs) chunks.emplace_back(log.size / kChunk + 1);
        bool whole = digest_unheld(logs, chunks);
        for (std::size_t i = 0; i < logs.size(); ++i) {
          whole = whole && read_held(logs[i], chunks[i], digests[i]);
          if (logs[i].descriptor >= 0) ::close(logs[i].descriptor);
          logs[i].bytes->end();  // every reader ends, even after a failed read
        }
        if (!whole) return std::nullopt;
        return digests;
      });
  return read;
}

LogsRead read_logs_beside(const std::vector<std::string>& log_paths,
                          const std::string& cache_path) {
  std::optional<std::vector<Covered>> saved = saved_coverage(cache_path, log_paths);
  if (!saved) return read_logs(log_paths);
  std::vector<std::uint64_t> held_from;
  std::vector<long> start_lines;
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    struct stat status {};
    std::uint64_t size =
        ::stat(log_paths[i].c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    if (size < (*saved)[i].size) return read_logs(log_paths);  // cut short: read again whole
    held_from.push_back((*saved)[i].size);
    start_lines.push_back((*saved)[i].lines);
  }
  LogsRead read = read_logs(log_paths, std::move(held_from), std::move(start_lines));
  read.continues = true;
  return read;
}

std::string history_key(const Collection& collection, const Scheduler& scheduler,
                        const StudySettings& settings, std::size_t own) {
  Writer key;
  key.number(own);
  const FsrsParameters& parameters = scheduler.fsrs().parameters();
  key.number(parameters.w.size());
  for (double weight : parameters.w) add_double(key, weight);
  add_double(key, parameters.desired_retention);
  key.number(static_cast<std::uint64_t>(parameters.maximum_interval));
  key.number(scheduler.digest());
  add_steps(key, scheduler.settings().learning_steps);
  add_steps(key, scheduler.settings().relearning_steps);
  key.number(scheduler.settings().fuzz);
  key.number(static_cast<std::uint64_t>(scheduler.calendar().day_start_hour()));
  add_steps(key, settings.scheduler.learning_steps);
  add_steps(key, settings.scheduler.relearning_steps);
  key.number(settings.scheduler.fuzz);
  add_double(key, settings.retention);
  key.number(static_cast<std::uint64_t>(settings.maximum_interval));
  key.number(static_cast<std::uint64_t>(settings.leech_lapses));
  key.number(settings.leech_suspend);
  key.number(static_cast<std::uint64_t>(settings.new_cards));
  key.number(static_cast<std::uint64_t>(settings.day_start_hour));
  add_time_zone(key);
  add_cards(key, collection);
  return std::move(key.bytes());
}

namespace {

// The history as the saved reading gives it on `today`, the logs holding nothing more.
History saved_history(Saved& saved, const std::vector<LogSnapshot>& logs,
                      const std::vector<std::string>& paths, std::size_t own, long today) {
  History history;
  const Reading& reading = saved.reading;
  history.states = std::move(saved.states);
  bury_for_day(history.states, reading, today);
  history.other_cards_introduced_today = reading.others.introduced_on(today);
  history.cancelled_lines = reading.cancelled_lines;
  history.merged = reading.merged;
  if (!reading.merged) history.single_log = paths[reading.single];
  for (const Reading::Log& log : reading.logs) {
    if (reading.merged || &log == &reading.logs[reading.single]) {
      history.warnings.insert(history.warnings.end(), log.line_warnings.begin(),
                              log.line_warnings.end());
    }
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Disagreements& disagreements = reading.logs[i].disagreements;
    if ((reading.merged || i == reading.single) && disagreements.count > 0) {
      history.warnings.push_back(disagreements.warning(paths[i]));
    }
  }
  const LogSnapshot& log = logs[own];
  bool read = reading.merged || reading.single == own;
  history.log_extent = {log.exists,
                        log.device,
                        log.inode,
                        read ? saved.covered[own].size : 0,
                        read ? saved.covered[own].lines : 0,
                        false};
  return history;
}

}  // namespace

History read_history_cached(const Collection& collection, const CardIndex& index,
                            const Scheduler& scheduler, const StudySettings& settings,
                            const std::vector<std::string>& log_paths, std::size_t own, long today,
                            LogsRead logs_now, const std::string& cache_path,
                            std::future<void>* saving, StatesSource* source) {
  StatesSource ignored;
  if (!source) source = &ignored;
  *source = StatesSource::read;
  std::string program = program_key();
  if (!logs_now.digests.valid() || cache_path.empty() || program.empty()) {
    return read_history(collection, index, scheduler, log_paths, own, today);
  }
  std::vector<LogSnapshot> held = logs_now.logs.get();
  if (held.size() != log_paths.size()) {
    return read_history(collection, index, scheduler, log_paths, own, today);  // says why
  }
  std::string key = history_key(collection, scheduler, settings, own);
  std::optional<History> history;
  Reading reading;
  std::optional<std::vector<LogDigests>> digests;
  std::optional<std::vector<Covered>> saved_before;  // of a continued reading
  std::uint64_t saved_size = 0;
  bool held_whole =
      std::all_of(held.begin(), held.end(), [](const LogSnapshot& log) { return log.start == 0; });
  if (logs_now.continues) {
    digests = logs_now.digests.get();
    if (!digests) {
      // A read failed: the files are read, and say why.
      return read_history(collection, index, scheduler, log_paths, own, today);
    }
    std::optional<Saved> saved = load(cache_path, program, log_paths, key, collection.cards.size());
    bool begins_alike = saved.has_value();
    bool grown = false;
    for (std::size_t i = 0; begins_alike && i < held.size(); ++i) {
      const Covered& covered = saved->covered[i];
      begins_alike = held[i].start == covered.size && held[i].start_line == covered.lines &&
                     (*digests)[i].start_digest == covered.digest;
      grown = grown || (*digests)[i].size > covered.size;
    }
    if (begins_alike && !grown) {
      *source = StatesSource::saved;
      return saved_history(*saved, held, log_paths, own, today);
    }
    if (begins_alike) {
      saved_before = saved->covered;
      saved_size = saved->file_size;
      reading = std::move(saved->reading);
      history = continue_history(collection, index, scheduler, held, own, today,
                                 std::move(saved->states), reading);
    }
    if (history) *source = StatesSource::continued;
    if (!history) saved_before.reset();
    if (!history && !held_whole) {
      // The logs read again, held whole this time: the states of one reading's bytes.
      logs_now = read_logs(log_paths);
      held = logs_now.logs.get();
      digests.reset();
      if (held.size() != log_paths.size()) {
        return read_history(collection, index, scheduler, log_paths, own, today);
      }
    }
  }
  if (!history) {
    history = read_history(collection, index, scheduler, held, own, today, &reading);
  }
  if (!digests) digests = logs_now.digests.get();
  if (!digests) {
    // A read failed: the files are read, and say why.
    return read_history(collection, index, scheduler, log_paths, own, today);
  }
  std::vector<Covered> covered;
  std::uint64_t new_lines = 0;  // bytes of them since the saved file
  for (std::size_t i = 0; i < log_paths.size(); ++i) {
    if (saved_before) new_lines += reading.logs[i].covered - saved_before->at(i).size;
    // The reading's whole lines are the digested ones: the same bytes.
    if (reading.logs[i].covered != (*digests)[i].whole_lines) return std::move(*history);
    covered.push_back(
        {reading.logs[i].covered, (*digests)[i].whole_lines_digest, reading.logs[i].lines});
  }
  // A continued reading leaves the saved file as it is until the lines after it are as many bytes
  // as the file: applying them at each start costs no more than writing the file anew would (about
  // as much time a byte), and the file, which still begins each log, goes on being continued.
  if (saved_before && new_lines < saved_size) return std::move(*history);
  // The logs' memory, tens of megabytes, is given back on the thread that saves.
  auto write = [path = cache_path, program, paths = log_paths, covered = std::move(covered), key,
                states = history->states, reading = std::move(reading),
                logs = std::move(held)]() mutable {
    logs.clear();
    Writer file;
    add_head(file, program, paths, covered);
    file.text(key);
    add_body(file, states, reading);
    seal(file.bytes());
    save(path, file.bytes());
  };
  if (saving) {
    *saving = beside_the_signals(std::move(write));
  } else {
    write();
  }
  return std::move(*history);
}

}  // namespace memora::study
