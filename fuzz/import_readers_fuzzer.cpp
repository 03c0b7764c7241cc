// Fuzzes memora-import's readers (rows with commas and tabs, HTML fields, Markdown, term lists
// and MEMORA's own marker format) through a whole import, and reads what it wrote back as MEMORA
// reads it: every card the import writes must come back from the DATA file with the text the
// reader gave it, as its own question and answer, and index.dat must list the file.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/chosen_data_file.hpp"
#include "data/data_line.hpp"
#include "data/index_lines.hpp"
#include "fuzz_support.hpp"
#include "import/collection/collection_import.hpp"
#include "import/datafile/cp932_text.hpp"
#include "import/datafile/line_wrap.hpp"
#include "import/markup/card_markup.hpp"
#include "import/readers/delimited_deck.hpp"
#include "import/readers/file_kind.hpp"
#include "import/readers/markdown_reader.hpp"
#include "import/readers/marker_reader.hpp"
#include "import/source/findings.hpp"
#include "textfile/failure.hpp"
#include "textfile/input_file.hpp"

namespace memora::fuzzing {
namespace {

namespace fs = std::filesystem;
using namespace memora::import;

constexpr FileKind kKinds[] = {FileKind::csv, FileKind::tsv, FileKind::markdown,
                               FileKind::term_list, FileKind::marker};

// The collection: the working directory, as it is MEMORA's. The input file stands beside it.
const fs::path& collection() {
  static const fs::path directory = [] {
    fs::path path = working_directory() / "c";
    fs::create_directory(path);
    fs::current_path(path);
    return path;
  }();
  return directory;
}

void empty_collection() {
  for (const fs::directory_entry& entry : fs::directory_iterator(collection())) {
    fs::remove_all(entry.path());
  }
}

// The deck the import reads from the file, as it reads it.
Deck deck_of(const std::string& utf8, const ImportOptions& options) {
  switch (*options.kind) {
    case FileKind::marker:
      return read_marker_file(decode_utf8(utf8));
    case FileKind::markdown: {
      Deck deck = read_markdown(decode_utf8(utf8), options.delimited, options.furigana);
      apply_card_markup(deck, options.furigana);
      return deck;
    }
    case FileKind::term_list: {
      Deck deck = read_term_list(decode_utf8(utf8), options.delimited, options.furigana);
      apply_card_markup(deck, options.furigana);
      return deck;
    }
    case FileKind::tsv:
    case FileKind::csv:
      break;
  }
  Deck deck = read_delimited_deck(utf8, preferred_separators(*options.kind), options.delimited,
                                  options.furigana);
  apply_card_markup(deck, options.furigana);
  return deck;
}

struct CardLines {
  std::vector<std::string> question;
  std::vector<std::string> answer;
  bool operator==(const CardLines&) const = default;
};

// The DATA file lines each card of the deck is meant to have.
std::vector<CardLines> meant_cards(const Deck& deck) {
  TextEncoder encoder(true);
  EncodedLine encoded;
  auto add = [&](std::vector<std::string>& lines) {
    for (std::string& line : wrap_line(encoded)) lines.push_back(std::move(line));
  };
  std::vector<CardLines> cards;
  for (const Card& card : deck.cards) {
    CardLines& lines = cards.emplace_back();
    for (const SourceText& text : card.question) {
      encoder.encode_into(text, encoded);
      add(lines.question);
    }
    for (const SourceText& text : card.answer) {
      encoder.encode_into(text, encoded);
      add(lines.answer);
    }
  }
  for (const PlainCard& card : deck.plain_cards) {
    CardLines& lines = cards.emplace_back();
    for (std::size_t i = 0; i < card.question_lines + card.answer_lines; ++i) {
      const PlainLine& line = deck.plain_lines[card.first + i];
      const SourceText* label =
          line.label < 0 ? nullptr : &deck.labels[static_cast<std::size_t>(line.label)];
      encoder.encode_into(line, label, encoded);
      add(i < card.question_lines ? lines.question : lines.answer);
    }
  }
  return cards;
}

// The cards of a DATA file as MEMORA's reader and line rules give them: a question marker line
// starts a card, the first answer marker line after it its answer.
std::vector<CardLines> cards_read_back(const std::string& data_file) {
  InputFile file;
  file.open(data_file);
  std::vector<CardLines> cards;
  bool in_answer = false;
  while (std::optional<std::string> line = file.read_line()) {
    DataLineKind kind = classify_data_line(*line);
    if (kind == DataLineKind::question_marker) {
      std::string number = std::to_string(cards.size() + 1);
      require(question_number_of(*line) == std::string(4 - number.size(), '0') + number,
              "question marker " + *line + " out of order");
      cards.emplace_back();
      in_answer = false;
    } else if (kind == DataLineKind::answer_marker && !cards.empty() && !in_answer) {
      in_answer = true;
    } else if (!cards.empty()) {
      (in_answer ? cards.back().answer : cards.back().question).push_back(std::move(*line));
    }
  }
  return cards;
}

// The DATA files index.dat names, as MEMORA reads its entries.
std::vector<std::string> listed_data_files() {
  std::ifstream input("index.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  IndexLineReader reader;
  std::vector<std::string> files;
  for (const std::string& line : delivered_lines(bytes)) {
    IndexLine read = reader.next(line);
    require(read.fault == IndexFault::none, "index.dat written with a fault at " + line);
    if (read.entry) files.push_back(choose_data_file(*read.entry).data_file_name);
  }
  require(reader.at_end() == IndexFault::none, "index.dat written without its header lines");
  return files;
}

}  // namespace
}  // namespace memora::fuzzing

// The first byte chooses the kind of file (its value modulo 5), HTML fields (0x10) and a header
// row (0x20 says none, 0x40 says one); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora::fuzzing;
  if (size == 0) return 0;
  const fs::path source = collection().parent_path() / "input.txt";
  empty_collection();
  std::string utf8(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream(source, std::ios::binary | std::ios::trunc) << utf8;

  ImportOptions options;
  options.kind = kKinds[data[0] % 5];
  if (data[0] & 0x10) options.delimited.html = true;
  if (data[0] & 0x20) options.delimited.header_row = false;
  if (data[0] & 0x40) options.delimited.header_row = true;

  std::optional<std::vector<CardLines>> meant;
  try {
    meant = meant_cards(deck_of(utf8, options));
  } catch (const FileRefused&) {
  }
  std::vector<FileOutcome> outcomes = import_files({{source.string(), std::nullopt}}, options);
  require(!outcomes.empty(), "no outcome for the file");
  if (!outcomes.front().imported()) return 0;
  require(meant.has_value(), "a file its reader refuses was imported");

  std::vector<CardLines> read_back;
  std::vector<std::string> listed = listed_data_files();
  for (const FileOutcome& outcome : outcomes) {
    require(outcome.imported(), "one part of a file imported, another refused");
    bool is_listed = false;
    for (const std::string& name : listed) is_listed = is_listed || name == outcome.data_file;
    require(is_listed, "index.dat does not list " + outcome.data_file);
    std::vector<CardLines> cards = cards_read_back(outcome.data_file);
    require(static_cast<int>(cards.size()) == outcome.questions,
            outcome.data_file + " holds another number of questions than reported");
    read_back.insert(read_back.end(), cards.begin(), cards.end());
  }
  require(read_back.size() == meant->size(), "cards lost or made up between reader and file");
  for (std::size_t c = 0; c < read_back.size(); ++c) {
    require(read_back[c] == (*meant)[c], "card " + std::to_string(c + 1) + " reads back otherwise");
  }
  return 0;
}
