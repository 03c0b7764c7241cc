/*
 * Composes the last message the program leaves, as CP932 text together with the offsets at which
 * relative paths begin. The note_for functions build a note by chained add and add_path calls,
 * passing file names through shown_path first. For a failure, add_remedy then appends at most one
 * piece of advice, chosen by file, error number and the state of temp/. The UTF-8 note rests on
 * reading the start of the files again through an InputFile of its own.
 */
#include "screens/closing_note.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/catalogue.hpp"
#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"
#include "screens/program.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "textfile/input_file.hpp"

namespace memora {

namespace {

constexpr const char* kIndexFileName = "index.dat";
// How much of an entry line a note quotes.
constexpr std::size_t kQuotedBytes = 40;
// How much of a file tells whether it was saved as UTF-8, and the pieces it is read in.
constexpr std::uint64_t kSniffedBytes = 64 * 1024;
constexpr std::size_t kSniffedPiece = 4096;

// lstat does not follow a link, so a dangling link counts as existing.
bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The temp/ folder's host path, or "temp" when there is none.
std::string temp_folder() {
  std::string path = host_path("TEMP");
  return is_directory(path) ? path : "temp";
}

// Empty names never match, so a failure is not tied to a DATA file when none is chosen.
bool same_file_name(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && normalise_file_name(a) == normalise_file_name(b);
}

// The first bytes of a line, whole characters only, marked where it goes on.
std::string quoted(std::string_view line) {
  // The end moves by whole characters, so a two-byte character that begins at offset 39 is kept
  // and the quote reaches 41 bytes.
  std::size_t end = 0;
  while (end < line.size() && end < kQuotedBytes) end += cp932_character_length(line, end);
  std::string text(1, '"');
  text.append(line.substr(0, end));
  text.append(end < line.size() ? "...\"" : "\"");
  return text;
}

// Whether the whole lines of the first kSniffedBytes of a file tell it saved as UTF-8 (a file
// that cannot be read tells nothing). Read in pieces, so that a long line costs no memory.
bool looks_like_utf8_file(std::string_view name) {
  Utf8File utf8;
  try {
    InputFile file;
    file.open(name);
    file.read_at_most(kSniffedPiece);
    Utf8Line line;
    std::string piece;
    long n = 0;
    line.begin();
    while (file.position() < kSniffedBytes && utf8.may_be_utf8()) {
      InputFile::Piece read = file.read_piece(piece, kSniffedPiece);
      if (read == InputFile::Piece::none) break;
      line.add(piece);
      // A piece may be only part of a line; the line is judged once its end has been read, and one
      // still unfinished at the limit is not judged.
      if (read == InputFile::Piece::part) continue;
      utf8.line(++n, line);
      line.begin();
    }
  } catch (const Failure&) {
    return false;
  }
  return utf8.first_utf8_line() > 0;
}

// What a user can do about a failure, after "; ", or nothing.
void add_remedy(ClosingNote& note, const Program& p, const Failure& failure) {
  // The first case that fits wins. index.dat is tested with ENOENT, because the advice to change
  // folder helps only when it is absent.
  const std::string& file = failure.file();
  const int error = failure.error_number();
  if (same_file_name(file, kIndexFileName) && error == ENOENT) {
    note.add("; run memora in the folder that holds index.dat, or name that folder: memora DIR");
    return;
  }
  if (same_file_name(file, p.chosen.data_file_name) && p.chosen.index_line > 0) {
    note.add("; line ")
        .add(std::to_string(p.chosen.index_line))
        .add(" of ")
        .add_path(shown_path(kIndexFileName))
        .add(" names it");
    return;
  }
  if (!lies_in_temp(normalise_file_name(file))) return;
  if (!is_directory(host_path("TEMP"))) {
    // temp/ can be created only where the collection's folder, the current directory, is writable;
    // otherwise the advice is to copy the collection.
    if (::access(".", W_OK) == 0) {
      note.add("; create the folder ").add_path("temp");
    } else {
      note.add(
          "; MEMORA needs a folder temp/ beside index.dat, and the collection's folder cannot be "
          "written: copy the collection to a folder you can write and create temp/ there");
    }
  } else if (error == EACCES || error == EPERM || error == EROFS) {
    note.add("; MEMORA writes its work files into ")
        .add_path(temp_folder())
        .add(": make it writable, or copy the collection to a folder you can write");
  }
}

}  // namespace

// Both go together, since path_starts holds offsets into text.
void ClosingNote::clear() {
  text.clear();
  path_starts.clear();
}

ClosingNote& ClosingNote::add(std::string_view more) {
  text += more;
  return *this;
}

ClosingNote& ClosingNote::add_path(std::string_view path) {
  // The offset is taken before the path is appended: after 6 bytes of text it is 6. A path with a
  // leading separator is absolute and gets no mark.
  if (path.empty() || !is_name_separator(path.front())) path_starts.push_back(text.size());
  text += path;
  return *this;
}

ClosingNote ClosingNote::after(std::string_view prefix) const {
  ClosingNote note;
  note.add(prefix);
  // Each path moves right by the prefix: a start of 5 behind an 8-byte prefix becomes 13.
  for (std::size_t start : path_starts) note.path_starts.push_back(start + prefix.size());
  note.text += text;
  return note;
}

std::string shown_path(std::string_view name) {
  if (name.empty()) return std::string(name);
  const std::string normalised = normalise_file_name(name);
  if (lies_in_temp(normalised))
    return temp_folder().append("/").append(temp_entry_name(normalised));
  if (std::string path = host_path(normalised); exists(path)) return path;
  std::string shown;
  // The second byte of a CP932 character can be 0x5C, the code of the backslash, so the name is
  // walked by characters and only a one-byte character is replaced by "/".
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = cp932_name_character_length(name, i);
    shown += length == 1 && is_name_separator(name[i]) ? std::string("/") : name.substr(i, length);
    i += length;
  }
  return shown;
}

