/*
 * Judges text as UTF-8 while it arrives in pieces: begin() resets the line's state, add() consumes
 * each piece, and line() folds the finished line's verdict into the file's.
 */
#include "encoding/utf8.hpp"

#include <algorithm>

namespace memora {

void Utf8Line::begin() {
  well_formed_ = true;
  beyond_ascii_ = false;
  carry_.clear();
}

void Utf8Line::add(std::string_view piece) {
  std::size_t i = 0;
  if (!carry_.empty() && well_formed_) {
    std::size_t length = utf8_sequence_length(static_cast<unsigned char>(carry_[0]));
    // The carry is always shorter than length, so the subtraction cannot wrap; a piece too short
    // to fill the gap is taken whole.
    i = std::min(length - carry_.size(), piece.size());
    carry_ += piece.substr(0, i);
    if (carry_.size() < length) return;
    well_formed_ = decode_utf8_character(carry_).has_value();
    carry_.clear();
  }
  while (i < piece.size() && well_formed_) {
    if (static_cast<unsigned char>(piece[i]) < 0x80) {
      ++i;
      continue;
    }
    beyond_ascii_ = true;
    std::optional<Utf8Character> character = decode_utf8_character(piece.substr(i));
    if (!character) {
      // A character the piece's end cuts waits for the next piece; anything else is no UTF-8.
      std::size_t length = utf8_sequence_length(static_cast<unsigned char>(piece[i]));
      // E3 81 at the piece's end is carried over, while E3 41 fails at once.
      bool cut = length > 0 && i + length > piece.size();
      for (std::size_t k = i + 1; cut && k < piece.size(); ++k) {
        cut = is_utf8_continuation(static_cast<unsigned char>(piece[k]));
      }
      if (cut) {
        carry_ = piece.substr(i);
      } else {
        well_formed_ = false;
      }
      return;
    }
    i += character->length;
  }
}

void Utf8File::line(long n, const Utf8Line& line) {
  // After one bad line later ones are ignored, so the first one's number stays.
  if (!line.beyond_ascii() || !may_be_utf8()) return;
  if (!line.is_utf8()) {
    first_line_not_utf8_ = n;
  } else if (first_utf8_line_ == 0) {
    first_utf8_line_ = n;
  }
}

}  // namespace memora
