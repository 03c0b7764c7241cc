#include "import/collection/collection_import.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>

#include "cards/source_record.hpp"
#include "data/catalogue.hpp"
#include "data/chosen_data_file.hpp"
#include "data/line_widths.hpp"
#include "data/work_file_limits.hpp"
#include "import/collection/data_file_names.hpp"
#include "import/collection/index_file.hpp"
#include "import/collection/reversed_deck.hpp"
#include "import/collection/review_history.hpp"
#include "import/datafile/cp932_text.hpp"
#include "import/datafile/data_file_text.hpp"
#include "import/files/directory_entries.hpp"
#include "import/markup/card_markup.hpp"
#include "import/package/package_reader.hpp"
#include "import/readers/markdown_reader.hpp"
#include "import/readers/marker_reader.hpp"
#include "textfile/file_name.hpp"
#include "textfile/percent_escape.hpp"

namespace memora::import {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSourceAdvice =
    "Edit that file and import it again: changes made here are lost at the next one.";

// A text on one line: its lines joined with blanks.
SourceText one_line(const SourceText& text) {
  SourceText result;
  for (const SourceChar& c : trimmed(text)) {
    result.push_back(c.code == U'\n' ? SourceChar{U' ', c.at} : c);
  }
  return result;
}

// A file name in CP932, approximated: it is no text the author typed for MEMORA.
std::string name_in_cp932(const std::string& name) {
  try {
    TextEncoder approximating(true);
    return cp932_bytes(approximating.encode(one_line(unpositioned(name))));
  } catch (const FileRefused&) {
    return safe_stem(name);  // a name that is not UTF-8
  }
}

// Where a source lies, in full and in ASCII whatever its name: its absolute path (links
// resolved), every byte that is not a printable ASCII character, and "%" and "#", as "%" and two
// hex digits. Without "#" no piece of it can read as a marker line.
std::string source_path_text(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) absolute = fs::absolute(path, error).lexically_normal();
  return percent_escaped(absolute.string(), "#");
}

// The continuation lines of a source record begin with this; a path piece follows.
constexpr std::string_view kPieceIndent = "  ";
// Path bytes on one line: with the indent, well within the viewer's 80 bytes.
constexpr std::size_t kPieceBytes = 76;

// The first lines of every DATA file the import writes, joined with CR LF: "Imported by
// memora-import from:" (", reversed" for the cards asked the other way, ", part N" after the first
// part, before " from:") and the source's path in pieces on the lines after it. They tell MEMORA's
// users where the questions came from, and the next import of that source finds its DATA files
// by them, each direction its own. No line reaches the 120 bytes at which a work file would
// break it, whatever the path's length.
std::string source_record(const std::string& path_text, int part, bool reversed) {
  std::string record = cards::kImportedBy;
  if (reversed) record += ", reversed";
  if (part > 1) record += ", part " + std::to_string(part);
  record += part == 1 && !reversed ? " from:" : ", from:";
  std::size_t i = 0;
  while (i < path_text.size()) {
    std::size_t end = std::min(path_text.size(), i + kPieceBytes);
    if (end < path_text.size()) {  // never inside a "%XX": hex digits are no "%"
      if (path_text[end - 1] == '%') {
        end -= 1;
      } else if (path_text[end - 2] == '%') {
        end -= 2;
      }
    }
    record += "\r\n";
    record += kPieceIndent;
    record.append(path_text, i, end - i);
    i = end;
  }
  return record;
}

std::size_t line_count(const std::string& record) {
  return static_cast<std::size_t>(std::count(record.begin(), record.end(), '\n')) + 1;
}

