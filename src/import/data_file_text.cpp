#include "import/data_file_text.hpp"

#include <span>

#include "data/work_file_limits.hpp"
#include "import/card_markup.hpp"
#include "import/findings.hpp"
#include "import/line_wrap.hpp"

namespace memora::import {

namespace {

// Question numbers have four digits.
constexpr int kMostQuestions = 9999;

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

std::string question_marker(int n) {
  // Written digit by digit: formatting it through printf was a twentieth of a large import.
  std::string marker = "Q#0000#";
  for (std::size_t digit = 5; digit >= 2 && n > 0; --digit, n /= 10) {
    marker[digit] = static_cast<char>('0' + n % 10);
  }
  return marker;
}

std::vector<DataFilePart> data_file_parts(Deck& deck, TextEncoder& encoder,
                                          std::size_t header_lines) {
  if (deck.cards.empty() && deck.plain_cards.empty()) {
    throw FileRefused({0, 0}, "the file holds no question");
  }
  std::vector<DataFilePart> parts(1);
  EncodedLine encoded;
  append_wrapped(deck.preamble, encoder, encoded, parts.back().lines);
  deck.preamble = {};
  WorkFileCount work_files(header_lines + parts.back().lines.count);
  // A card's lines after its marker line, used again for every card.
  DataLines card_lines;
  // The lines of card number c, made by wrapped(true) for the question and wrapped(false) for
  // the answer.
  auto add_card = [&](std::size_t c, auto&& wrapped) {
    card_lines.clear();
    wrapped(true);
    card_lines.add("A#");
    wrapped(false);
    std::size_t line_count = card_lines.count + 1;  // and the marker line
    if (line_count > static_cast<std::size_t>(kMostWorkFileLines)) {
      throw FileRefused({0, 0}, "question " + std::to_string(c + 1) + " takes " +
                                    std::to_string(line_count) +
                                    " lines in the DATA file; MEMORA's work files hold at most " +
                                    std::to_string(kMostWorkFileLines));
    }
    if (parts.back().questions == kMostQuestions || !work_files.has_room()) {
      parts.emplace_back();
      work_files = WorkFileCount(header_lines);
    }
    DataFilePart& part = parts.back();
    part.lines.add(question_marker(++part.questions));
    part.lines.add(card_lines);
    work_files.add(line_count);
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
    parts.back().lines.text.reserve(parts.back().lines.text.size() + bytes +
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
  return parts;
}

}  // namespace memora::import
