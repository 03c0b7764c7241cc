#include "import/package/package_reader.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "import/datafile/data_file_text.hpp"
#include "import/markup/html_text.hpp"
#include "import/package/card_template.hpp"
#include "import/package/package_archive.hpp"
#include "import/package/package_collection.hpp"
#include "import/source/findings.hpp"
#include "review/data_file_questions.hpp"
#include "textfile/numbers.hpp"

namespace memora::import {

namespace {

// Whether a line is sure to be read back from its UTF-8 as the same characters, one for one:
// printable characters only, no control character, line end, byte order mark or surrogate.
bool reads_back_plain(const SourceText& line) {
  return std::all_of(line.begin(), line.end(), [](const SourceChar& c) {
    return (c.code >= 0x20 && c.code < 0x7F) || (c.code >= 0xA0 && c.code < 0xD800) ||
           (c.code >= 0xE000 && c.code <= 0x10FFFF && c.code != 0xFEFF);
  });
}

// The lines of a deck's text, ends[first] to ends[first + count - 1], as characters.
std::vector<SourceText> text_lines(const PackageDeck& deck, const std::vector<std::size_t>& ends,
                                   std::size_t first, std::size_t count) {
  std::vector<SourceText> lines;
  for (std::size_t n = first; n < first + count; ++n) {
    std::size_t begin = n == 0 ? 0 : ends[n - 1];
    lines.push_back(unpositioned(std::string_view(deck.text.data() + begin, ends[n] - begin)));
  }
  return lines;
}

// Calls line for each line of UTF-8 lines joined by '\n': none for an empty text.
template <class Line>
void for_each_line(std::string_view utf8, Line line) {
  if (utf8.empty()) return;
  for (std::size_t begin = 0;;) {
    std::size_t end = utf8.find('\n', begin);
    line(utf8.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) return;
    begin = end + 1;
  }
}

// A side of a card made text: its UTF-8 lines joined by '\n' (as_utf8) when each reads back as
// the same characters, most sides of most decks; else its lines of characters.
struct SideText {
  bool as_utf8 = false;
  std::string utf8;
  std::vector<SourceText> lines;
  // Made from its bytes, with no markup to undo: the same text on either side of a card.
  bool either_side = false;

  bool empty() const { return as_utf8 ? utf8.empty() : lines.empty(); }
  std::size_t line_count() const {
    if (!as_utf8) return lines.size();
    std::size_t count = 0;
    for_each_line(utf8, [&](std::string_view) { ++count; });
    return count;
  }
  // Its lines as characters.
  std::vector<SourceText> character_lines() const {
    if (!as_utf8) return lines;
    std::vector<SourceText> made;
    for_each_line(utf8, [&](std::string_view line) { made.push_back(unpositioned(line)); });
    return made;
  }
};

// Whether lines of UTF-8 joined by '\n' would each pass reads_back_plain, and none holds markup
// to undo. In text that is well-formed UTF-8 the characters reads_back_plain refuses are bytes
// of their own: control characters and markup of one byte, the C1 control characters (0xC2 0x80
// to 0xC2 0x9F), the byte order mark (0xEF 0xBB 0xBF) and surrogates (0xED 0xA0 on), whose
// leads the table sends to a look at the bytes after.
bool holds_plain_lines(std::string_view utf8) {
  enum : unsigned char { kPlain, kRefused, kLead };
  static constexpr std::array<unsigned char, 256> kKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (char32_t byte = 0; byte < 0x80; ++byte) {
      bool control = (byte < 0x20 && byte != '\n') || byte == 0x7F;
      if (control || begins_line_markup(byte)) kinds[byte] = kRefused;
    }
    for (int byte : {0xC2, 0xED, 0xEF}) kinds[byte] = kLead;
    return kinds;
  }();
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char kind = kKinds[bytes[i]];
    if (kind == kPlain) continue;
    if (kind == kRefused) return false;
    const unsigned char next = i + 1 < size ? bytes[i + 1] : 0;
    if (bytes[i] == 0xC2 && next < 0xA0) return false;
    if (bytes[i] == 0xED && next >= 0xA0) return false;
    if (bytes[i] == 0xEF && next == 0xBB && i + 2 < size && bytes[i + 2] == 0xBF) return false;
  }
  return true;
}