ClosingNote note_for_failure(const Program& p, const Failure& failure) {
  ClosingNote note;
  // Without a file there is neither a path to mark nor a remedy to choose, so the failure's own
  // text is the whole note.
  if (failure.file().empty()) return note.add(failure.what());
  note.add(failure.action()).add(" ").add_path(shown_path(failure.file())).add(": ");
  note.add(failure.reason());
  add_remedy(note, p, failure);
  return note;
}

ClosingNote note_for_entry_line(int line_number, std::string_view line) {
  ClosingNote note;
  note.add_path(shown_path(kIndexFileName)).add(":").add(std::to_string(line_number)).add(": ");
  if (line.empty()) {
    return note.add(
        "an empty line among the entries; remove it (an entry begins with \"#\" or \"L\", a "
        "comment with \";\")");
  }
  return note.add(quoted(line))
      .add(
          " begins with neither \"#\" nor \"L\"; begin an entry with one of them, or a comment "
          "with \";\"");
}

ClosingNote note_for_screen_height(int line_number, int screen_height) {
  ClosingNote note;
  return note.add_path(shown_path(kIndexFileName))
      .add(":")
      .add(std::to_string(line_number))
      .add(": screen height ")
      .add(std::to_string(screen_height))
      .add(" cannot be laid out; give ")
      .add(screen_height_range())
      .add(" rows in bytes 16 and 17 of the line");
}

ClosingNote note_for_utf8_files(const Program& p) {
  ClosingNote note;
  std::string file = kIndexFileName;
  // index.dat comes first, and the DATA file is read only when index.dat does not look like UTF-8,
  // so the note names one file at most to convert.
  if (!looks_like_utf8_file(file)) {
    file = p.chosen.data_file_name;
    if (file.empty() || !looks_like_utf8_file(file)) return note;
  }
  note.add_path(shown_path(file));
  if (file != kIndexFileName && p.chosen.index_line > 0) {
    note.add(" (line ")
        .add(std::to_string(p.chosen.index_line))
        .add(" of ")
        .add_path(shown_path(kIndexFileName))
        .add(")");
  }
  // memora-import converts a deck, its own format included, but makes index.dat only from decks.
  return note.add(file == kIndexFileName
                      ? " looks like UTF-8, but MEMORA reads CP932 (Shift-JIS): convert it with "
                        "iconv -f UTF-8 -t CP932, or make it anew by running memora-import on "
                        "the decks"
                      : " looks like UTF-8, but MEMORA reads CP932 (Shift-JIS): convert it with "
                        "memora-import or iconv -f UTF-8 -t CP932");
}

}  // namespace memora