// The source record a DATA file begins with: its first line and the indented lines after it,
// joined with CR LF; the first line alone for a file that memora-import did not write (or wrote
// in its older form, the source's bare name on the first line). Empty for a file that cannot be
// read, also one that is not a regular file, which is never waited for.
std::string source_record_of(const fs::path& file) {
  // No line of a record is longer: a longer first line is cut there, and is no record.
  constexpr std::size_t kLongestRecordLine = 1024;
  int descriptor;
  try {
    descriptor = open_regular_file(file);
  } catch (const std::runtime_error&) {
    return {};
  }
  // The record's 1000 lines at most, read in blocks up to the first line that is not its own.
  std::string head;
  std::string record;
  std::size_t line_start = 0;
  char block[4096];
  for (int n = 0; n < 1000; ++n) {
    std::size_t end = head.find('\n', line_start);
    while (end == std::string::npos && head.size() - line_start <= kLongestRecordLine) {
      ssize_t got = ::read(descriptor, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      head.append(block, static_cast<std::size_t>(got));
      end = head.find('\n', line_start);
    }
    if (end == std::string::npos && line_start == head.size()) break;
    bool cut = end == std::string::npos || end - line_start > kLongestRecordLine;
    if (cut) end = std::min(head.size(), line_start + kLongestRecordLine);
    std::string line = head.substr(line_start, end - line_start);
    line_start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (n > 0 && (line.rfind(kPieceIndent, 0) != 0 || record.rfind(cards::kImportedBy, 0) != 0))
      break;
    if (n > 0) record += "\r\n";
    record += line;
    if (cut) break;
  }
  ::close(descriptor);
  return record;
}

// The source a record names, when memora-import wrote the file.
std::optional<std::string> source_named(const std::string& record) {
  if (record.rfind(cards::kImportedBy, 0) != 0) return std::nullopt;
  std::size_t from = record.find("from:");
  if (from == std::string::npos) return std::nullopt;
  std::string path;
  std::size_t i = from + 5;
  while (i < record.size()) {
    std::size_t end = record.find("\r\n", i);
    std::string piece = record.substr(i, end == std::string::npos ? end : end - i);
    if (piece.rfind(kPieceIndent, 0) == 0) piece.erase(0, kPieceIndent.size());
    while (!piece.empty() && piece.front() == ' ') piece.erase(0, 1);
    path += piece;
    if (end == std::string::npos) break;
    i = end + 2;
  }
  if (path.empty()) return std::nullopt;
  return path;
}

// The bytes of a regular file, read whole into a string of its size; throws std::runtime_error
// with the reason (a directory, not a regular file, the system's error) when it cannot be read.
std::string read_whole(const fs::path& path) {
  int descriptor = open_regular_file(path);
  std::string bytes;
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && status.st_size > 0) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
  }
  // Read until the end, which for a file that grew meanwhile lies beyond the size it had: the
  // string grows only then, so that a file's bytes take its size once.
  std::size_t filled = 0;
  char spare[4096];
  for (;;) {
    bool full = filled == bytes.size();
    ssize_t got = full ? ::read(descriptor, spare, sizeof spare)
                       : ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int reason = errno;
      ::close(descriptor);
      throw std::runtime_error(std::strerror(reason));
    }
    if (got == 0) break;
    if (full) bytes.append(spare, static_cast<std::size_t>(got));
    filled += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  bytes.resize(filled);
  return bytes;
}

// The bytes of an input file; one that cannot be read is refused.
std::string read_source(const std::string& path) {
  try {
    return read_whole(path);
  } catch (const std::runtime_error& error) {
    throw FileRefused({0, 0}, std::string("cannot be read: ") + error.what());
  }
}

// Refuses a source that is no regular file before anything reads it: a FIFO is never waited for.
void refuse_unless_regular(const std::string& path) {
  try {
    ::close(open_regular_file(path));
  } catch (const std::runtime_error& error) {
    throw FileRefused({0, 0}, std::string("cannot be read: ") + error.what());
  }
}

// The bytes of a file of the collection; one that cannot be read ends the import.
std::string read_collection_file(const fs::path& path) {
  try {
    return read_whole(path);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot read " + path.string() + ": " + error.what());
  }
}

// The kind of a source: as the options say, else as the file tells.
FileKind kind_of(const SourceFile& source, std::string_view utf8, const ImportOptions& options) {
  // A separator given on the command line makes a file of rows of whatever name.
  return options.kind                  ? *options.kind
         : options.delimited.separator ? FileKind::csv
                                       : detect_file_kind(source.path, utf8);
}

// The cards of a source as its reader gives them, before their markup is applied.
Deck read_deck(FileKind kind, std::string_view utf8, const ImportOptions& options) {
  switch (kind) {
    case FileKind::marker:
      return read_marker_file(decode_utf8(utf8));
    case FileKind::markdown:
      return read_markdown(decode_utf8(utf8), options.delimited, options.furigana);
    case FileKind::term_list:
      return read_term_list(decode_utf8(utf8), options.delimited, options.furigana);
    case FileKind::tsv:
    case FileKind::csv:
      // Rows, most imports, are read from the bytes: the file is never held as characters.
      return read_delimited_deck(utf8, preferred_separators(kind), options.delimited,
                                 options.furigana);
  }
  return {};
}

