#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import/datafile/data_file_text.hpp"
#include "import/markup/card_markup.hpp"
#include "import/package/package_collection.hpp"
#include "import/package/package_history.hpp"
#include "import/source/deck.hpp"

namespace memora::import {

// Whether a file is read as a flash-card package: its name ends in .apkg or .colpkg (any case),
// or it is a zip archive of another name.
bool is_package_file(const std::string& path);

// What a package card became, beside its question in the deck.
struct PackageCardMark {
  std::int64_t card = 0;  // the package's card id
  bool suspended = false;
  bool buried = false;
  bool incomplete_history = false;
};

// One deck of a package, as the cards of one source.
struct PackageDeck {
  std::string name;  // the full name, levels joined by "::"
  // Its cards, in the order they would be shown new: plain cards viewing text, or, when a line
  // of one would not read back as the same characters, cards of characters.
  Deck deck;
  std::vector<char> text;              // the UTF-8 lines its plain cards view, one after the other
  std::vector<PackageCardMark> marks;  // one per card of deck, in its order
  std::vector<QuestionPlace> places;   // where each card went among the DATA files, once written
};

// What a package holds for the collection.
struct Package {
  std::vector<PackageDeck> decks;               // by name
  std::map<std::int64_t, CardHistory> history;  // by package card id, the cards with rows
  std::vector<std::string> notes;               // for the summary: rows left out, templates
};

// Reads a package: its newest collection, every card row rendered from its note's template into
// a question (the question side) and an answer (what follows "<hr id=answer>" on the answer
// side), HTML made text as memora-import makes it of any export, furigana written as style says;
// each card goes to the deck it belongs to (the one it came from, when a filtered deck holds it
// now). A card that is no question (a cloze card whose number has no deletion, an empty question,
// a row without its note or template) is left out and counted in notes. Throws FileRefused when
// the package cannot be read or holds no card.
Package read_package(const std::string& path, FuriganaStyle style);
// The same of a collection read already.
Package package_of(const PackageCollection& collection, FuriganaStyle style);

// What the summary says of a deck's suspended and buried cards and those of incomplete history, by
// their question numbers in the deck's `parts` DATA files (deck.places). Suspended cards are
// imported suspended when the review log is written (history), as any card when it is not.
std::vector<std::string> marked_card_notes(const PackageDeck& deck, std::size_t parts,
                                           bool history);

// Writes the package's review history and its cards' suspensions to the collection's review log
// (write_history), under the ids memora-study gives the questions of the DATA files written;
// deck_files holds each deck's DATA files, in the order of package.decks, inside directory, and
// each deck's places where its cards went. Gives the summary's notes: what was written and what
// was there already, or why nothing was. With write false (--no-history) the logs are left alone
// and the notes say so.
std::vector<std::string> record_history(const Package& package,
                                        const std::vector<std::vector<std::string>>& deck_files,
                                        const std::filesystem::path& directory, bool write);

}  // namespace memora::import
