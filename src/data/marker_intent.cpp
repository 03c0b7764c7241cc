/*
 * Recognises a line that reads like a question or answer marker in spite of small slips.
 * marker_character reduces a character, given as a code point or as CP932 bytes, to a symbol and
 * two flags. MarkerIntent::add takes these one at a time through a small state machine and gathers
 * the faults, and result() judges what has been fed so far. The state only moves forward, so each
 * line needs a fresh MarkerIntent.
 */
#include "data/marker_intent.hpp"

namespace memora {

MarkerCharacter marker_character(char32_t code_point) {
  switch (code_point) {
    case U' ':
    case U'\t':
      return {MarkerSymbol::blank, false, false};
    case U'\u3000':
      return {MarkerSymbol::blank, false, true};
    case U'Q':
      return {MarkerSymbol::question_letter, false, false};
    case U'q':
      return {MarkerSymbol::question_letter, true, false};
    case U'Ｑ':
    case U'ｑ':
      return {MarkerSymbol::question_letter, false, true};
    case U'A':
      return {MarkerSymbol::answer_letter, false, false};
    case U'a':
      return {MarkerSymbol::answer_letter, true, false};
    case U'Ａ':
    case U'ａ':
      return {MarkerSymbol::answer_letter, false, true};
    case U'#':
      return {MarkerSymbol::hash, false, false};
    case U'＃':
      return {MarkerSymbol::hash, false, true};
    // Full-width digits come out as other, so a question number written with them does not count
    // as digits.
    default:
      if (code_point >= U'0' && code_point <= U'9') return {MarkerSymbol::digit, false, false};
      return {};
  }
}

// The view must hold at least one byte. A single byte of 0x80 or more is not passed on as a code
// point, because CP932 and Unicode agree only on the ASCII range here.
MarkerCharacter marker_character(std::string_view cp932_character) {
  auto first = static_cast<unsigned char>(cp932_character[0]);
  if (cp932_character.size() == 1) {
    return first < 0x80 ? marker_character(static_cast<char32_t>(first)) : MarkerCharacter{};
  }
  // The full-width forms the rule knows, by their CP932 bytes.
  switch (first << 8 | static_cast<unsigned char>(cp932_character[1])) {
    case 0x8140:
      return marker_character(U'\u3000');
    case 0x8194:
      return marker_character(U'＃');
    case 0x8270:
      return marker_character(U'Ｑ');
    case 0x8291:
      return marker_character(U'ｑ');
    case 0x8260:
      return marker_character(U'Ａ');
    case 0x8281:
      return marker_character(U'ａ');
    default:
      return {};
  }
}

void MarkerIntent::add(MarkerCharacter c) {
  switch (state_) {
    case State::not_marker:
      return;
    case State::leading_blanks:
      if (c.symbol == MarkerSymbol::blank) {
        faults_.blank_before = true;
        return;
      }
      if (c.symbol != MarkerSymbol::question_letter && c.symbol != MarkerSymbol::answer_letter) {
        state_ = State::not_marker;
        return;
      }
      letter_ = c.symbol == MarkerSymbol::question_letter ? DataLineKind::question_marker
                                                          : DataLineKind::answer_marker;
      faults_.lower_case = c.lower_case;
      faults_.full_width = c.full_width;
      state_ = State::after_letter;
      return;
    case State::after_letter:
      // Nothing may stand between the letter and the hash, not even a blank: "Q #1#" is given up
      // here.
      if (c.symbol != MarkerSymbol::hash) {
        state_ = State::not_marker;
        return;
      }
      faults_.full_width = faults_.full_width || c.full_width;
      state_ = State::rest;
      return;
    case State::rest:
      // A blank is held back until it is known what follows. "Q#12 " ends with the blank pending,
      // which becomes blank_after; in "Q#1 2" the 2 finds it pending and clears rest_digits_.
      if (c.symbol == MarkerSymbol::blank) {
        pending_blanks_ = true;
        return;
      }
      // A blank between characters belongs to the question number, which is then no digits.
      rest_digits_ = rest_digits_ && !pending_blanks_ && c.symbol == MarkerSymbol::digit;
      pending_blanks_ = false;
      has_rest_ = true;
      last_is_hash_ = c.symbol == MarkerSymbol::hash;
      last_full_width_ = c.full_width;
      return;
  }
}

std::optional<MeantMarker> MarkerIntent::result() const {
  if (state_ != State::rest) return std::nullopt;
  MeantMarker marker{letter_, faults_};
  marker.faults.blank_after = pending_blanks_;
  if (!has_rest_) return marker;
  // With a closing hash the text between is not examined, so "Q#1 b#" is accepted. Without one,
  // "Q#12" passes as digits, while "Q#1b" and "A#12" give nothing.
  if (last_is_hash_) {
    marker.faults.full_width = marker.faults.full_width || last_full_width_;
    return marker;
  }
  // A question number of digits without its closing "#".
  if (letter_ != DataLineKind::question_marker || !rest_digits_) return std::nullopt;
  marker.faults.no_closing_hash = true;
  return marker;
}

}  // namespace memora