// The title of the entry, in CP932: the one given, else the file's own, else the file's name.
std::string entry_title(const SourceFile& source, const Deck& deck, bool strict) {
  TextEncoder encoder(!strict);
  if (source.title) {
    std::string title = cp932_bytes(encoder.encode(one_line(unpositioned(*source.title))));
    try {
      encoder.throw_if_refused();
    } catch (const FileRefused& refused) {
      std::vector<Finding> findings = refused.findings();
      for (Finding& finding : findings) finding.message = "--title: " + finding.message;
      throw FileRefused(std::move(findings));
    }
    return title;
  }
  if (deck.title) {
    std::string title = cp932_bytes(encoder.encode(one_line(*deck.title)));
    encoder.throw_if_refused();
    if (!title.empty()) return title;
  }
  return name_in_cp932(fs::path(source.path).stem().string());
}

// Everything an input file gives in one direction, made before anything is written.
struct PreparedFile {
  bool reversed = false;
  std::string path_text;  // source_path_text, and for a package's deck "::" and its name
  std::string stem;       // of the DATA files' names, when not the source's
  std::string shown_as;   // in the summary, when not the source's name
  std::vector<DataFilePart> parts;
  std::string title;
  int approximated = 0;
  int replaced = 0;
  std::vector<Finding> warnings;
  std::vector<std::string> notes;
};

// Refuses, before the file is decoded and its lines made, a line of more characters than one
// question can show: every character takes at least one byte of a viewer line, and a question
// holds at most kMostWorkFileLines lines of kViewerLineBytes. Such a line would only be
// expanded into memory many times its size to be refused at the end.
void refuse_overlong_lines(std::string_view bytes) {
  constexpr std::size_t kMostCharacters =
      static_cast<std::size_t>(kMostWorkFileLines) * kViewerLineBytes;
  // A character takes at least a byte: a smaller file, every file but the largest, holds no such
  // line.
  if (bytes.size() <= kMostCharacters) return;
  std::size_t characters = 0;
  int line = 1;
  char before = 0;
  for (char c : bytes) {
    bool line_end = c == '\r' || c == '\n';
    if (line_end && !(c == '\n' && before == '\r')) ++line;
    before = c;
    if (line_end) {
      characters = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > kMostCharacters) {
      throw FileRefused({line, 0}, "this line holds more than " + std::to_string(kMostCharacters) +
                                       " characters, more than one question can show (" +
                                       std::to_string(kMostWorkFileLines) + " lines of " +
                                       std::to_string(kViewerLineBytes) + " bytes); split it");
    }
  }
}

// Where the questions of an earlier import of a source (given by its path text and direction)
// stand, for a deck of so many questions; nothing when there is no earlier import to keep apart.
using EarlierPartsOf = std::function<std::optional<EarlierParts>(const std::string& path_text,
                                                                 bool reversed, std::size_t)>;

// The DATA file parts of a deck read from source, its markup applied unless it is MEMORA's own
// format, which is written for MEMORA already.
PreparedFile prepared_deck(const SourceFile& source, Deck deck, FileKind kind, bool reversed,
                           const ImportOptions& options, const EarlierPartsOf& earlier_parts_of) {
  if (kind != FileKind::marker) apply_card_markup(deck, options.furigana);
  TextEncoder encoder(!options.strict);
  PreparedFile prepared;
  prepared.reversed = reversed;
  prepared.path_text = source_path_text(source.path);
  // The lines before the questions: the source record and the advice.
  std::size_t header_lines = line_count(source_record(prepared.path_text, 2, reversed)) + 1;
  std::size_t questions = deck.plain_cards.size();
  for (const Card& card : deck.cards) {
    questions += std::max<std::size_t>(1, card.cloze_numbers.size());
  }
  std::optional<EarlierParts> earlier = earlier_parts_of(prepared.path_text, reversed, questions);
  prepared.parts = data_file_parts(deck, encoder, header_lines, earlier ? &*earlier : nullptr);
  prepared.title = entry_title(source, deck, options.strict);
  prepared.approximated = encoder.approximated();
  prepared.replaced = encoder.replaced();
  prepared.warnings = deck.warnings;
  prepared.notes = deck.notes;
  std::vector<Finding> replaced = replacement_warnings(encoder);
  prepared.warnings.insert(prepared.warnings.end(), replaced.begin(), replaced.end());
  return prepared;
}

