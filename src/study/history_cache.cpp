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
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <type_traits>

#include "review/log_location.hpp"
#include "study/content_digest.hpp"
#include "textfile/regular_file.hpp"

namespace memora::study {

namespace {

// The file's first bytes; a new layout of the file or of CardState gets a new one.
constexpr std::string_view kMagic = "memora-study states 1\n";

static_assert(std::is_trivially_copyable_v<CardState>);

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

std::string history_body(const History& history) {
  Writer body;
  body.number(history.states.size());
  body.raw(history.states.data(), history.states.size() * sizeof(CardState));
  body.number(history.cancelled_lines.size());
  for (long line : history.cancelled_lines) body.number(static_cast<std::uint64_t>(line));
  body.number(history.log_extent.exists);
  body.number(history.log_extent.device);
  body.number(history.log_extent.inode);
  body.number(history.log_extent.whole_lines_size);
  body.number(history.warnings.size());
  for (const std::string& warning : history.warnings) body.text(warning);
  body.number(static_cast<std::uint64_t>(history.other_cards_introduced_today));
  body.number(history.merged);
  body.text(history.single_log);
  return std::move(body.bytes());
}

std::optional<History> parse_body(Reader& body, std::size_t cards) {
  History history;
  if (body.number() != cards) return std::nullopt;
  history.states.resize(cards);
  if (!body.raw(history.states.data(), cards * sizeof(CardState))) return std::nullopt;
  std::uint64_t cancelled = body.number();
  while (body.ok() && cancelled-- > 0) {
    history.cancelled_lines.push_back(static_cast<long>(body.number()));
  }
  history.log_extent.exists = body.number() != 0;
  history.log_extent.device = body.number();
  history.log_extent.inode = body.number();
  history.log_extent.whole_lines_size = body.number();
  std::uint64_t warnings = body.number();
  while (body.ok() && warnings-- > 0) history.warnings.push_back(body.text());
  history.other_cards_introduced_today = static_cast<long>(body.number());
  history.merged = body.number() != 0;
  history.single_log = body.text();
  if (!body.at_end()) return std::nullopt;
  return history;
}

// The saved history when the file is one this program wrote, whole, for this key. The file is
// mapped, not copied: it is replaced by a rename, never changed in place.
std::optional<History> load(const std::string& path, const std::string& key, std::size_t cards) {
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
  std::optional<History> history;
  // Layout: the magic, the key, the body, the digest of all before it.
  std::string_view content = bytes.substr(0, bytes.size() - 8);
  if (content.substr(0, kMagic.size()) == kMagic) {
    ContentDigest digest;
    digest.add(content.data(), content.size());
    std::uint64_t stored;
    std::memcpy(&stored, bytes.data() + content.size(), 8);
    Reader reader(content.substr(kMagic.size()));
    if (stored == digest.value() && reader.text() == key && reader.ok()) {
      history = parse_body(reader, cards);
    }
  }
  ::munmap(mapped, size);
  return history;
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

// The file's bytes but its last: the magic, the key, the body.
std::string unsealed_file(const std::string& key, const History& history) {
  Writer file;
  file.raw(kMagic.data(), kMagic.size());
  file.text(key);
  file.bytes() += history_body(history);
  return std::move(file.bytes());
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
// The file is renamed into place only when `still_true` says, once it is written, that the
// states are the logs'.
void save(const std::string& path, const std::string& bytes,
          const std::function<bool()>& still_true) {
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
  if (!whole || !still_true() || ::rename(beside.c_str(), path.c_str()) != 0) {
    ::unlink(beside.c_str());
  }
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
  std::shared_ptr<ArrivingBytes> bytes;  // when held
};

// Nothing when the log is not a regular file or cannot be opened.
std::optional<OpenLog> open_log(const std::string& path, bool held) {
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
  if (held) {
    try {
      log.bytes = std::make_shared<ArrivingBytes>(static_cast<std::size_t>(log.size));
    } catch (const std::bad_alloc&) {
      if (log.descriptor >= 0) ::close(log.descriptor);
      return std::nullopt;
    }
    log.snapshot.arrived = [bytes = log.bytes](std::size_t known) { return bytes->arrived(known); };
  }
  return log;
}

// Reads the log to the size it had when opened (less if it is cut short meanwhile), into its
// bytes when held, adding each block to the digest as it comes; false when a read fails.
bool read_open_log(OpenLog& log, ContentDigest& digest, std::uint64_t& read) {
  constexpr std::size_t kBlock = 256 * 1024;  // stays in the cache between the copy and the digest
  std::vector<char> block(log.bytes ? 0 : kBlock);
  bool whole = true;
  while (log.descriptor >= 0 && read < log.size) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, log.size - read));
    char* into = log.bytes ? log.bytes->free_space() : block.data();
    ssize_t got = ::read(log.descriptor, into, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) whole = false;
    if (got <= 0) break;
    digest.add(into, static_cast<std::size_t>(got));
    read += static_cast<std::uint64_t>(got);
    if (log.bytes) log.bytes->add(static_cast<std::size_t>(got));
  }
  if (log.descriptor >= 0) ::close(log.descriptor);
  log.descriptor = -1;
  return whole;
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

namespace {

// The logs' key without the digests: the program's file and the logs' files as they stand.
constexpr int kProgramFields = 6;  // device, inode, size, time of change (2), sizeof(CardState)

// The program as its file is (a build or an installation writes a new file): another build may
// compute the states otherwise.
bool add_program(Writer& key) {
  struct stat program {};
  if (::stat("/proc/self/exe", &program) != 0) return false;
  key.number(static_cast<std::uint64_t>(program.st_dev));
  key.number(static_cast<std::uint64_t>(program.st_ino));
  key.number(static_cast<std::uint64_t>(program.st_size));
  key.number(static_cast<std::uint64_t>(program.st_mtim.tv_sec));
  key.number(static_cast<std::uint64_t>(program.st_mtim.tv_nsec));
  key.number(sizeof(CardState));
  return true;
}

// The files' key of the logs now, by their status.
std::optional<std::string> files_now(const std::vector<std::string>& log_paths) {
  Writer key;
  if (!add_program(key)) return std::nullopt;
  key.number(log_paths.size());
  for (const std::string& path : log_paths) {
    struct stat status {};
    bool exists = ::stat(path.c_str(), &status) == 0;
    key.text(path);
    key.number(exists);
    key.number(exists ? static_cast<std::uint64_t>(status.st_dev) : 0);
    key.number(exists ? static_cast<std::uint64_t>(status.st_ino) : 0);
    key.number(exists ? static_cast<std::uint64_t>(status.st_size) : 0);
  }
  return std::move(key.bytes());
}

// Whether the states saved at `cache_path` were keyed on the logs' files as they stand, `own` and
// `today`: then the start will most likely take them from there, and the logs need only be
// digested, not held. A guess for speed alone: the whole key is compared before they are used.
bool saved_for_these_files(const std::string& cache_path, const std::vector<std::string>& log_paths,
                           std::size_t own, long today) {
  std::optional<std::string> files = files_now(log_paths);
  if (!files) return false;
  int descriptor = ::open(cache_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) return false;
  std::string head(kMagic.size() + 2 * 8 + files->size() + log_paths.size() * 8 + 2 * 8, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    ssize_t part = ::read(descriptor, head.data() + got, head.size() - got);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  ::close(descriptor);
  if (got < head.size() || std::string_view(head).substr(0, kMagic.size()) != kMagic) return false;
  Reader saved(std::string_view(head).substr(kMagic.size()));
  saved.number();  // the whole key's length
  saved.number();  // the logs' key's length
  Writer files_saved;
  for (int i = 0; i < kProgramFields; ++i) files_saved.number(saved.number());
  std::uint64_t logs = saved.number();
  if (logs != log_paths.size()) return false;
  files_saved.number(logs);
  for (std::uint64_t i = 0; i < logs && saved.ok(); ++i) {
    files_saved.text(saved.text());
    for (int field = 0; field < 4; ++field) files_saved.number(saved.number());
    saved.number();  // the digest
  }
  return saved.number() == own && saved.number() == static_cast<std::uint64_t>(today) &&
         saved.ok() && files_saved.bytes() == *files;
}

}  // namespace

LogsRead read_logs(const std::vector<std::string>& log_paths, bool held) {
  std::promise<std::vector<LogSnapshot>> opened;
  LogsRead read;
  read.held = held;
  read.logs = opened.get_future();
  read.key =
      beside_the_signals([paths = log_paths, held,
                          opened = std::move(opened)]() mutable -> std::optional<std::string> {
        std::vector<OpenLog> logs;
        for (const std::string& path : paths) {
          std::optional<OpenLog> log = open_log(path, held);
          if (!log) break;
          logs.push_back(std::move(*log));
        }
        Writer key;
        if (logs.size() < paths.size() || !add_program(key)) {
          for (OpenLog& log : logs) {
            if (log.descriptor >= 0) ::close(log.descriptor);
          }
          opened.set_value({});
          return std::nullopt;
        }
        std::vector<LogSnapshot> snapshots;
        if (held) {
          for (const OpenLog& log : logs) snapshots.push_back(log.snapshot);
        }
        opened.set_value(std::move(snapshots));
        key.number(paths.size());
        bool whole = true;
        for (OpenLog& log : logs) {
          ContentDigest digest;
          std::uint64_t size = 0;
          whole = whole && read_open_log(log, digest, size);
          if (log.descriptor >= 0) ::close(log.descriptor);
          if (log.bytes) log.bytes->end();  // every reader ends, even after a failed read
          key.text(log.snapshot.path);
          key.number(log.snapshot.exists);
          key.number(log.snapshot.device);
          key.number(log.snapshot.inode);
          key.number(size);
          key.number(digest.value());
        }
        if (!whole) return std::nullopt;
        return std::move(key.bytes());
      });
  return read;
}

LogsRead read_logs_beside(const std::vector<std::string>& log_paths, const std::string& cache_path,
                          std::size_t own, long today) {
  return read_logs(log_paths, !saved_for_these_files(cache_path, log_paths, own, today));
}

std::string history_key(const std::string& logs_key, const Collection& collection,
                        const Scheduler& scheduler, const StudySettings& settings, std::size_t own,
                        long today) {
  Writer key;
  key.text(logs_key);
  key.number(own);
  key.number(static_cast<std::uint64_t>(today));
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

History read_history_cached(const Collection& collection, const CardIndex& index,
                            const Scheduler& scheduler, const StudySettings& settings,
                            const std::vector<std::string>& log_paths, std::size_t own, long today,
                            LogsRead logs_now, const std::string& cache_path,
                            std::future<void>* saving) {
  if (!logs_now.key.valid() || cache_path.empty()) {
    return read_history(collection, index, scheduler, log_paths, own, today);
  }
  std::vector<LogSnapshot> held = logs_now.logs.get();
  std::optional<History> history;
  std::optional<std::string> logs_key;
  bool from_files = false;
  if (logs_now.held && held.size() == log_paths.size()) {
    // The states of the very bytes the key's digests are of, however the files change meanwhile.
    history = read_history(collection, index, scheduler, held, own, today);
    logs_key = logs_now.key.get();
    if (!logs_key) history.reset();  // a read failed: the files are read, and say why
  } else {
    logs_key = logs_now.key.get();
  }
  std::optional<std::string> key;
  if (logs_key) key = history_key(*logs_key, collection, scheduler, settings, own, today);
  if (!history && key && !logs_now.held) {
    if (std::optional<History> saved = load(cache_path, *key, collection.cards.size())) {
      return std::move(*saved);
    }
  }
  if (!history) {
    history = read_history(collection, index, scheduler, log_paths, own, today);
    from_files = true;
  }
  if (!key) return std::move(*history);
  // The logs' memory, tens of megabytes, is given back on the thread that saves. States read
  // from the files are saved only when no log changed while it was read, which reads the logs
  // again: else they are of neither version.
  auto write = [path = cache_path, bytes = unsealed_file(*key, *history), logs = std::move(held),
                from_files, paths = log_paths, before = *logs_key]() mutable {
    logs.clear();
    seal(bytes);
    save(path, bytes, [&] {
      if (!from_files) return true;
      LogsRead after = read_logs(paths, false);
      after.logs.get();
      return after.key.get() == before;
    });
  };
  if (saving) {
    *saving = beside_the_signals(std::move(write));
  } else {
    write();
  }
  return std::move(*history);
}

}  // namespace memora::study
