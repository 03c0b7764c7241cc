#include "review/review_log.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "review/fsrs.hpp"
#include "textfile/failure.hpp"
#include "textfile/percent_escape.hpp"
#include "textfile/regular_file.hpp"

namespace memora::study {

namespace {

std::string system_reason() {
  return std::strerror(errno);
}

// The name field: %-escaped, so that no byte of it can end the field or the line, or mean
// anything to a shell or a program that splits at blanks, and cut (never inside a "%XX") so that
// the line stays shorter than kLongestLogLine.
std::string name_field(std::string_view name) {
  std::string field = percent_escaped(name, kLogNameEscapes);
  if (field.size() > kLongestLogName) {
    std::size_t end = kLongestLogName;
    if (field[end - 1] == '%') {
      end -= 1;
    } else if (field[end - 2] == '%') {
      end -= 2;
    }
    field.resize(end);
  }
  return field;
}

// The name as it was before it was escaped; a name written before names were escaped, which
// holds no "%", reads as it is.
void assign_name(std::string& name, const char* first, const char* last) {
  std::string_view field(first, static_cast<std::size_t>(last - first));
  if (field.find('%') == std::string_view::npos) {
    name.assign(field);
  } else {
    name = percent_decoded(field);
  }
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
    assign_name(entry.data_file_name, at_, static_cast<const char*>(tab));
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
                     name_field(entry.data_file_name) + '\t';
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

bool is_log_format_line(std::string_view line) {
  std::string_view prefix = kLogFormatLine.substr(0, kLogFormatLine.find_last_of(' ') + 1);
  if (line.substr(0, prefix.size()) != prefix || line.size() == prefix.size()) return false;
  for (char c : line.substr(prefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool parse_written_form(std::string_view line, LogEntry& entry) {
  return CommonLine(line).parse(entry);
}

bool parse_log_line(std::string_view line, LogEntry& entry) {
  return parse_written_form(line, entry) || parse_general_form(line, entry);
}

bool parse_general_form(std::string_view line, LogEntry& entry) {
  Fields fields = split_tabs(line);
  if (fields.size() < 4 || !parse_number(fields[0], entry.time)) return false;
  std::optional<CardId> card = parse_card_id(fields[1]);
  if (!card) return false;
  entry.card = *card;
  assign_name(entry.data_file_name, fields[2].data(), fields[2].data() + fields[2].size());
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

Failure not_a_regular_file(const std::string& path) {
  return Failure('F', "the review log " + path + " is not a regular file; it is left as it is");
}

// Reads the log by blocks and gives each whole line, without its line end, to `line`; returns
// what was read and the bytes of an unfinished last line (0 when the log ends with a line end).
// A line that goes on in the next block is moved to the front of the buffer and completed there,
// so no line is copied elsewhere; only a line longer than the buffer makes it grow.
template <typename Line>
std::pair<LogExtent, std::size_t> scan_lines(const std::string& path, Line&& line) {
  LogExtent extent;
  const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::followed);
  if (opening.outcome == RegularFileOpening::Outcome::cannot_open) {
    if (opening.error == ENOENT) return {extent, 0};
    throw Failure('F', "cannot open the review log " + path + ": " + std::strerror(opening.error));
  }
  if (!opening.opened()) throw not_a_regular_file(path);
  const int descriptor = opening.descriptor;
  const struct stat& status = opening.status;
  extent.exists = true;
  extent.device = status.st_dev;
  extent.inode = status.st_ino;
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

// The same over bytes held whole, as they arrive.
template <typename Line>
std::pair<LogExtent, std::size_t> scan_lines(const LogSnapshot& log, Line&& line) {
  LogExtent extent{log.exists, log.device, log.inode, 0};
  long line_number = 0;
  std::size_t start = 0;     // the next line's first byte
  std::size_t searched = 0;  // no line end between start and here
  std::string_view bytes = log.arrived(0);
  for (;;) {
    const char* data = bytes.data();
    while (const void* found = std::memchr(data + searched, '\n', bytes.size() - searched)) {
      auto line_end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      line(++line_number, bytes.substr(start, line_end - start));
      start = searched = line_end + 1;
    }
    searched = bytes.size();
    std::string_view more = log.arrived(bytes.size());
    if (more.size() == bytes.size()) break;
    bytes = more;
  }
  extent.whole_lines_size = start;
  return {extent, bytes.size() - start};
}

const std::string& log_name(const std::string& path) {
  return path;
}
const std::string& log_name(const LogSnapshot& log) {
  return log.path;
}

template <typename Log>
LogExtent read_log_of(const Log& log,
                      const std::function<void(long line_number, const LogEntry&)>& entry,
                      std::vector<std::string>& warnings) {
  const std::string& path = log_name(log);
  LogEntry parsed;  // reused, so that a line costs no allocation
  long lines = 0;
  auto [extent, unfinished] = scan_lines(log, [&](long line_number, std::string_view line) {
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

template <typename Log>
void for_each_line_of(const Log& log,
                      const std::function<void(long line_number, std::string_view line)>& line) {
  scan_lines(log, [&](long line_number, std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(line_number, text);
  });
}

}  // namespace

LogExtent read_log(const std::string& path,
                   const std::function<void(long line_number, const LogEntry&)>& entry,
                   std::vector<std::string>& warnings) {
  return read_log_of(path, entry, warnings);
}

LogExtent read_log(const LogSnapshot& log,
                   const std::function<void(long line_number, const LogEntry&)>& entry,
                   std::vector<std::string>& warnings) {
  return read_log_of(log, entry, warnings);
}

void for_each_log_line(const std::string& path,
                       const std::function<void(long line_number, std::string_view line)>& line) {
  for_each_line_of(path, line);
}

void for_each_log_line(const LogSnapshot& log,
                       const std::function<void(long line_number, std::string_view line)>& line) {
  for_each_line_of(log, line);
}

void check_log_kind(const std::string& path, LogLinks links) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return;  // a missing log is made; others fail later
  if (S_ISLNK(status.st_mode)) {
    if (links == LogLinks::refused) {
      throw Failure('F', "the review log " + path +
                             " is a symbolic link; memora-study neither reads nor writes "
                             "through it (--log FILE names a log of your choice)");
    }
    if (::stat(path.c_str(), &status) != 0) return;
  }
  if (!S_ISREG(status.st_mode)) throw not_a_regular_file(path);
}

LogWriter::LogWriter(const std::string& path, std::vector<std::string>& warnings, LogLinks links)
    : path_(path) {
  const RegularFileOpening opening = open_if_regular(
      path, FileUse::append, links == LogLinks::refused ? Links::refused : Links::followed);
  if (opening.outcome == RegularFileOpening::Outcome::cannot_open) {
    if (opening.error == ELOOP) check_log_kind(path, links);
    throw Failure('F', "cannot open the review log " + path + ": " + std::strerror(opening.error));
  }
  if (!opening.opened()) throw not_a_regular_file(path);
  descriptor_ = opening.descriptor;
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
  off_t size = status.st_size;
  off_t end = size;
  if (size > 0) {
    // A file that is not a review log is never written to: its first line must name the format
    // (of any version), or be the start of a header that a power cut broke off.
    std::string first(static_cast<std::size_t>(std::min<off_t>(size, kLongestLogLine)), '\0');
    ssize_t got = ::pread(descriptor_, first.data(), first.size(), 0);
    if (got < 0) throw Failure('F', "cannot read the review log " + path + ": " + system_reason());
    first.resize(static_cast<std::size_t>(got));
    std::size_t line_end = first.find('\n');
    bool torn_header = line_end == std::string::npos && first.size() == std::size_t(size) &&
                       log_header().compare(0, first.size(), first) == 0;
    if (torn_header) {
      end = 0;
    } else if (line_end == std::string::npos ||
               !is_log_format_line(std::string_view(first).substr(0, line_end))) {
      throw Failure('F', path + " does not begin with the review log's format line (\"" +
                             std::string(kLogFormatLine) +
                             "\"), so it is not written to; --log FILE names another log");
    }
  }
  // Cut off a last line that a power cut left unfinished, so that the next review starts a line.
  // Such a line is shorter than any the writer makes: a longer tail is no torn line, and is left.
  if (end > 0) end = unfinished_line_start(size);
  if (end < size) {
    if (::ftruncate(descriptor_, end) != 0) {
      throw Failure('F', "cannot repair the review log " + path + ": " + system_reason());
    }
    warnings.push_back(path + ": removed an unfinished last line of " + std::to_string(size - end) +
                       " bytes (a write cut short)");
  }
  if (end == 0) {
    append(log_header());
    began_log_ = true;
  }
}

off_t LogWriter::unfinished_line_start(off_t size) const {
  char block[4096];
  off_t end = size;
  while (end > 0 && size - end <= static_cast<off_t>(kLongestLogLine)) {
    off_t start = std::max<off_t>(end - static_cast<off_t>(sizeof block), 0);
    ssize_t got = ::pread(descriptor_, block, static_cast<std::size_t>(end - start), start);
    if (got != end - start) {
      throw Failure('F', "cannot read the review log " + path_ + ": " +
                             (got < 0 ? system_reason() : std::string("it changed")));
    }
    for (off_t at = end - start; at > 0; --at) {
      if (block[at - 1] == '\n') {
        off_t line_start = start + at;
        if (size - line_start < static_cast<off_t>(kLongestLogLine)) return line_start;
        break;
      }
    }
    end = start;
  }
  throw Failure('F', path_ + " ends in " + std::to_string(size - end) +
                         " or more bytes without a line end, more than any review line: no write "
                         "cut short, so the file is left as it is");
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
  // A log replaced (a sync tool's update, an editor's save) or removed since it was opened is no
  // longer the one its name gives: a line written to it would be lost with it.
  struct stat named {};
  if (::stat(path_.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    throw Failure('F', "the review log " + path_ +
                           " was replaced or removed during the session, so nothing more is "
                           "saved in it: quit, and start again to read the log it is now");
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