// What a source gives in each direction the options ask for: the cards as it asks them, then
// the cards asked the other way.
std::vector<PreparedFile> prepare(const SourceFile& source, const ImportOptions& options,
                                  const EarlierPartsOf& earlier_parts_of) {
  std::string bytes = read_source(source.path);
  refuse_overlong_lines(bytes);
  FileKind kind = kind_of(source, bytes, options);
  Deck deck = read_deck(kind, bytes, options);
  // A deck of characters holds what it needs of the bytes: their memory goes back. Plain cards
  // are views of them.
  if (deck.plain_cards.empty()) std::string().swap(bytes);
  std::vector<PreparedFile> prepared;
  if (options.reverse) {
    Deck turned = reversed(deck);
    if (!turned.cards.empty() || !turned.plain_cards.empty()) {
      if (!options.forward) deck = Deck{};
      prepared.push_back(
          prepared_deck(source, std::move(turned), kind, true, options, earlier_parts_of));
    } else if (!options.forward) {
      throw FileRefused({0, 0}, "no card to reverse; " + turned.notes.back());
    } else {
      deck.notes.push_back("no card to reverse; " + turned.notes.back());
    }
  }
  if (options.forward) {
    prepared.insert(prepared.begin(),
                    prepared_deck(source, std::move(deck), kind, false, options, earlier_parts_of));
  }
  return prepared;
}

// What a DATA file holds before its questions: its source record and the advice.
std::string data_file_head(const std::string& record) {
  return record + "\r\n" + kSourceAdvice + "\r\n";
}

// An exclusive advisory lock on a directory, held while the object lives: two imports into one
// collection run one after the other.
class DirectoryLock {
 public:
  // A directory gone before it could be opened (another import that made it removed it again)
  // is locked by no one: locks() is false, and the caller makes it anew.
  explicit DirectoryLock(const fs::path& directory)
      : descriptor_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
      if (errno == ENOENT) return;
      throw std::runtime_error("cannot open " + directory.string() + ": " + std::strerror(errno));
    }
    while (::flock(descriptor_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(descriptor_);
      throw std::runtime_error("cannot lock " + directory.string() + ": " + std::strerror(error));
    }
  }
  ~DirectoryLock() {
    if (descriptor_ >= 0) ::close(descriptor_);  // closing releases the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Whether directory still names the directory locked: an import that made it and wrote nothing
  // removes it again while another waits for its lock.
  bool locks(const fs::path& directory) const {
    struct stat locked {};
    struct stat named {};
    return descriptor_ >= 0 && ::fstat(descriptor_, &locked) == 0 &&
           ::stat(directory.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
           locked.st_ino == named.st_ino;
  }

 private:
  int descriptor_;
};

// Makes the directory and those above it that are missing; returns those it made, the
// outermost first. It must exist before it can be locked.
std::vector<fs::path> make_directories(const fs::path& directory) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path level = fs::absolute(directory, error).lexically_normal();
       !level.empty() && !fs::exists(level, error); level = level.parent_path()) {
    missing.insert(missing.begin(), level);
    if (level == level.parent_path()) break;
  }
  fs::create_directories(directory, error);
  if (error) {
    throw std::runtime_error("cannot create " + directory.string() + ": " + error.message());
  }
  return missing;
}

// index.dat as the import finds it, refused when MEMORA would refuse it.
IndexFile read_index(const std::string& bytes, const std::optional<int>& screen_height) {
  IndexFile index = IndexFile::from_bytes(bytes);
  if (!screen_height && !screen_height_can_be_laid_out(index.screen_height())) {
    throw std::runtime_error(
        "index.dat:" + std::to_string(index.second_header_line() + 1) + ": screen height " +
        std::to_string(index.screen_height()) +
        ", which MEMORA refuses (7 to 99 rows, in bytes 16 and 17); give --height to set one");
  }
  return index;
}

// The collection directory as the import finds and changes it.
class Collection {
 public:
  explicit Collection(const ImportOptions& options)
      : directory_(options.directory), options_(options) {
    for (int attempt = 1; !lock_; ++attempt) {
      std::vector<fs::path> made = make_directories(directory_);
      made_.insert(made_.end(), made.begin(), made.end());
      lock_ = std::make_unique<DirectoryLock>(directory_);
      if (lock_->locks(directory_)) break;
      lock_.reset();
      if (attempt == kMostLockAttempts) {
        throw std::runtime_error("cannot lock " + directory_.string() +
                                 ": it is removed or replaced whenever it is locked");
      }
    }
    std::error_code error;
    index_path_ = directory_ / entry_ignoring_case(directory_, "index.dat").value_or("index.dat");
    index_existed_ = fs::exists(index_path_, error);
    if (index_existed_) {
      original_index_ = read_collection_file(index_path_);
      index_ = read_index(original_index_, options.screen_height);
    } else {
      index_ = IndexFile::fresh(options.screen_height.value_or(kDefaultScreenHeight));
    }
    if (options.screen_height) index_.set_screen_height(*options.screen_height);
    temp_ = directory_ / entry_ignoring_case(directory_, "temp").value_or("temp");
  }

