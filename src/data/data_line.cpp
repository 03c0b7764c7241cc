/*
 * Judges a line from pieces: add keeps its head and overwrites its last byte, clear starts over.
 */
#include "data/data_line.hpp"

namespace memora {

std::string_view question_number_of(std::string_view line) {
  return line.size() > 2 ? line.substr(2, 4) : std::string_view();
}

void DataLineEnds::clear() {
  first_bytes_.clear();
  last_byte_ = 0;
}

void DataLineEnds::add(std::string_view piece) {
  // An empty piece has no back(), and the earlier last byte must stand.
  if (piece.empty()) return;
  if (first_bytes_.size() < kept_) first_bytes_ += piece.substr(0, kept_ - first_bytes_.size());
  last_byte_ = piece.back();
}

DataLineKind DataLineEnds::kind() const {
  return data_line_kind(first_bytes_, last_byte_);
}

}  // namespace memora
