#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/markup/card_markup.hpp"
#include "import/readers/delimited_deck.hpp"
#include "import/readers/file_kind.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

struct ImportOptions {
  std::filesystem::path directory = ".";  // the collection
  std::optional<int> screen_height;       // for index.dat, new or not
  bool strict = false;  // refuse a file with characters CP932 lacks instead of approximating
  // Replace the deck whatever it costs: another source's deck of the name, studied cards' history.
  bool replace = false;
  bool forward = true;   // the cards as the file asks them
  bool reverse = false;  // the cards asked the other way, a deck of their own (NAME-rev.dat)
  bool history = true;   // write a package's review history to the collection's review log
  std::optional<FileKind> kind;  // instead of detect_file_kind
  FuriganaStyle furigana = FuriganaStyle::reading;
  DelimitedChoices delimited;
};

// An input file and the title its entry gets (else the file's own, else its name).
struct SourceFile {
  std::string path;
  std::optional<std::string> title;  // UTF-8
};

// What became of one input file, or of one part of it when it fills several DATA files.
struct FileOutcome {
  std::string file;                              // as given
  int part = 1;                                  // this DATA file's part of the file, from 1
  int parts = 1;                                 // the DATA files the file fills
  std::vector<Finding> findings;                 // why it was refused; empty when it was imported
  std::vector<Finding> warnings;                 // what was written otherwise than the file has it
  std::vector<std::string> notes;                // what the reader and the naming chose, UTF-8
  bool reversed = false;                         // the deck of the cards asked the other way
  std::string data_file;                         // the DATA file written, inside the collection
  std::string label;                             // of its entry in index.dat
  bool added = false;                            // a new entry rather than a replaced one
  int questions = 0;                             // in this DATA file
  int approximated = 0;                          // characters written in another form
  int replaced = 0;                              // characters replaced by the mark
  std::optional<std::string> removed_list_file;  // "temp/NAME.TMP", when one was removed

  bool imported() const { return findings.empty(); }
};

// Imports each file into the collection: its DATA files (written whole, or not at all when the
// file is refused; more than one when MEMORA's work files need it, their titles ending in
// " (2/3)"), their entries in index.dat (made with kDefaultScreenHeight when missing), and
// temp/. Each DATA file's first line records the source's absolute path and the part: a file
// imported before is found by it and written over under its old name, keeping its entry; the
// stale list file of the old content is removed, so that MEMORA converts the new one. Any other
// file gets a new name that no entry's base name and no other file of the collection has; when
// the name it would have had holds another source's deck, a note says so, and options.replace
// writes over that deck instead (never over a DATA file that memora-import did not write). The
// collection is locked for the whole import against another memora-import, and index.dat is
// read again just before it is replaced, so that entries put meanwhile stay. Throws
// std::runtime_error when the collection itself cannot be read or written, or when its
// index.dat is one MEMORA would refuse.
std::vector<FileOutcome> import_files(const std::vector<SourceFile>& files,
                                      const ImportOptions& options);

}  // namespace memora::import
