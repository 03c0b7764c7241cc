#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace memora::import {

// A card template of a note type.
struct CardTemplate {
  std::string name;
  int ord = 0;
  std::string question_format;
  std::string answer_format;
};

struct NoteType {
  std::string name;
  bool cloze = false;
  std::vector<std::string> field_names;  // in field order
  std::vector<CardTemplate> templates;   // in template order
};

struct PackageNote {
  std::int64_t id = 0;
  std::int64_t note_type = 0;
  std::string tags;                 // blank-separated
  std::vector<std::string> fields;  // UTF-8 HTML, in the note type's field order
};

struct PackageCard {
  std::int64_t id = 0;
  std::int64_t note = 0;
  std::int64_t deck = 0;
  std::int64_t original_deck = 0;  // the deck before a filtered deck took it, or 0
  int ord = 0;                     // the template's, or the cloze number minus one
  int type = 0;                    // 0 new, 1 learning, 2 review, 3 relearning
  int queue = 0;                   // -3, -2 buried, -1 suspended, 0 new, 1..3 in study
};

// A row of the review history.
struct PackageReview {
  std::int64_t time = 0;  // ms since 1970, UTC
  std::int64_t card = 0;
  int ease = 0;  // 1..4; 0 a manual change
  std::int64_t interval = 0;
  std::int64_t factor = 0;
  std::int64_t answer_ms = 0;
  int type = 0;  // 0 learning, 1 review, 2 relearning, 3 filtered, 4 manual, 5 rescheduled
};

// What a package's collection database holds, read whole.
struct PackageCollection {
  int schema = 0;  // col.ver
  std::map<std::int64_t, NoteType> note_types;
  std::map<std::int64_t, std::string> decks;  // full names, levels joined by "::"
  std::vector<PackageNote> notes;             // by id
  std::vector<PackageCard> cards;
  std::vector<PackageReview> reviews;  // by card, then time
};

// A note's fields are read up to this size in all: 16 MB, far more than a question shows.
inline constexpr std::size_t kMostNoteBytes = 16u << 20;

// Reads the collection database at path (read-only, with SQLite's defensive settings: no
// extension loading, no trusted schema, no triggers or views run), in either schema: the older
// (11), whose note types and decks are JSON in col, or the newer (18), with tables of their own
// and protobuf configs, whose text columns use the collation "unicase". Throws FileRefused,
// naming member, when the database is damaged, is no collection, says one schema and holds the
// other, or holds a note larger than kMostNoteBytes.
PackageCollection read_package_collection(const std::string& path, const std::string& member);

}  // namespace memora::import