  // An import that put no entry leaves nothing behind: not temp/ nor the directories it made,
  // which hold nothing then (a directory that holds something stays).
  ~Collection() {
    if (!puts_.empty()) return;
    std::error_code ignored;
    if (temp_made_) fs::remove(temp_, ignored);
    for (auto level = made_.rbegin(); level != made_.rend(); ++level) fs::remove(*level, ignored);
  }
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  // Where the questions of the DATA files an earlier import of the source wrote stand, when
  // there are parts to keep apart: the earlier import wrote two or more, or the deck now fills
  // more than one. A question's history belongs to its DATA file.
  std::optional<EarlierParts> earlier_parts(const std::string& path_text, bool reversed,
                                            std::size_t questions) const {
    std::vector<std::string> files;
    for (std::size_t n = 1; n <= kMostPartsLookedFor; ++n) {
      std::optional<std::string> file =
          file_of_record(source_record(path_text, static_cast<int>(n), reversed));
      if (!file) break;
      files.push_back(*file);
    }
    if (files.empty() ||
        (files.size() == 1 && questions <= static_cast<std::size_t>(kMostQuestions))) {
      return std::nullopt;
    }
    EarlierParts earlier;
    for (std::size_t n = 0; n < files.size(); ++n) {
      try {
        add_earlier_questions(read_whole(directory_ / files[n]), static_cast<int>(n) + 1, earlier);
      } catch (const std::runtime_error&) {
        // A part that cannot be read holds no question to keep.
      }
    }
    return earlier;
  }

  // The DATA files a deck is to be written into, taken for this command, and its notes.
  struct Claim {
    std::vector<std::string> names;
    std::vector<std::string> notes;
  };

  // Names the DATA files of source's deck and takes them for this command, writing nothing.
  // Throws FileRefused, taking none, when this command took a name already or when the deck's
  // studied cards would lose their history.
  Claim claim(const std::string& source, const PreparedFile& prepared) {
    std::size_t count = prepared.parts.size();
    Claim claim;
    claim.notes = prepared.notes;
    try {
      for (std::size_t n = 1; n <= count; ++n) {
        std::string line =
            source_record(prepared.path_text, static_cast<int>(n), prepared.reversed);
        std::string name =
            data_file_for(part_stem(prepared.stem.empty() ? safe_stem(source) : prepared.stem, n,
                                    prepared.reversed),
                          line, claim.notes);
        if (!written_.insert(ascii_case_key(name)).second) {
          throw FileRefused({0, 0}, "a file of the same name was imported into " + name +
                                        " by this command already; rename one of them");
        }
        claim.names.push_back(name);
      }
      note_parts_left_over(prepared.path_text, count, prepared.reversed, claim.notes);
      weigh_lost_history(prepared, claim.names, claim.notes);
    } catch (const FileRefused&) {
      release(claim);
      throw;
    }
    return claim;
  }

  // A claim given up: its deck is not written after all.
  void release(const Claim& claim) {
    for (const std::string& name : claim.names) written_.erase(ascii_case_key(name));
  }

  // Writes the DATA files of source claimed and puts their entries: one outcome for each.
  std::vector<FileOutcome> add(const std::string& source, const PreparedFile& prepared,
                               const Claim& claim) {
    std::size_t count = prepared.parts.size();
    const std::vector<std::string>& names = claim.names;
    const std::vector<std::string>& notes = claim.notes;
    make_temp();
    std::vector<FileOutcome> outcomes;
    for (std::size_t n = 1; n <= count; ++n) {
      const DataFilePart& part = prepared.parts[n - 1];
      const std::string& name = names[n - 1];
      FileOutcome outcome;
      outcome.file = prepared.shown_as.empty() ? source : prepared.shown_as;
      outcome.reversed = prepared.reversed;
      outcome.part = static_cast<int>(n);
      outcome.parts = static_cast<int>(count);
      std::string head =
          data_file_head(source_record(prepared.path_text, static_cast<int>(n), prepared.reversed));
      // A DATA file that holds these bytes already is not written: its list file still lists
      // its questions, and MEMORA reuses it.
      bool unchanged = holds(directory_ / name, head, part.lines.text);
      if (!unchanged) {
        // The list file goes first: a DATA file newer than its list file is never left behind.
        outcome.removed_list_file = remove_list_file(name);
        replace_file(directory_ / name, {head, part.lines.text});
      }
      std::string suffix = entry_suffix(prepared.reversed, n, count);
      puts_.push_back({name, prepared.title, suffix});
      PutEntry entry = index_.put_entry(name, prepared.title, suffix);
      outcome.data_file = name;
      outcome.label = entry.label;
      outcome.added = entry.added;
      outcome.questions = part.questions;
      if (n == 1) {
        outcome.approximated = prepared.approximated;
        outcome.replaced = prepared.replaced;
        outcome.warnings = prepared.warnings;
        outcome.notes = notes;
      }
      if (unchanged) outcome.notes.push_back("unchanged, so not written");
      outcomes.push_back(std::move(outcome));
    }
    return outcomes;
  }

