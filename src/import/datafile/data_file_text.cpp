#include "import/datafile/data_file_text.hpp"

#include <functional>
#include <span>

#include "data/data_line.hpp"
#include "data/work_file_limits.hpp"
#include "import/datafile/line_wrap.hpp"
#include "import/markup/card_markup.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

namespace {

// encoded holds one line's CP932 form at a time, its memory used again for each line.
void append_wrapped(const std::vector<SourceText>& text, TextEncoder& encoder, EncodedLine& encoded,
                    DataLines& lines) {
  for (const SourceText& line : text) {
    encoder.encode_into(line, encoded);
    append_wrapped_line(encoded, lines);
  }
}

void append_wrapped(std::span<const PlainLine> text, const std::vector<SourceText>& labels,
                    TextEncoder& encoder, EncodedLine& encoded, DataLines& lines) {
  for (const PlainLine& line : text) {
    encoder.encode_into(
        line, line.label < 0 ? nullptr : &labels[static_cast<std::size_t>(line.label)], encoded);
    append_wrapped_line(encoded, lines);
  }
}

// The work files a conversion makes of a DATA file, counted as its lines are added: it closes
// one at the first question marker line once kWorkFileSplitLines are written.
class WorkFileCount {
 public:
  explicit WorkFileCount(std::size_t lines_before) : in_work_file_(lines_before) {}
  // Whether one more question fits: it begins a new work file when the current one is full.
  bool has_room() const {
    return in_work_file_ < static_cast<std::size_t>(kWorkFileSplitLines) ||
           work_files_ < kMostWorkFiles;
  }
  void add(std::size_t length) {
    if (in_work_file_ >= static_cast<std::size_t>(kWorkFileSplitLines)) {
      in_work_file_ = 0;
      ++work_files_;
    }
    in_work_file_ += length;
  }

 private:
  std::size_t in_work_file_;
  int work_files_ = 1;
};

}  // namespace

void EarlierParts::add(int part, std::string_view question_lines) {
  parts_of_[std::hash<std::string_view>{}(question_lines)].push_back(part);
}

std::optional<int> EarlierParts::take(std::string_view question_lines) {
  auto found = parts_of_.find(std::hash<std::string_view>{}(question_lines));
  if (found == parts_of_.end() || found->second.empty()) return std::nullopt;
  int part = found->second.front();
  found->second.pop_front();
  return part;
}