// Adds a card to the deck. While every line read back is the same, the deck's cards are held as
// their UTF-8 text, a third or less of the memory of their characters, and encoded straight
// from it; the first card that is not turns the deck's cards into cards of characters.
void add_card(PackageDeck& deck, std::vector<std::size_t>& ends, const SideText& question,
              const SideText& answer) {
  if (deck.deck.cards.empty() && question.as_utf8 && answer.as_utf8) {
    deck.deck.plain_cards.push_back({ends.size(), question.line_count(), answer.line_count(), 0});
    for (const SideText* side : {&question, &answer}) {
      for_each_line(side->utf8, [&](std::string_view line) {
        deck.text.insert(deck.text.end(), line.begin(), line.end());
        ends.push_back(deck.text.size());
      });
    }
    return;
  }
  if (!deck.deck.plain_cards.empty()) {
    deck.deck.cards.reserve(deck.deck.plain_cards.capacity());
    for (const PlainCard& held : deck.deck.plain_cards) {
      deck.deck.cards.push_back(
          {text_lines(deck, ends, held.first, held.question_lines),
           text_lines(deck, ends, held.first + held.question_lines, held.answer_lines)});
    }
    deck.deck.plain_cards = {};
    deck.text = {};
    ends = {};
  }
  deck.deck.cards.push_back({question.character_lines(), answer.character_lines()});
}

// The deck's plain cards' lines, viewing its text, which no longer grows.
void view_lines(PackageDeck& deck, const std::vector<std::size_t>& ends) {
  deck.deck.plain_lines.reserve(ends.size());
  std::size_t begin = 0;
  for (std::size_t end : ends) {
    deck.deck.plain_lines.push_back(
        {std::string_view(deck.text.data() + begin, end - begin), {0, 0}, -1});
    begin = end;
  }
}

bool ends_with_ignoring_case(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != end[i]) return false;
  }
  return true;
}

constexpr int kSuspended = -1;

// Whether html_to_text would give the text as it is: no tag, no reference, and no white space
// but single blanks between words. Most fields of most decks are such words.
bool is_plain_text(std::string_view html) {
  if (html.empty() || html.front() == ' ' || html.back() == ' ') return false;
  char before = 0;
  for (char c : html) {
    if (c == '<' || c == '&' || c == '\t' || c == '\n' || c == '\r' || c == '\f') return false;
    if (c == ' ' && before == ' ') return false;
    before = c;
  }
  return true;
}

// The lines of text a rendered side shows.
std::vector<SourceText> side_lines(std::string_view html, FuriganaStyle style, long note) {
  SourceText text;
  try {
    text = unpositioned(html);
  } catch (const FileRefused& refused) {
    throw FileRefused({0, 0}, "note " + std::to_string(note) + ": " + refused.what());
  }
  std::vector<SourceText> lines;
  if (is_plain_text(html)) {
    lines.push_back(std::move(text));
    return lines;
  }
  return split_lines(html_to_text(text, style));
}

// A rendered side made text, into side (its memory used again), its markup undone as the
// question or the answer side. A side unpositioned reads as it stands is made text from its
// bytes, without its characters; one whose text then reads back otherwise or holds markup is
// made again from its characters, as any other.
void make_side_text(std::string_view html, FuriganaStyle style, long note, bool question,
                    SideText& side) {
  side.lines.clear();
  if (reads_as_it_stands(html)) {
    if (is_plain_text(html)) {
      side.utf8.assign(html);
    } else {
      html_to_utf8(html, style, side.utf8);
    }
    if (holds_plain_lines(side.utf8)) {
      side.as_utf8 = true;
      side.either_side = true;
      return;
    }
  }
  side.either_side = false;
  side.lines = marked_up(side_lines(html, style, note), style, question);
  // Held as UTF-8 all the same when its lines read back so; a lone empty line is not held so.
  side.as_utf8 = std::all_of(side.lines.begin(), side.lines.end(), reads_back_plain) &&
                 !(side.lines.size() == 1 && side.lines[0].empty());
  side.utf8.clear();
  if (!side.as_utf8) return;
  for (std::size_t n = 0; n < side.lines.size(); ++n) {
    if (n > 0) side.utf8 += '\n';
    side.utf8 += to_utf8(side.lines[n]);
  }
  side.lines.clear();
}

