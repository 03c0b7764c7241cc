#include "import/collection_import.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "data/chosen_data_file.hpp"
#include "data/line_widths.hpp"
#include "import/card_markup.hpp"
#include "import/cp932_text.hpp"
#include "import/data_file_names.hpp"
#include "import/data_file_text.hpp"
#include "import/directory_entries.hpp"
#include "import/index_file.hpp"
#include "import/markdown_reader.hpp"
#include "import/marker_reader.hpp"
#include "textfile/file_name.hpp"

namespace memora::import {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSourcePrefix = "Imported by memora-import from: ";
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

// The first line of every DATA file the import writes: it tells MEMORA's users where the
// questions came from, and the next import of that file finds its DATA file by it.
std::string source_line(const std::string& file_name) {
  std::string line = kSourcePrefix;
  return line + std::string(cp932_prefix(name_in_cp932(fs::path(file_name).filename().string()),
                                         kViewerLineBytes - line.size()));
}

std::string read_file(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) throw FileRefused({0, 0}, "cannot be read: it is a directory");
  std::ifstream input(path, std::ios::binary);
  if (!input) throw FileRefused({0, 0}, std::string("cannot be read: ") + std::strerror(errno));
  return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

Deck read_deck(const SourceFile& source, const SourceText& text, const ImportOptions& options) {
  Deck deck;
  // A separator given on the command line makes a file of rows of whatever name.
  FileKind kind = options.kind                   ? *options.kind
                  : options.delimited.separator ? FileKind::csv
                                                 : detect_file_kind(source.path, text);
  switch (kind) {
    case FileKind::marker:
      return read_marker_file(text);  // MEMORA's own format: written for MEMORA already
    case FileKind::markdown:
      deck = read_markdown(text, options.delimited, options.furigana);
      break;
    case FileKind::term_list:
      deck = read_term_list(text, options.delimited, options.furigana);
      break;
    case FileKind::tsv:
    case FileKind::csv:
      deck = read_delimited_deck(text, preferred_separators(kind), options.delimited,
                                 options.furigana);
      break;
  }
  apply_card_markup(deck, options.furigana);
  return deck;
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

// Everything an input file gives, made before anything is written.
struct PreparedFile {
  std::string source_line;
  std::string data_bytes;
  std::string title;
  int questions = 0;
  int approximated = 0;
  int replaced = 0;
  std::vector<Finding> warnings;
  std::vector<std::string> notes;
};

PreparedFile prepare(const SourceFile& source, const ImportOptions& options) {
  SourceText text = decode_utf8(read_file(source.path));
  Deck deck = read_deck(source, text, options);
  TextEncoder encoder(!options.strict);
  std::vector<std::string> lines = data_file_lines(deck, encoder);
  PreparedFile prepared;
  prepared.title = entry_title(source, deck, options.strict);
  prepared.source_line = source_line(source.path);
  prepared.data_bytes = prepared.source_line + "\r\n" + kSourceAdvice + "\r\n";
  for (const std::string& line : lines) prepared.data_bytes += line + "\r\n";
  prepared.questions = static_cast<int>(deck.cards.size());
  prepared.approximated = encoder.approximated();
  prepared.replaced = encoder.replaced();
  prepared.warnings = deck.warnings;
  prepared.notes = deck.notes;
  std::vector<Finding> replaced = replacement_warnings(encoder);
  prepared.warnings.insert(prepared.warnings.end(), replaced.begin(), replaced.end());
  return prepared;
}

std::string read_whole(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input)
    throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(errno));
  return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

// The collection directory as the import finds and changes it.
class Collection {
 public:
  explicit Collection(const ImportOptions& options) : directory_(options.directory) {
    std::error_code error;
    fs::create_directories(directory_, error);
    if (error) fail("cannot create " + directory_.string(), error);
    index_path_ = directory_ / entry_ignoring_case(directory_, "index.dat").value_or("index.dat");
    index_existed_ = fs::exists(index_path_, error);
    if (index_existed_) {
      original_index_ = read_whole(index_path_);
      index_ = IndexFile::from_bytes(original_index_);
    } else {
      index_ = IndexFile::fresh(options.screen_height.value_or(kDefaultScreenHeight));
    }
    if (options.screen_height) index_.set_screen_height(*options.screen_height);
    temp_ = directory_ / entry_ignoring_case(directory_, "temp").value_or("temp");
    fs::create_directory(temp_, error);
    if (error) fail("cannot create " + temp_.string(), error);
  }

