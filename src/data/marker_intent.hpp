#pragma once

#include <optional>
#include <string_view>

#include "data/data_line.hpp"

namespace memora {

// The rule for a line an author most likely meant as a marker line, shared by memora-check (which
// warns of it) and memora-import (which reads it as the marker it was meant to be, and writes a
// backslash before a line of card text that begins like one). MEMORA itself compares a marker's
// bytes exactly (classify_data_line); this rule forgives what an author's slip looks like:
// blanks before or after the marker, a lower-case or full-width letter or "#", and a question
// number of digits without its closing "#".
//
// It reads a line character by character, so that a caller can feed it from pieces of a line of
// any length, and it knows after the first two characters that are not blanks whether the line
// can still be such a marker (almost every line is decided there).

// A character as the rule sees it.
enum class MarkerSymbol { blank, question_letter, answer_letter, hash, digit, other };

struct MarkerCharacter {
  MarkerSymbol symbol = MarkerSymbol::other;
  bool lower_case = false;  // "q" or "a" (ASCII)
  bool full_width = false;  // "Ｑ", "ｑ", "Ａ", "ａ", "＃" or the ideographic space
};

// A code point as the rule sees it.
MarkerCharacter marker_character(char32_t code_point);
// A CP932 character of one or two bytes as the rule sees it: the same as its code point.
MarkerCharacter marker_character(std::string_view cp932_character);

// What keeps a meant marker from being a marker to MEMORA.
struct MarkerFaults {
  bool blank_before = false;
  bool lower_case = false;
  bool full_width = false;
  bool no_closing_hash = false;
  bool blank_after = false;
};

struct MeantMarker {
  DataLineKind meant = DataLineKind::text;  // question_marker or answer_marker
  MarkerFaults faults;
};

class MarkerIntent {
 public:
  void add(MarkerCharacter character);
  // The line begins like a marker: after any blanks, a marker letter and a "#". Only such a
  // line can be a meant marker; a caller may stop feeding characters once this is false after
  // two characters that are not blanks.
  bool begins_like_marker() const { return state_ == State::rest; }
  // No further character can make the line a meant marker.
  bool decided() const { return state_ == State::not_marker; }
  // The marker the whole line fed so far was meant as; nothing when it reads as no marker. The
  // caller tells exact marker lines (which this also accepts, without faults) from near misses.
  std::optional<MeantMarker> result() const;

 private:
  enum class State { leading_blanks, after_letter, rest, not_marker };

  State state_ = State::leading_blanks;
  DataLineKind letter_ = DataLineKind::text;
  MarkerFaults faults_;
  bool has_rest_ = false;         // a character after the first "#" that is not a blank
  bool rest_digits_ = true;       // every character after the first "#" so far is a digit
  bool last_is_hash_ = false;     // the last character that is not a blank
  bool last_full_width_ = false;  // and it is full-width
  bool pending_blanks_ = false;   // blanks after the last character that is not a blank
};

}  // namespace memora