// Counts of what was left out, for the summary.
struct LeftOut {
  std::size_t cloze_without_deletion = 0;
  std::size_t empty_question = 0;
  std::size_t without_note = 0;
};

}  // namespace

bool is_package_file(const std::string& path) {
  return ends_with_ignoring_case(path, ".apkg") || ends_with_ignoring_case(path, ".colpkg") ||
         begins_like_zip(path);
}

Package read_package(const std::string& path, FuriganaStyle style) {
  PackageCollection collection;
  {
    ExtractedCollection extracted = extract_collection(path);
    collection = read_package_collection(extracted.path(), extracted.member());
  }
  return package_of(collection, style);
}

Package package_of(const PackageCollection& collection, FuriganaStyle style) {
  // The notes by id, as the database gives them (a database whose ids are not all numbers may
  // give them otherwise: then they are sorted here); the first note of an id is the one.
  std::vector<const PackageNote*> notes_by_id;
  notes_by_id.reserve(collection.notes.size());
  for (const PackageNote& note : collection.notes) notes_by_id.push_back(&note);
  auto by_id = [](const PackageNote* a, const PackageNote* b) { return a->id < b->id; };
  if (!std::is_sorted(notes_by_id.begin(), notes_by_id.end(), by_id)) {
    std::stable_sort(notes_by_id.begin(), notes_by_id.end(), by_id);
  }
  auto note_of = [&](std::int64_t id) -> const PackageNote* {
    auto found = std::lower_bound(
        notes_by_id.begin(), notes_by_id.end(), id,
        [](const PackageNote* note, std::int64_t wanted) { return note->id < wanted; });
    return found != notes_by_id.end() && (*found)->id == id ? *found : nullptr;
  };
  auto deck_name = [&](const PackageCard& card) {
    std::int64_t id = card.original_deck != 0 ? card.original_deck : card.deck;
    auto found = collection.decks.find(id);
    return found != collection.decks.end() ? found->second : "deck " + std::to_string(id);
  };
  // The order they would be shown new in: by deck, then note, then template. Decks are sorted
  // by name once and cards by their deck's place.
  std::map<std::string, std::size_t> deck_places;
  std::vector<std::string> deck_names;
  std::vector<std::size_t> card_decks;
  card_decks.reserve(collection.cards.size());
  // Each deck id's place, its name looked up once.
  std::unordered_map<std::int64_t, std::size_t> id_places;
  for (const PackageCard& card : collection.cards) {
    std::int64_t id = card.original_deck != 0 ? card.original_deck : card.deck;
    auto [known, first] = id_places.try_emplace(id, 0);
    if (first) {
      auto [at, added] = deck_places.emplace(deck_name(card), deck_names.size());
      if (added) deck_names.push_back(at->first);
      known->second = at->second;
    }
    card_decks.push_back(known->second);
  }
  std::vector<std::size_t> rank(deck_names.size());
  std::size_t next = 0;
  for (const auto& [name, place] : deck_places) rank[place] = next++;
  // The keys are held beside the card, so that sorting compares without reaching for it.
  struct Placed {
    std::size_t deck;  // its rank by name
    std::int64_t note;
    int ord;
    const PackageCard* card;
  };
  std::vector<Placed> placed;
  placed.reserve(collection.cards.size());
  for (std::size_t i = 0; i < collection.cards.size(); ++i) {
    const PackageCard& card = collection.cards[i];
    placed.push_back({rank[card_decks[i]], card.note, card.ord, &card});
  }
  std::vector<std::string> names_by_rank(deck_names.size());
  for (std::size_t place = 0; place < deck_names.size(); ++place) {
    names_by_rank[rank[place]] = deck_names[place];
  }
  // Rows of the same note and template, which no real package has, keep the order of the
  // table, so that the order is the same however it is reached. The rows of most packages are in
  // that order already, their cards made note by note: they are only looked over.
  auto before = [](const Placed& a, const Placed& b) {
    if (a.deck != b.deck) return a.deck < b.deck;
    if (a.note != b.note) return a.note < b.note;
    if (a.ord != b.ord) return a.ord < b.ord;
    return a.card < b.card;
  };
  if (!std::is_sorted(placed.begin(), placed.end(), before)) {
    std::sort(placed.begin(), placed.end(), before);
  }

  Package package;
  LeftOut left_out;
  std::vector<std::string> problems;
  std::unordered_map<std::int64_t, std::vector<PackageReview>> rows;
  for (const PackageReview& review : collection.reviews) rows[review.card].push_back(review);
  std::size_t rows_left_out = 0;

  // The cards of each deck, which its DATA files hold at most: room is made for them at once.
  std::vector<std::size_t> deck_sizes(deck_names.size());
  // And room for their text: twice the bytes of their notes' fields, a side of each, which is
  // seldom less. Room reserved and never written costs nothing; a deck of more grows as it needs.
  std::vector<std::size_t> deck_bytes(deck_names.size());
  for (const Placed& item : placed) {
    ++deck_sizes[item.deck];
    const PackageNote* note = note_of(item.note);
    if (!note) continue;
    for (const std::string& field : note->fields) deck_bytes[item.deck] += 2 * field.size();
  }
  // Set again for every card; its strings keep their room from card to card.
  TemplateValues values;
  // Each template's question and answer formats, read once.
  std::unordered_map<const CardTemplate*, std::pair<ParsedFormat, ParsedFormat>> formats;
  // The sides of the note at hand already made text, while more of its cards follow: a reversed
  // card shows the fields its note's first card showed. A side with markup undone is made for
  // the side it was made as (a question of sounds alone shows their names).
  struct MadeSide {
    std::string html;
    bool question;
    SideText text;
  };
  // The first sides_made of them are the note's; the others keep their memory for the next.
  std::vector<MadeSide> note_sides;
  std::size_t sides_made = 0;
  // Each card's sides rendered and made text, their memory used again for the next.
  RenderedSide question;
  RenderedSide answer;
  SideText question_text;
  SideText answer_text;
  // Where each line of each deck's text ends, until the text is whole and its lines can view it.
  std::vector<std::vector<std::size_t>> line_ends;
  for (std::size_t index = 0; index < placed.size(); ++index) {
    const Placed& item = placed[index];
    const PackageCard& card = *item.card;
    if (index == 0 || placed[index - 1].note != item.note) sides_made = 0;
    const bool more_of_note = index + 1 < placed.size() && placed[index + 1].note == item.note;
    auto make_text = [&](std::string_view html, bool as_question, SideText& text) {
      for (std::size_t k = 0; k < sides_made; ++k) {
        const MadeSide& side = note_sides[k];
        if (side.html == html && (side.text.either_side || side.question == as_question)) {
          text = side.text;
          return;
        }
      }
      make_side_text(html, style, card.note, as_question, text);
      if (!more_of_note) return;
      if (sides_made == note_sides.size()) note_sides.emplace_back();
      MadeSide& made = note_sides[sides_made++];
      made.html.assign(html);
      made.question = as_question;
      made.text = text;
    };
    const PackageNote* note_at = note_of(card.note);
    auto type_at =
        !note_at ? collection.note_types.end() : collection.note_types.find(note_at->note_type);
    if (type_at == collection.note_types.end()) {
      ++left_out.without_note;
      continue;
    }
    const PackageNote& note = *note_at;
    const NoteType& type = type_at->second;
    const CardTemplate* chosen = nullptr;
    for (const CardTemplate& made : type.templates) {
      if (type.cloze || made.ord == card.ord) {
        chosen = &made;
        break;
      }
    }
    if (!chosen) {
      ++left_out.without_note;
      continue;
    }
    values.front_side.reset();
    values.field_names = &type.field_names;
    values.fields = &note.fields;
    values.tags = note.tags;
    const std::string& deck_of_card = names_by_rank[item.deck];
    values.deck = deck_of_card;
    values.card = chosen->name;
    values.note_type = type.name;
    values.cloze_number = type.cloze ? card.ord + 1 : 0;
    try {
      auto [at, added] = formats.try_emplace(chosen);
      if (added) {
        at->second = {parse_format(chosen->question_format), parse_format(chosen->answer_format)};
        resolve_names(at->second.first, type.field_names);
        resolve_names(at->second.second, type.field_names);
      }
      render_side(at->second.first, values, true, question);
      // The question is lent to the answer side as its FrontSide, not copied.
      values.front_side = std::move(question.html);
      render_side(at->second.second, values, false, answer);
      question.html = std::move(*values.front_side);
    } catch (const TemplateRefused& refused) {
      throw FileRefused({0, 0}, "note " + std::to_string(note.id) + ", note type \"" + type.name +
                                    "\", template \"" + chosen->name + "\": " + refused.what());
    }
    for (const RenderedSide* side : {&question, &answer}) {
      for (const std::string& problem : side->problems) {
        std::string text =
            "note type \"" + type.name + "\", template \"" + chosen->name + "\": " + problem;
        if (std::find(problems.begin(), problems.end(), text) == problems.end()) {
          problems.push_back(text);
        }
      }
    }
    if (type.cloze && !question.cloze_shown) {
      ++left_out.cloze_without_deletion;
      continue;
    }
    make_text(question.html, true, question_text);
    make_text(answer_proper(answer.html), false, answer_text);
    if (question_text.empty()) {
      ++left_out.empty_question;
      continue;
    }
    if (package.decks.empty() || package.decks.back().name != deck_of_card) {
      package.decks.push_back({deck_of_card, {}, {}, {}, {}});
      package.decks.back().deck.plain_cards.reserve(deck_sizes[item.deck]);
      package.decks.back().marks.reserve(deck_sizes[item.deck]);
      package.decks.back().text.reserve(deck_bytes[item.deck]);
      line_ends.emplace_back();
    }
    PackageDeck& deck = package.decks.back();
    add_card(deck, line_ends.back(), question_text, answer_text);
    deck.marks.push_back({card.id, card.queue == kSuspended, card.queue < kSuspended});
    auto card_rows = rows.find(card.id);
    CardHistory history = card_history(
        card_rows == rows.end() ? std::vector<PackageReview>{} : card_rows->second, card.type);
    rows_left_out += history.left_out;
    deck.marks.back().incomplete_history = history.incomplete;
    if (!history.reviews.empty() || history.incomplete) {
      package.history.emplace(card.id, std::move(history));
    }
  }
  if (package.decks.empty()) {
    throw FileRefused({0, 0}, "the package holds no card to import (" +
                                  counted(static_cast<int>(collection.cards.size()), "card row") +
                                  ", none of them a question)");
  }
  for (std::size_t d = 0; d < package.decks.size(); ++d) {
    PackageDeck& deck = package.decks[d];
    deck.deck.title = unpositioned(deck.name);
    view_lines(deck, line_ends[d]);
  }
  if (left_out.cloze_without_deletion > 0) {
    package.notes.push_back(
        "left out " + counted(static_cast<int>(left_out.cloze_without_deletion), "cloze card") +
        " whose number has no deletion");
  }
  if (left_out.empty_question > 0) {
    package.notes.push_back("left out " +
                            counted(static_cast<int>(left_out.empty_question), "card") +
                            " with an empty question");
  }
  if (left_out.without_note > 0) {
    package.notes.push_back("left out " + counted(static_cast<int>(left_out.without_note), "card") +
                            " without its note, note type or template");
  }
  for (const std::string& problem : problems) package.notes.push_back(problem + ", rendered empty");
  if (rows_left_out > 0) {
    package.notes.push_back("left out " + counted(static_cast<int>(rows_left_out), "review row") +
                            " that FSRS does not count (manual changes, cram reviews, reviews "
                            "before a reset)");
  }
  return package;
}