  // Writes the DATA file of source and puts its entry.
  void add(const std::string& source, const PreparedFile& prepared, FileOutcome& outcome) {
    std::string data_file = data_file_for(source, prepared.source_line);
    if (!written_.insert(ascii_case_key(data_file)).second) {
      throw FileRefused({0, 0}, "a file of the same name was imported into " + data_file +
                                    " by this command already; rename one of them");
    }
    // The list file goes first: a DATA file newer than its list file is never left behind.
    outcome.removed_list_file = remove_list_file(data_file);
    replace_file(directory_ / data_file, prepared.data_bytes);
    PutEntry entry = index_.put_entry(data_file, prepared.title);
    outcome.data_file = data_file;
    outcome.label = entry.label;
    outcome.added = entry.added;
    outcome.questions = prepared.questions;
    outcome.approximated = prepared.approximated;
    outcome.replaced = prepared.replaced;
    outcome.warnings = prepared.warnings;
    outcome.notes = prepared.notes;
  }

  // Writes index.dat when it changed; a new one only when it lists something.
  void write_index() const {
    if (!index_existed_ && written_.empty()) return;
    std::string bytes = index_.bytes();
    if (bytes != original_index_) replace_file(index_path_, bytes);
  }

 private:
  [[noreturn]] static void fail(const std::string& what, const std::error_code& error) {
    throw std::runtime_error(what + ": " + error.message());
  }

  // A listed DATA file of the collection's own directory, as it is on disk.
  std::optional<std::string> on_disk(const ListedFile& file) const {
    if (file.data_file.find_first_of("/\\") != std::string::npos) return std::nullopt;
    return entry_ignoring_case(directory_, file.data_file);
  }

  // The DATA file an earlier import of the same file wrote, or a new name of its own.
  std::string data_file_for(const std::string& source, const std::string& source_line) const {
    std::vector<ListedFile> listed = index_.listed_files();
    for (const ListedFile& file : listed) {
      std::optional<std::string> found = on_disk(file);
      if (found && first_line_of(directory_ / *found) == source_line) return *found;
    }
    auto is_taken = [&](const std::string& stem) {
      std::string name = stem + ".dat";
      if (written_.count(ascii_case_key(name)) > 0) return true;
      for (const ListedFile& file : listed) {
        if (file.base_name != ascii_case_key(stem)) continue;
        // An entry of this name whose file is gone is taken over; any other shares work files.
        bool same_name = normalise_file_name(file.data_file) == normalise_file_name(name);
        if (!same_name || on_disk(file)) return true;
      }
      std::optional<std::string> existing = entry_ignoring_case(directory_, name);
      return existing && first_line_of(directory_ / *existing) != source_line;
    };
    std::string name = unique_stem(safe_stem(source), is_taken) + ".dat";
    return entry_ignoring_case(directory_, name).value_or(name);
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

  fs::path directory_;
  fs::path index_path_;
  fs::path temp_;
  IndexFile index_;
  bool index_existed_ = false;
  std::string original_index_;
  std::set<std::string> written_;  // DATA files written by this import, upper-cased
};

}  // namespace

std::vector<FileOutcome> import_files(const std::vector<SourceFile>& files,
                                      const ImportOptions& options) {
  Collection collection(options);
  std::vector<FileOutcome> outcomes;
  for (const SourceFile& source : files) {
    FileOutcome outcome;
    outcome.file = source.path;
    try {
      collection.add(source.path, prepare(source, options), outcome);
    } catch (const FileRefused& refused) {
      outcome.findings = refused.findings();
    }
    outcomes.push_back(std::move(outcome));
  }
  collection.write_index();
  return outcomes;
}

}  // namespace memora::import