  // Writes index.dat when it changed; a new one only when it lists something. index.dat is
  // read again first: when it was changed meanwhile (by hand), the entries are put into what it
  // holds now.
  void write_index() {
    if (!index_existed_ && puts_.empty()) return;
    std::error_code error;
    if (fs::exists(index_path_, error)) {
      std::string now = read_collection_file(index_path_);
      if (now != original_index_) {
        index_ = read_index(now, options_.screen_height);
        if (options_.screen_height) index_.set_screen_height(*options_.screen_height);
        for (const Put& put : puts_) index_.put_entry(put.data_file, put.title, put.suffix);
        original_index_ = now;
      }
    }
    std::string bytes = index_.bytes();
    if (bytes != original_index_) replace_file(index_path_, bytes);
  }

 private:
  [[noreturn]] static void fail(const std::string& what, const std::error_code& error) {
    throw std::runtime_error(what + ": " + error.message());
  }

  // temp/, made when missing once a DATA file is to be listed: MEMORA never makes it.
  void make_temp() {
    std::error_code error;
    if (fs::is_directory(temp_, error)) return;
    temp_made_ = fs::create_directory(temp_, error);
    if (error) fail("cannot create " + temp_.string(), error);
  }

  // Whether file is a regular file of exactly the bytes head and then text.
  static bool holds(const fs::path& file, const std::string& head, const std::string& text) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) != head.size() + text.size()) {
      return false;
    }
    try {
      std::string bytes = read_whole(file);
      return bytes.size() == head.size() + text.size() &&
             bytes.compare(0, head.size(), head) == 0 &&
             bytes.compare(head.size(), text.size(), text) == 0;
    } catch (const std::runtime_error&) {
      return false;
    }
  }

  // Notes the DATA files of parts beyond count that an earlier import of this source wrote:
  // they hold its old cards, and the user decides whether to keep them.
  void note_parts_left_over(const std::string& path_text, std::size_t count, bool reversed,
                            std::vector<std::string>& notes) const {
    for (const ListedFile& file : index_.listed_files()) {
      std::optional<std::string> found = on_disk(file);
      if (!found) continue;
      std::string record = source_record_of(directory_ / *found);
      for (std::size_t n = count + 1; n <= count + kMostPartsLookedFor; ++n) {
        if (record != source_record(path_text, static_cast<int>(n), reversed)) continue;
        notes.push_back(*found + " holds part " + std::to_string(n) +
                        " of an earlier import of this file, which now fills " +
                        std::to_string(count) + "; it is left as it was");
      }
    }
  }
  static constexpr std::size_t kMostPartsLookedFor = 100;
  // A directory locked and found removed or replaced is made and locked anew so many times.
  static constexpr int kMostLockAttempts = 100;

  // Refuses, unless options_.replace, to write over a deck when more than half of its studied
  // cards would get new ids (their question text changed) and so lose their history; names them
  // in the notes when fewer would.
  void weigh_lost_history(const PreparedFile& prepared, const std::vector<std::string>& names,
                          std::vector<std::string>& notes) {
    LostHistory lost;
    for (std::size_t n = 0; n < names.size(); ++n) {
      std::optional<std::string> existing = entry_ignoring_case(directory_, names[n]);
      if (!existing) continue;
      if (studied_.none()) return;  // the logs are read once a deck would be written over
      std::string listed = names[n];
      for (const ListedFile& file : index_.listed_files()) {
        if (on_disk(file) == existing) listed = file.data_file;
      }
      LostHistory part = lost_history(listed, read_collection_file(directory_ / *existing),
                                      names[n], prepared.parts[n].lines.text, studied_);
      lost.studied += part.studied;
      lost.lost.insert(lost.lost.end(), part.lost.begin(), part.lost.end());
    }
    if (lost.lost.empty()) return;
    if (lost.most() && !options_.replace) {
      throw FileRefused(
          {0, 0}, std::to_string(lost.lost.size()) + " of the " + std::to_string(lost.studied) +
                      " studied cards of " + names.front() +
                      " would get new ids (their question text changed) and lose their "
                      "history, so nothing is written for this file; " +
                      (!prepared.reversed ? "--reverse writes the cards asked the other way as "
                                            "a deck of their own, "
                       : options_.forward ? "without --both the cards as the file asks them are "
                                            "written alone, "
                                          : "") +
                      "--replace writes over the deck all the same");
    }
    notes.push_back(lost_history_note(lost));
  }

  // The stem of part n of a source's DATA files: "words", then "words-2", ...; "words-rev",
  // "words-rev-2", ... for the cards asked the other way.
  static std::string part_stem(const std::string& source_stem, std::size_t n, bool reversed) {
    std::string stem = source_stem + (reversed ? "-rev" : "");
    return n == 1 ? stem : stem + "-" + std::to_string(n);
  }

  // What follows an entry's title, kept in view when the title is cut: " (reversed)" for the
  // cards asked the other way, " (2/3)" for the second of three parts.
  static std::string entry_suffix(bool reversed, std::size_t n, std::size_t count) {
    std::string part = count == 1 ? "" : std::to_string(n) + "/" + std::to_string(count);
    if (reversed) return " (reversed" + (part.empty() ? "" : " " + part) + ")";
    return part.empty() ? "" : " (" + part + ")";
  }

  // A listed DATA file of the collection's own directory, as it is on disk.
  std::optional<std::string> on_disk(const ListedFile& file) const {
    if (file.data_file.find_first_of("/\\") != std::string::npos) return std::nullopt;
    return entry_ignoring_case(directory_, file.data_file);
  }

  // The listed DATA file that begins with the source record line, as an earlier import of the
  // same source (and part) wrote it.
  std::optional<std::string> file_of_record(const std::string& line) const {
    for (const ListedFile& file : index_.listed_files()) {
      std::optional<std::string> found = on_disk(file);
      if (found && source_record_of(directory_ / *found) == line) return found;
    }
    return std::nullopt;
  }

  // The DATA file an earlier import of the same source (and part) wrote, or a new name of its
  // own; with --replace, the file of its name that another import wrote.
  std::string data_file_for(const std::string& stem, const std::string& line,
                            std::vector<std::string>& notes) const {
    if (std::optional<std::string> earlier = file_of_record(line)) return *earlier;
    std::vector<ListedFile> listed = index_.listed_files();
    std::optional<std::string> natural = entry_ignoring_case(directory_, stem + ".dat");
    std::optional<std::string> other;
    if (natural && !written_.count(ascii_case_key(*natural))) {
      other = source_named(source_record_of(directory_ / *natural));
    }
    if (other && options_.replace) {
      notes.push_back("written over " + *natural + ", the deck of " + *other);
      return *natural;
    }
    auto is_taken = [&](const std::string& candidate) {
      std::string name = candidate + ".dat";
      if (written_.count(ascii_case_key(name)) > 0) return true;
      for (const ListedFile& file : listed) {
        if (file.base_name != ascii_case_key(candidate)) continue;
        // An entry of this name whose file is gone is taken over; any other shares work files.
        bool same_name = normalise_file_name(file.data_file) == normalise_file_name(name);
        if (!same_name || on_disk(file)) return true;
      }
      std::optional<std::string> existing = entry_ignoring_case(directory_, name);
      return existing && source_record_of(directory_ / *existing) != line;
    };
    std::string name = unique_stem(stem, is_taken) + ".dat";
    name = entry_ignoring_case(directory_, name).value_or(name);
    if (other) {
      notes.push_back(*natural + " holds the deck of another source, " + *other +
                      ", so this one is " + name + "; --replace writes over it");
    }
    return name;
  }

  std::optional<std::string> remove_list_file(const std::string& data_file) const {
    std::string base =
        ascii_case_key(choose_data_file(CatalogueEntry{{}, {}, data_file, 0}).base_name);
    std::optional<std::string> list_file = entry_ignoring_case(temp_, base + ".TMP");
    if (!list_file) return std::nullopt;
    std::error_code error;
    fs::remove(temp_ / *list_file, error);
    if (error) fail("cannot remove " + (temp_ / *list_file).string(), error);
    return temp_.filename().string() + "/" + *list_file;
  }

  // An entry the import put, kept to put it again into an index.dat changed meanwhile.
  struct Put {
    std::string data_file;
    std::string title;
    std::string suffix;
  };

  fs::path directory_;
  std::vector<fs::path> made_;  // the directories this import made, the outermost first
  std::unique_ptr<DirectoryLock> lock_;
  bool temp_made_ = false;
  const ImportOptions& options_;
  fs::path index_path_;
  fs::path temp_;
  IndexFile index_;
  bool index_existed_ = false;
  std::string original_index_;
  std::set<std::string> written_;  // DATA files written by this import, upper-cased
  StudiedCards studied_{directory_};
  std::vector<Put> puts_;
};