std::vector<std::string> marked_card_notes(const PackageDeck& deck, std::size_t parts,
                                           bool history) {
  constexpr std::size_t kNamed = 10;
  struct Kind {
    bool PackageCardMark::*marked;
    const char* what;
    const char* after;
    std::vector<std::string> named = {};
    std::size_t count = 0;
  };
  std::vector<Kind> kinds = {
      {&PackageCardMark::suspended, "suspended card",
       history ? "imported suspended" : "imported to study as any other (--no-history)"},
      {&PackageCardMark::buried, "buried card", "imported to study as any other"},
      {&PackageCardMark::incomplete_history, "card",
       "with an incomplete history (its first reviews were deleted): imported with the reviews "
       "it has"}};
  for (std::size_t index = 0; index < deck.marks.size() && index < deck.places.size(); ++index) {
    const QuestionPlace& place = deck.places[index];
    for (Kind& kind : kinds) {
      if (!(deck.marks[index].*kind.marked)) continue;
      std::string marker = question_marker(place.number);
      marker.pop_back();
      if (parts > 1) marker += " of part " + std::to_string(place.part + 1);
      if (kind.named.size() < kNamed) kind.named.push_back(marker);
      ++kind.count;
    }
  }
  std::vector<std::string> notes;
  for (const Kind& kind : kinds) {
    if (kind.count == 0) continue;
    std::string text = counted(static_cast<long>(kind.count), kind.what) + " (";
    for (std::size_t i = 0; i < kind.named.size(); ++i) text += (i > 0 ? ", " : "") + kind.named[i];
    notes.push_back(text + (kind.count > kind.named.size() ? ", ...) " : ") ") + kind.after);
  }
  return notes;
}

