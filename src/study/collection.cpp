#include "study/collection.hpp"

#include <sys/stat.h>

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/catalogue.hpp"
#include "data/chosen_data_file.hpp"
#include "data/data_line.hpp"
#include "data/index_lines.hpp"
#include "encoding/cp932.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "textfile/input_file.hpp"

namespace memora::study {

namespace {

// index.dat's entries in file order, as MEMORA reads them.
std::vector<CatalogueEntry> read_index_entries() {
  InputFile index;
  index.open("index.dat");
  IndexLineReader reader;
  std::vector<CatalogueEntry> entries;
  while (std::optional<std::string> line = index.read_line()) {
    IndexLine read = reader.next(*line);
    if (read.kind == IndexLineKind::not_an_entry) {
      throw Failure('F', "index.dat: line " + std::to_string(read.number) +
                             " is neither an entry line nor a comment, so the file is malformed");
    }
    if (read.entry) entries.push_back(std::move(*read.entry));
  }
  if (reader.at_end() == IndexFault::ends_before_screen_height) {
    throw Failure('D', "index.dat ends before its second header line");
  }
  return entries;
}

bool chosen(const std::string& data_file_name, const std::vector<std::string>& names) {
  if (names.empty()) return true;
  std::string normalised = normalise_file_name(data_file_name);
  for (const std::string& name : names) {
    // An empty name matches nothing, so a list holding only empty names chooses no deck, while an
    // empty list chooses them all.
    if (!name.empty() && equal_ignoring_ascii_case(normalise_file_name(name), normalised)) {
      return true;
    }
  }
  return false;
}

// The cards of one DATA file, by the conversion's marker rules: a question marker line starts a
// question, an answer marker line ends its text; lines before the first question belong to none.
void read_deck_cards(const Deck& deck, std::uint32_t deck_index, std::vector<Card>& cards) {
  InputFile file;
  file.open(deck.data_file_name);
  std::unordered_map<std::uint64_t, int> occurrences;  // text hash -> questions with that text
  std::vector<std::string> question;
  bool in_question_text = false;
  std::uint32_t number = 0;
  std::uint64_t marker_position = 0;

  auto finish_question = [&] {
    if (number == 0) return;
    int occurrence = ++occurrences[question_text_hash(question)];
    cards.push_back({card_id(deck.data_file_name, question, occurrence), deck_index, number,
                     marker_position, static_cast<std::uint32_t>(occurrence)});
    question.clear();
  };

  std::string storage;  // a line's bytes where the block read does not hold it whole
  for (;;) {
    std::uint64_t position = file.position();
    // A view: only the lines of a question's text are copied.
    std::optional<std::string_view> line = file.read_line(storage);
    if (!line) break;
    switch (classify_data_line(*line)) {
      case DataLineKind::question_marker:
        finish_question();
        ++number;
        marker_position = position;
        in_question_text = true;
        break;
      case DataLineKind::answer_marker:
        in_question_text = false;
        break;
      case DataLineKind::text:
        if (in_question_text) question.emplace_back(*line);
        break;
    }
  }
  finish_question();
}

}  // namespace

Collection read_collection(const std::vector<std::string>& chosen_data_files) {
  Collection collection;
  std::unordered_set<std::string> seen;
  std::set<std::pair<dev_t, ino_t>> files_seen;
  for (const CatalogueEntry& entry : read_index_entries()) {
    Deck deck;
    try {
      deck.data_file_name = choose_data_file(entry).data_file_name;
    } catch (const Failure& failure) {
      collection.warnings.push_back(std::string("index.dat: ") + failure.what());
      continue;
    }
    collection.listed_files.push_back(host_path(normalise_file_name(deck.data_file_name)));
    if (!chosen(deck.data_file_name, chosen_data_files)) continue;
    // One file under other names (./deck.dat, sub/../deck.dat, a link) is one deck too.
    struct stat status {};
    if (::stat(collection.listed_files.back().c_str(), &status) == 0 &&
        !files_seen.emplace(status.st_dev, status.st_ino).second) {
      continue;
    }
    std::string key = ascii_case_key(normalise_file_name(deck.data_file_name));
    if (!seen.insert(key).second) continue;  // one file listed twice is one deck
    deck.label = entry.label;
    deck.title = entry.title;
    std::size_t first_card = collection.cards.size();
    try {
      read_deck_cards(deck, static_cast<std::uint32_t>(collection.decks.size()), collection.cards);
    } catch (const Failure& failure) {
      collection.cards.resize(first_card);
      collection.warnings.push_back(failure.what());
      continue;
    }
    collection.decks.push_back(std::move(deck));
  }
  return collection;
}

namespace {

// The text of the question whose marker line is at position; nothing when no question marker
// line is there.
std::optional<CardText> card_text_at(const Deck& deck, std::uint64_t position) {
  InputFile file;
  file.open_at(deck.data_file_name, position);
  CardText text;
  std::optional<std::string> marker = file.read_line();
  if (!marker || classify_data_line(*marker) != DataLineKind::question_marker) return std::nullopt;
  text.question_number = question_number_of(*marker);
  bool in_answer = false;
  while (std::optional<std::string> line = file.read_line()) {
    DataLineKind kind = classify_data_line(*line);
    if (kind == DataLineKind::question_marker) break;
    if (kind == DataLineKind::answer_marker && !in_answer) {
      in_answer = true;
      continue;
    }
    (in_answer ? text.answer : text.question).push_back(std::move(*line));
  }
  return text;
}

bool is_text_of(const CardText& text, const Deck& deck, const Card& card) {
  return card_id(deck.data_file_name, text.question, static_cast<int>(card.occurrence)) == card.id;
}

}  // namespace

std::optional<CardText> read_card_text(const Deck& deck, const Card& card) {
  std::optional<CardText> text = card_text_at(deck, card.marker_position);
  if (text && is_text_of(*text, deck, card)) return text;
  // The file has changed: the question is found again by its id, wherever it is now.
  std::vector<Card> now;
  read_deck_cards(deck, card.deck, now);
  for (const Card& found : now) {
    if (found.id != card.id) continue;
    text = card_text_at(deck, found.marker_position);
    if (text && is_text_of(*text, deck, card)) return text;
  }
  return std::nullopt;
}

}  // namespace memora::study