void add_earlier_questions(std::string_view data_file, int part, EarlierParts& earlier) {
  std::size_t question_start = std::string_view::npos;  // after a question marker line
  std::size_t at = 0;
  while (at < data_file.size()) {
    std::size_t end = data_file.find('\n', at);
    std::size_t next = end == std::string_view::npos ? data_file.size() : end + 1;
    std::string_view line = data_file.substr(at, next - at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    DataLineKind kind = classify_data_line(line);
    if (kind == DataLineKind::question_marker) {
      question_start = next;
    } else if (kind == DataLineKind::answer_marker && question_start != std::string_view::npos) {
      earlier.add(part, data_file.substr(question_start, at - question_start));
      question_start = std::string_view::npos;
    }
    at = next;
  }
}

std::string question_marker(int n) {
  // Written digit by digit: formatting it through printf was a twentieth of a large import.
  std::string marker = "Q#0000#";
  for (std::size_t digit = 5; digit >= 2 && n > 0; --digit, n /= 10) {
    marker[digit] = static_cast<char>('0' + n % 10);
  }
  return marker;
}

std::vector<DataFilePart> data_file_parts(Deck& deck, TextEncoder& encoder,
                                          std::size_t header_lines, EarlierParts* earlier,
                                          std::vector<QuestionPlace>* places) {
  if (deck.cards.empty() && deck.plain_cards.empty()) {
    throw FileRefused({0, 0}, "the file holds no question");
  }
  std::vector<DataFilePart> parts(1);
  EncodedLine encoded;
  append_wrapped(deck.preamble, encoder, encoded, parts.back().lines);
  deck.preamble = {};
  std::vector<WorkFileCount> work_files{WorkFileCount(header_lines + parts.back().lines.count)};
  // The part of the question placed last: a new question follows it.
  std::size_t last_part = 0;
  // Questions of an earlier import that are still to be placed, by part: a new question leaves
  // room for them.
  std::vector<std::size_t> kept_for;
  // Puts a card's lines (after its marker line, line_count with it) into the part of an earlier
  // import, else into the part of the question before it, else into the next part with room.
  auto place = [&](std::string_view lines, std::size_t count, std::optional<int> earlier_part) {
    std::size_t p = earlier_part ? static_cast<std::size_t>(*earlier_part - 1) : last_part;
    if (earlier_part) --kept_for[p];
    auto has_room = [&](std::size_t part) {
      std::size_t kept = earlier_part || part >= kept_for.size() ? 0 : kept_for[part];
      return parts[part].questions + kept < static_cast<std::size_t>(kMostQuestions) &&
             work_files[part].has_room();
    };
    while (p < parts.size() && !has_room(p)) ++p;
    while (parts.size() <= p) {
      parts.emplace_back();
      work_files.emplace_back(header_lines);
    }
    DataFilePart& part = parts[p];
    part.lines.add(question_marker(++part.questions));
    part.lines.text.append(lines);
    part.lines.count += count;
    work_files[p].add(count + 1);
    last_part = p;
    if (places) places->push_back({static_cast<std::uint32_t>(p), part.questions});
  };
  // With an earlier import, the cards wait in made, one after the other, until every question of
  // the deck is known to be an earlier one or a new one.
  struct MadeCard {
    std::size_t end = 0;  // in made_lines, where the card's lines end
    std::size_t count = 0;
    std::optional<int> earlier_part;
  };
  std::vector<MadeCard> made_cards;
  std::string made_lines;
  // A card's lines after its marker line, used again for every card.
  DataLines card_lines;
  // The lines of card number c, made by wrapped(true) for the question and wrapped(false) for
  // the answer.
  auto add_card = [&](std::size_t c, auto&& wrapped) {
    card_lines.clear();
    wrapped(true);
    std::optional<int> earlier_part =
        earlier ? earlier->take(card_lines.text) : std::optional<int>();
    card_lines.add("A#");
    wrapped(false);
    std::size_t line_count = card_lines.count + 1;  // and the marker line
    if (line_count > static_cast<std::size_t>(kMostWorkFileLines)) {
      throw FileRefused({0, 0}, "question " + std::to_string(c + 1) + " takes " +
                                    std::to_string(line_count) +
                                    " lines in the DATA file; MEMORA's work files hold at most " +
                                    std::to_string(kMostWorkFileLines));
    }
    if (!earlier) {
      place(card_lines.text, card_lines.count, std::nullopt);
      return;
    }
    made_lines += card_lines.text;
    made_cards.push_back({made_lines.size(), card_lines.count, earlier_part});
    if (earlier_part) {
      std::size_t p = static_cast<std::size_t>(*earlier_part - 1);
      if (kept_for.size() <= p) kept_for.resize(p + 1);
      ++kept_for[p];
    }
  };
  // Questions are counted across the cards a cloze card makes.
  std::size_t made = 0;
  for (Card& card : deck.cards) {
    auto add = [&](const Card& lines) {
      add_card(made++, [&](bool question) {
        append_wrapped(question ? lines.question : lines.answer, encoder, encoded, card_lines);
      });
    };
    if (card.cloze_numbers.empty()) {
      add(card);
    } else {
      // One card of each cloze number, made as it is written.
      for (int number : card.cloze_numbers) add(cloze_card(card, number));
    }
    card = Card{};  // its lines are written: their memory goes back at once
  }
  std::span<const PlainLine> plain_lines(deck.plain_lines);
  if (!deck.plain_cards.empty()) {
    // No character takes more bytes in CP932 than in UTF-8; add each line's CR LF and each
    // card's marker lines. Memory reserved and never written costs nothing.
    std::size_t bytes = 0;
    for (const PlainLine& line : plain_lines) bytes += line.bytes.size() + 2;
    parts.front().lines.text.reserve(parts.front().lines.text.size() + bytes +
                                     deck.plain_cards.size() * 13);
  }
  for (std::size_t c = 0; c < deck.plain_cards.size(); ++c) {
    const PlainCard& card = deck.plain_cards[c];
    add_card(c, [&](bool question) {
      std::span<const PlainLine> lines =
          question ? plain_lines.subspan(card.first, card.question_lines)
                   : plain_lines.subspan(card.first + card.question_lines, card.answer_lines);
      append_wrapped(lines, deck.labels, encoder, encoded, card_lines);
    });
  }
  deck.cards = {};
  deck.plain_cards = {};
  deck.plain_lines = {};
  encoder.throw_if_refused();
  std::size_t begin = 0;
  for (const MadeCard& card : made_cards) {
    place(std::string_view(made_lines).substr(begin, card.end - begin), card.count,
          card.earlier_part);
    begin = card.end;
  }
  return parts;
}

}  // namespace memora::import