// A package: one source per deck, each with the package's path and the deck's name in its
// source record, all of them made before any is written; then the review history, under the ids
// memora-study gives the questions written.
std::vector<FileOutcome> import_package(Collection& collection, const SourceFile& source,
                                        const ImportOptions& options) {
  Package package = read_package(source.path, options.furigana);
  std::string path_text = source_path_text(source.path);
  std::vector<PreparedFile> prepared;
  for (PackageDeck& deck : package.decks) {
    PreparedFile file;
    file.path_text = path_text + "::" + percent_escaped(deck.name, "#");
    file.stem = safe_stem(deck.name + ".deck");
    file.shown_as = source.path + " [" + deck.name + "]";
    TextEncoder encoder(!options.strict);
    std::size_t header_lines = line_count(source_record(file.path_text, 2, false)) + 1;
    SourceFile titled = source;
    if (source.title && package.decks.size() > 1) titled.title = *source.title + " " + deck.name;
    file.title = entry_title(titled, deck.deck, options.strict);
    std::size_t questions = deck.deck.plain_cards.size() + deck.deck.cards.size();
    std::optional<EarlierParts> earlier =
        collection.earlier_parts(file.path_text, false, questions);
    file.parts = data_file_parts(deck.deck, encoder, header_lines, earlier ? &*earlier : nullptr,
                                 &deck.places);
    file.approximated = encoder.approximated();
    file.replaced = encoder.replaced();
    file.warnings = replacement_warnings(encoder);
    file.notes = marked_card_notes(deck, file.parts.size(), options.history);
    prepared.push_back(std::move(file));
  }
  prepared.front().notes.insert(prepared.front().notes.begin(), package.notes.begin(),
                                package.notes.end());
  if (options.reverse) {
    prepared.front().notes.push_back(
        "a package's cards ask as its note types say: --reverse and --both are for files of cards");
  }
  // Every deck is named and weighed before any is written: a deck refused writes none.
  std::vector<Collection::Claim> claims;
  try {
    for (const PreparedFile& file : prepared) claims.push_back(collection.claim(source.path, file));
  } catch (const FileRefused&) {
    for (const Collection::Claim& claim : claims) collection.release(claim);
    throw;
  }
  std::vector<FileOutcome> outcomes;
  std::vector<std::vector<std::string>> deck_files;
  for (std::size_t n = 0; n < prepared.size(); ++n) {
    deck_files.emplace_back();
    for (FileOutcome& outcome : collection.add(source.path, prepared[n], claims[n])) {
      deck_files.back().push_back(outcome.data_file);
      outcomes.push_back(std::move(outcome));
    }
  }
  std::vector<std::string> notes =
      record_history(package, deck_files, options.directory, options.history);
  outcomes.front().notes.insert(outcomes.front().notes.end(), notes.begin(), notes.end());
  return outcomes;
}

}  // namespace

