#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "review/card_id.hpp"
#include "review/study_day.hpp"

namespace memora::study {

// The review log: one append-only UTF-8 file, the study program's only state. Lines beginning
// with "#" are comments, the first naming the format and its version. Every other line is one
// review, tab-separated:
//   time (UTC ms since 1970)  card id  DATA file name  grade 1-4  answer time (ms)
//   difficulty  stability (6 decimals)  due study day (YYYY-MM-DD)
//   due time (UTC ms)  digest of the FSRS weights the state was computed with (8 hex digits)
// (format 1 wrote the first eight fields alone; such lines are still read, as lines computed with
// the default weights), or an action on the card, with its name for the grade and nothing after:
//   time  card id  DATA file name  undo | suspend | bury | unsuspend
// "undo" cancels the card's latest review or action not cancelled yet. The stored difficulty and
// stability are there for people and other tools (the program computes every card's state from
// the grades and times); the due time is the one the review scheduled, so that a replay gives it
// back whatever the settings, the fuzz or the other cards' load.
inline constexpr std::string_view kLogFormatLine = "# memora-study review log, format 2";

struct LogEntry {
  enum class Kind { review, undo, suspend, bury, unsuspend };
  Kind kind = Kind::review;
  Milliseconds time = 0;
  CardId card = 0;
  std::string data_file_name;  // UTF-8
  int grade = 0;               // 1 to 4
  Milliseconds answer_time = 0;
  double difficulty = 0;
  double stability = 0;
  long due_day = 0;
  bool has_due_time = false;  // false for a format-1 line
  Milliseconds due_time = 0;
  std::uint32_t parameters_digest = 0;  // a format-1 line's is the default weights'
};

// The name field is %-escaped: every byte that is not printable ASCII, "%" and these are written
// "%XX", so that a name can neither break the line nor mean anything to a shell that is made to
// read the file. A reader decodes "%XX" in every line; a name of a line written before, which
// holds no "%", reads as it is.
inline constexpr std::string_view kLogNameEscapes = " ;$\"'`\\";
// The longest line the writer makes: its name field is cut (never inside a "%XX") to
// kLongestLogName bytes, the card id identifying the card. A line without its line end that is
// longer is no write cut short.
inline constexpr std::size_t kLongestLogName = 2048;
inline constexpr std::size_t kLongestLogLine = 4096;

// The name an action line has in the grade field ("undo", "suspend", ...), and back.
std::string_view action_name(LogEntry::Kind kind);

// The line, with its line end, and back. A review without a due time is written with format 1's
// 8 fields.
std::string log_line(const LogEntry& entry);
std::optional<LogEntry> parse_log_line(std::string_view line);

// Whether a line is the log's format line, of any version.
bool is_log_format_line(std::string_view line);

// The comment lines a new log begins with.
std::string log_header();

// The same into an entry that is reused from line to line, so that its name keeps its storage.
bool parse_log_line(std::string_view line, LogEntry& entry);

// The two readings parse_log_line tries in turn, each false for a line it does not take: a fast
// one of the exact form log_line writes, and the general one, which takes every form and gives the
// same entry for the lines the fast one takes.
bool parse_written_form(std::string_view line, LogEntry& entry);
bool parse_general_form(std::string_view line, LogEntry& entry);

// What a reading of the log saw: which file, and how many bytes of whole lines. The log only
// grows by whole lines, so a file that is still the same and as long holds nothing else.
struct LogExtent {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t whole_lines_size = 0;
  long lines = 0;                // whole lines, counted from the log's first
  bool unfinished_line = false;  // bytes after the last line end (the last warning says so)
};

// Reads the log at path, giving every well-formed entry with its line number. A malformed line is
// reported at its number and skipped; a last line without its line end (the write a power cut
// broke off) is ignored with a warning. A missing file is an empty log; one that cannot be read
// raises Failure.
LogExtent read_log(const std::string& path,
                   const std::function<void(long line_number, const LogEntry&)>& entry,
                   std::vector<std::string>& warnings);

// Every whole line of the log as it is, comments included, with its number and without its line
// end, for a reader that parses only the lines it wants. The unfinished last line is left out,
// silently. A missing file has no lines; one that cannot be read raises Failure.
void for_each_log_line(const std::string& path,
                       const std::function<void(long line_number, std::string_view line)>& line);

// A log's bytes as one reading of the file finds them, held whole so that they are read as the
// same bytes however often, and read while they arrive: a reading of it gives what the reading of
// the file would have.
struct LogSnapshot {
  std::string path;  // for the messages
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size_hint = 0;  // the file's size when it was opened
  // Where the bytes held begin: a line's start, after `start_line` whole lines (the part before,
  // read by an earlier reading, is not held). A reading gives the lines from there on, numbered
  // as in the whole log, and an extent of the whole log.
  std::uint64_t start = 0;
  long start_line = 0;
  // The held bytes, at the same place from call to call, once more than `known` are held or the
  // reading has ended (then all of them).
  std::function<std::string_view(std::size_t known)> arrived;
};

LogExtent read_log(const LogSnapshot& log,
                   const std::function<void(long line_number, const LogEntry&)>& entry,
                   std::vector<std::string>& warnings);
void for_each_log_line(const LogSnapshot& log,
                       const std::function<void(long line_number, std::string_view line)>& line);

// Whether the log's path may be a symbolic link: a log the user names may, one memora-study finds
// in a collection (which an archive or another user may have made) may not.
enum class LogLinks { followed, refused };

// Raises Failure when the log's path is a symbolic link that `links` refuses, or names anything
// but a regular file (a FIFO, a directory, a device): such a log is neither read nor written.
// A missing log passes.
void check_log_kind(const std::string& path, LogLinks links);

// The log opened for appending by one session at a time.
class LogWriter {
 public:
  // Creates the log when it is missing (with its header), takes the lock (Failure with
  // `locked()` when another session holds it) and cuts off an unfinished last line, which is
  // reported in warnings. A file that is not regular, or does not begin with the log's format
  // line, or ends in more bytes without a line end than any line the writer makes, raises
  // Failure and is left as it is.
  LogWriter(const std::string& path, std::vector<std::string>& warnings,
            LogLinks links = LogLinks::followed);
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // One write(2) of the whole line, then fdatasync. When either fails (a full disk, a file size
  // limit) the log is cut back to what it was and Failure says why: the review is not saved.
  // So it is when the path no longer names the file opened (replaced by rename, or removed).
  void append(std::string_view line);

  // Whether the log is still the file a reading saw, with nothing added since: then that reading
  // holds for this session.
  bool holds_only(const LogExtent& read) const;

  // Whether this writer began the log (it was missing or empty): then no other session has
  // written to it since it was read.
  bool began_log() const { return began_log_; }

 private:
  void repair_and_start(std::vector<std::string>& warnings);
  // Where the log's unfinished last line begins (size when there is none), searched back in
  // blocks; Failure when no line end lies within kLongestLogLine bytes of the end.
  off_t unfinished_line_start(off_t size) const;

  int descriptor_ = -1;
  std::string path_;
  bool began_log_ = false;
};

// What LogWriter raises when another session has the log.
class LogLocked : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace memora::study
