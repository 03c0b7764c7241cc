#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "review/card_id.hpp"

namespace memora::study {

// A DATA file index.dat lists, as a deck of cards.
struct Deck {
  std::string data_file_name;  // as index.dat gives it (CP932), the name the log records
  std::string label;
  std::string title;
};

// One question of a DATA file. Its text is not kept: the screen reads it from the file when it
// shows the card, so that a large collection costs a few bytes a card.
struct Card {
  CardId id = 0;
  std::uint32_t deck = 0;             // index into Collection::decks
  std::uint32_t number = 0;           // its place among the file's questions, from 1
  std::uint64_t marker_position = 0;  // byte offset of its question marker line
  std::uint32_t occurrence = 1;       // among the file's questions of the same text, from 1
};

struct Collection {
  std::vector<Deck> decks;
  std::vector<Card> cards;                // decks in index.dat's order, questions in file order
  std::vector<std::string> warnings;      // DATA files that cannot be read, names that name none
  std::vector<std::string> listed_files;  // the host path of every DATA file index.dat lists
};

// Reads index.dat of the current directory and the DATA files it lists; with names, only the
// entries whose DATA file has one of them (compared as MEMORA compares file names). Entries that
// name one file, by one name or by several, are one deck. A missing or malformed index.dat raises
// Failure; a DATA file that cannot be read is a warning and no deck.
Collection read_collection(const std::vector<std::string>& chosen_data_files);

// A card's text as the DATA file holds it now.
struct CardText {
  std::string question_number;  // from its marker line
  std::vector<std::string> question;
  std::vector<std::string> answer;
};

// The text is checked against the card's id: when the file has changed since it was read, the
// card is looked for again in the whole file, and nothing is given when the file no longer holds
// its question. Raises Failure when the file cannot be read.
std::optional<CardText> read_card_text(const Deck& deck, const Card& card);

}  // namespace memora::study