std::vector<FileOutcome> import_files(const std::vector<SourceFile>& files,
                                      const ImportOptions& options) {
  Collection collection(options);
  std::vector<FileOutcome> outcomes;
  auto refused_file = [&](const SourceFile& source, const FileRefused& refused) {
    FileOutcome outcome;
    outcome.file = source.path;
    outcome.findings = refused.findings();
    outcomes.push_back(std::move(outcome));
  };
  for (const SourceFile& source : files) {
    std::vector<PreparedFile> directions;
    try {
      refuse_unless_regular(source.path);
      if (is_package_file(source.path)) {
        for (FileOutcome& outcome : import_package(collection, source, options)) {
          outcomes.push_back(std::move(outcome));
        }
        continue;
      }
      auto earlier_parts = [&](const std::string& path_text, bool reversed, std::size_t questions) {
        return collection.earlier_parts(path_text, reversed, questions);
      };
      directions = prepare(source, options, earlier_parts);
    } catch (const FileRefused& refused) {
      refused_file(source, refused);
      continue;
    }
    // The directions of a source (--both) are one import: both are checked before either is
    // written, and neither is written when one is refused.
    std::vector<Collection::Claim> claims;
    try {
      for (const PreparedFile& prepared : directions) {
        claims.push_back(collection.claim(source.path, prepared));
      }
    } catch (const FileRefused& refused) {
      for (const Collection::Claim& claim : claims) collection.release(claim);
      refused_file(source, refused);
      continue;
    }
    for (std::size_t i = 0; i < directions.size(); ++i) {
      for (FileOutcome& outcome : collection.add(source.path, directions[i], claims[i])) {
        outcomes.push_back(std::move(outcome));
      }
    }
  }
  collection.write_index();
  return outcomes;
}

}  // namespace memora::import