std::vector<std::string> record_history(const Package& package,
                                        const std::vector<std::vector<std::string>>& deck_files,
                                        const std::filesystem::path& directory, bool write) {
  std::size_t with_history = 0;
  std::size_t reviews = 0;
  for (const auto& [card, history] : package.history) {
    with_history += history.reviews.empty() ? 0 : 1;
    reviews += history.reviews.size();
  }
  if (!write) {
    if (reviews == 0) return {};
    return {"the history of " + counted(static_cast<long>(reviews), "review") +
            " left out (--no-history)"};
  }
  std::vector<CardToRecord> recorded;
  for (std::size_t d = 0; d < deck_files.size() && d < package.decks.size(); ++d) {
    const PackageDeck& deck = package.decks[d];
    bool any = std::any_of(deck.marks.begin(), deck.marks.end(), [&](const PackageCardMark& mark) {
      return mark.suspended || package.history.count(mark.card) > 0;
    });
    if (!any) continue;
    // The ids of the questions written, by their place.
    std::vector<std::vector<study::CardId>> ids(deck_files[d].size());
    for (std::size_t part = 0; part < deck_files[d].size(); ++part) {
      const std::string& name = deck_files[d][part];
      study::for_each_data_file_question(
          (directory / name).string(), name,
          [&](const study::DataFileQuestion& question) { ids[part].push_back(question.id); });
    }
    for (std::size_t index = 0; index < deck.marks.size() && index < deck.places.size(); ++index) {
      const PackageCardMark& mark = deck.marks[index];
      const QuestionPlace& place = deck.places[index];
      auto found = package.history.find(mark.card);
      const CardHistory* history = found != package.history.end() ? &found->second : nullptr;
      if (!history && !mark.suspended) continue;
      if (place.part >= ids.size() || place.number < 1 ||
          static_cast<std::size_t>(place.number) > ids[place.part].size()) {
        continue;  // a DATA file changed since it was written: its cards are not known
      }
      recorded.push_back({ids[place.part][static_cast<std::size_t>(place.number) - 1],
                          deck_files[d][place.part], history, mark.suspended});
    }
  }
  std::vector<std::string> notes;
  try {
    HistoryWritten written = write_history(directory.string(), recorded);
    if (reviews > 0) {
      std::string text = "history: " + counted(static_cast<long>(written.added), "review") +
                         " of " + counted(static_cast<long>(with_history), "card") +
                         " written to the review log";
      if (written.present > 0) {
        text += ", " + counted(static_cast<long>(written.present), "review") + " there already";
      }
      notes.push_back(text);
    }
    notes.insert(notes.end(), written.warnings.begin(), written.warnings.end());
  } catch (const std::exception& error) {
    notes.push_back(std::string("the history was not written: ") + error.what() +
                    "; import the package again to add it (no review is added twice)");
  }
  return notes;
}

}  // namespace memora::import
