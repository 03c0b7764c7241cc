#include "review/review_log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "review/fsrs.hpp"
#include "textfile/failure.hpp"

namespace memora::study {

namespace {

std::string system_reason() {
  return std::strerror(errno);
}

std::string field_safe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return safe;
}

template <typename Number>
bool parse_number(std::string_view text, Number& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// A plain decimal as the log writes it ("2.306500") read without the general parser, which
// costs more than the rest of a line; any other form of number goes through from_chars.
bool parse_decimal(std::string_view text, double& value) {
  std::uint64_t whole = 0, fraction = 0, scale = 1;
  std::size_t i = 0;
  for (; i < text.size() && i < 12 && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  bool plain = i > 0;
  if (plain && i < text.size()) {
    plain = text[i++] == '.' && i < text.size() && text.size() - i <= 9;
    for (; plain && i < text.size(); ++i) {
      plain = text[i] >= '0' && text[i] <= '9';
      fraction = fraction * 10 + static_cast<std::uint64_t>(text[i] - '0');
      scale *= 10;
    }
  }
  if (plain) {
    value = double(whole) + double(fraction) / double(scale);
    return true;
  }
  return parse_number(text, value);
}

// "YYYY-MM-DD" as days from 1970-01-01.
bool parse_day(std::string_view text, long& day) {
  int year = 0;
  unsigned month = 0, date = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      !parse_number(text.substr(0, 4), year) || !parse_number(text.substr(5, 2), month) ||
      !parse_number(text.substr(8, 2), date) || month < 1 || month > 12 || date < 1 || date > 31) {
    return false;
  }
  day = days_from_civil(year, month, date);
  return true;
}

// The digest format-1 lines count as: they were computed with the default weights.
std::uint32_t default_digest() {
  static const std::uint32_t digest = parameters_digest(FsrsParameters{});
  return digest;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Exactly 8 lower-case hex digits.
bool parse_digest(std::string_view text, std::uint32_t& digest) {
  if (text.size() != 8) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = hex_value(c);
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  digest = value;
  return true;
}

void set_format_one(LogEntry& entry) {
  entry.has_due_time = false;
  entry.due_time = 0;
  entry.parameters_digest = default_digest();
}

// A line's tab-separated fields, up to one more than a review has (so that too many show).
struct Fields {
  static constexpr std::size_t kMost = 11;
  std::string_view field[kMost];
  std::size_t count = 0;
  std::size_t size() const { return count; }
  std::string_view operator[](std::size_t i) const { return field[i]; }
};

Fields split_tabs(std::string_view line) {
  Fields fields;
  std::size_t start = 0;
  while (fields.count < Fields::kMost) {
    std::size_t tab = line.find('\t', start);
    fields.field[fields.count++] =
        line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

// A review line in the form the log writes, read in one pass from field to field: the digits of a
// number end at its tab, and only the name is searched for its end. Anything else, and any line
// this does not take, goes through the general reading, whose results these are.
class CommonLine {
 public:
  explicit CommonLine(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

  bool parse(LogEntry& entry) {
    if (!whole_number(entry.time) || !card_id(entry.card)) return false;
    const void* tab = std::memchr(at_, '\t', static_cast<std::size_t>(end_ - at_));
    if (tab == nullptr) return false;
    entry.data_file_name.assign(at_, static_cast<const char*>(tab));
    at_ = static_cast<const char*>(tab) + 1;
    if (end_ - at_ < 2 || at_[0] < '1' || at_[0] > '4' || at_[1] != '\t') return false;
    entry.kind = LogEntry::Kind::review;
    entry.grade = at_[0] - '0';
    at_ += 2;
    if (!whole_number(entry.answer_time) || !decimal(entry.difficulty) ||
        !decimal(entry.stability) || end_ - at_ < 10 ||
        !parse_day(std::string_view(at_, 10), entry.due_day)) {
      return false;
    }
    at_ += 10;
    if (at_ == end_) {
      set_format_one(entry);
      return true;
    }
    if (*at_++ != '\t' || !whole_number(entry.due_time)) return false;
    entry.has_due_time = true;
    return parse_digest(std::string_view(at_, end_ - at_), entry.parameters_digest);
  }

 private:
  // Up to 18 digits and the tab after them.
  bool whole_number(std::int64_t& value) {
    const char* first = at_;
    std::int64_t number = 0;
    for (; at_ < end_ && at_ - first < 18 && *at_ >= '0' && *at_ <= '9'; ++at_) {
      number = number * 10 + (*at_ - '0');
    }
    if (at_ == first || at_ == end_ || *at_ != '\t') return false;
    ++at_;
    value = number;
    return true;
  }

  bool card_id(CardId& id) {
    if (end_ - at_ < 17 || at_[16] != '\t' || !parse_card_id(std::string_view(at_, 16), id)) {
      return false;
    }
    at_ += 17;
    return true;
  }

  // Up to 12 digits, perhaps a point and up to 9 digits, and the tab after them: the plain form
  // of parse_decimal, with its arithmetic.
  bool decimal(double& value) {
    std::uint64_t whole = 0, fraction = 0, scale = 1;
    const char* first = at_;
    for (; at_ < end_ && at_ - first < 12 && is_digit(*at_); ++at_) {
      whole = whole * 10 + static_cast<std::uint64_t>(*at_ - '0');
    }
    if (at_ == first) return false;
    if (at_ < end_ && *at_ == '.') {
      const char* point = ++at_;
      for (; at_ < end_ && at_ - point < 9 && is_digit(*at_); ++at_) {
        fraction = fraction * 10 + static_cast<std::uint64_t>(*at_ - '0');
        scale *= 10;
      }
      if (at_ == point) return false;
    }
    if (at_ == end_ || *at_ != '\t') return false;
    ++at_;
    value = double(whole) + double(fraction) / double(scale);
    return true;
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  const char* at_;
  const char* end_;
};

}  // namespace

std::string_view action_name(LogEntry::Kind kind) {
  switch (kind) {
    case LogEntry::Kind::undo:
      return "undo";
    case LogEntry::Kind::suspend:
      return "suspend";
    case LogEntry::Kind::bury:
      return "bury";
    case LogEntry::Kind::unsuspend:
      return "unsuspend";
    case LogEntry::Kind::review:
      break;
  }
  return {};
}

std::string log_header() {
  return std::string(kLogFormatLine) +
         "\n# time_ms\tcard_id\tdata_file\tgrade\tanswer_ms\tdifficulty\tstability\tdue_day"
         "\tdue_ms\tparameters"
         "\n# A line whose grade is \"suspend\", \"bury\" or \"unsuspend\" acts on the card; "
         "\"undo\" cancels the card's latest review or action not yet cancelled.\n";
}

std::string log_line(const LogEntry& entry) {
  std::string line = std::to_string(entry.time) + '\t' + card_id_text(entry.card) + '\t' +
                     field_safe(entry.data_file_name) + '\t';
  if (entry.kind != LogEntry::Kind::review) {
    return line + std::string(action_name(entry.kind)) + '\n';
  }
  char state[96];
  std::snprintf(state, sizeof state, "\t%.6f\t%.6f\t", entry.difficulty, entry.stability);
  line += std::to_string(entry.grade) + '\t' + std::to_string(entry.answer_time) + state +
          civil_date_text(entry.due_day);
  // A review with no schedule of its own (one another tool writes) keeps the 8 fields of format
  // 1, which a reader replays by the model alone.
  if (!entry.has_due_time) return line + '\n';
  char digest[16];
  std::snprintf(digest, sizeof digest, "%08x", static_cast<unsigned>(entry.parameters_digest));
  return line + '\t' + std::to_string(entry.due_time) + '\t' + digest + '\n';
}

bool parse_log_line(std::string_view line, LogEntry& entry) {
  if (CommonLine(line).parse(entry)) return true;
  Fields fields = split_tabs(line);
  if (fields.size() < 4 || !parse_number(fields[0], entry.time)) return false;
  std::optional<CardId> card = parse_card_id(fields[1]);
  if (!card) return false;
  entry.card = *card;
  entry.data_file_name.assign(fields[2]);
  if (fields.size() == 4) {
    for (auto kind : {LogEntry::Kind::undo, LogEntry::Kind::suspend, LogEntry::Kind::bury,
                      LogEntry::Kind::unsuspend}) {
      if (fields[3] != action_name(kind)) continue;
      entry.kind = kind;
      entry.grade = 0;
      entry.answer_time = 0;
      entry.difficulty = 0;
      entry.stability = 0;
      entry.due_day = 0;
      set_format_one(entry);
      return true;
    }
    return false;
  }
  entry.kind = LogEntry::Kind::review;
  if (fields.size() != 8 && fields.size() != 10) return false;
  if (!parse_number(fields[3], entry.grade) || entry.grade < 1 || entry.grade > 4 ||
      !parse_number(fields[4], entry.answer_time) || entry.answer_time < 0 ||
      !parse_decimal(fields[5], entry.difficulty) || !parse_decimal(fields[6], entry.stability) ||
      !parse_day(fields[7], entry.due_day)) {
    return false;
  }
  // The field count tells the formats apart: a format-1 log goes on with format-2 lines.
  if (fields.size() == 8) {
    set_format_one(entry);
    return true;
  }
  entry.has_due_time = true;
  return parse_number(fields[8], entry.due_time) &&
         parse_digest(fields[9], entry.parameters_digest);
}

std::optional<LogEntry> parse_log_line(std::string_view line) {
  LogEntry entry;
  if (!parse_log_line(line, entry)) return std::nullopt;
  return entry;
}

namespace {

// Reads the log by blocks and gives each whole line, without its line end, to `line`; returns
// what was read and the bytes of an unfinished last line (0 when the log ends with a line end).
// A line that goes on in the next block is moved to the front of the buffer and completed there,
// so no line is copied elsewhere; only a line longer than the buffer makes it grow.
template <typename Line>
std::pair<LogExtent, std::size_t> scan_lines(const std::string& path, Line&& line) {
  LogExtent extent;
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return {extent, 0};
    throw Failure('F', "cannot open the review log " + path + ": " + system_reason());
  }
  struct stat status {};
  if (::fstat(descriptor, &status) == 0) {
    extent.exists = true;
    extent.device = status.st_dev;
    extent.inode = status.st_ino;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t held = 0;  // the start of a line at the front of the buffer
  long line_number = 0;
  for (;;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);
    ssize_t got = ::read(descriptor, buffer.data() + held, buffer.size() - held);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::string reason = system_reason();
      ::close(descriptor);
      throw Failure('E', "cannot read the review log " + path + ": " + reason);
    }
    if (got == 0) break;
    const char* start = buffer.data();
    const char* end = buffer.data() + held + static_cast<std::size_t>(got);
    while (const void* found = std::memchr(start, '\n', static_cast<std::size_t>(end - start))) {
      const char* line_end = static_cast<const char*>(found);
      line(++line_number, std::string_view(start, static_cast<std::size_t>(line_end - start)));
      start = line_end + 1;
    }
    extent.whole_lines_size += static_cast<std::uint64_t>(start - buffer.data());
    held = static_cast<std::size_t>(end - start);
    std::memmove(buffer.data(), start, held);
  }
  ::close(descriptor);
  return {extent, held};
}

}  // namespace

LogExtent read_log(const std::string& path,
                   const std::function<void(long line_number, const LogEntry&)>& entry,
                   std::vector<std::string>& warnings) {
  LogEntry parsed;  // reused, so that a line costs no allocation
  long lines = 0;
  auto [extent, unfinished] = scan_lines(path, [&](long line_number, std::string_view line) {
    lines = line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return;
    if (!parse_log_line(line, parsed)) {
      warnings.push_back(path + ":" + std::to_string(line_number) + ": not a review line; skipped");
      return;
    }
    entry(line_number, parsed);
  });
  if (unfinished > 0) {
    warnings.push_back(path + ":" + std::to_string(lines + 1) +
                       ": an unfinished last line (a write cut short) is ignored");
  }
  return extent;
}

void for_each_log_line(const std::string& path,
                       const std::function<void(long line_number, std::string_view line)>& line) {
  scan_lines(path, [&](long line_number, std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(line_number, text);
  });
}

LogWriter::LogWriter(const std::string& path, std::vector<std::string>& warnings) : path_(path) {
  descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (descriptor_ < 0) {
    throw Failure('F', "cannot open the review log " + path + ": " + system_reason());
  }
  if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
    bool busy = errno == EWOULDBLOCK;
    std::string reason = system_reason();
    ::close(descriptor_);
    descriptor_ = -1;
    if (busy) throw LogLocked("the review log " + path + " is in use by another session");
    throw Failure('F', "cannot lock the review log " + path + ": " + reason);
  }
  try {
    repair_and_start(warnings);
  } catch (...) {
    ::close(descriptor_);
    throw;
  }
}

void LogWriter::repair_and_start(std::vector<std::string>& warnings) {
  const std::string& path = path_;
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) {
    throw Failure('F', "cannot read the review log " + path + ": " + system_reason());
  }
  // Cut off a last line that a power cut left unfinished, so that the next review starts a line.
  off_t size = status.st_size;
  off_t end = size;
  char byte = 0;
  while (end > 0 && ::pread(descriptor_, &byte, 1, end - 1) == 1 && byte != '\n') --end;
  if (end < size) {
    if (::ftruncate(descriptor_, end) != 0) {
      throw Failure('F', "cannot repair the review log " + path + ": " + system_reason());
    }
    warnings.push_back(path + ": removed an unfinished last line of " + std::to_string(size - end) +
                       " bytes (a write cut short)");
  }
  if (end == 0) append(log_header());
}

bool LogWriter::holds_only(const LogExtent& read) const {
  struct stat status {};
  return read.exists && ::fstat(descriptor_, &status) == 0 && status.st_dev == read.device &&
         status.st_ino == read.inode &&
         static_cast<std::uint64_t>(status.st_size) == read.whole_lines_size;
}

LogWriter::~LogWriter() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void LogWriter::append(std::string_view line) {
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) {
    throw Failure('F', "cannot write the review log " + path_ + ": " + system_reason());
  }
  ssize_t written;
  do {
    written = ::write(descriptor_, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  bool complete = written == static_cast<ssize_t>(line.size());
  if (!complete && written >= 0) errno = ENOSPC;
  if (complete && ::fdatasync(descriptor_) == 0) return;
  std::string reason = system_reason();
  // Nothing of a review that was not saved whole stays behind.
  if (::ftruncate(descriptor_, status.st_size) == 0) ::fdatasync(descriptor_);
  throw Failure('F', "cannot write the review log " + path_ + ": " + reason);
}

}  // namespace memora::study
