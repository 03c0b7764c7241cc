#include "data/data_line.hpp"

namespace memora {

namespace {

// A marker's kind shows in its first two bytes and its last one.
DataLineKind kind_of(std::string_view first_bytes, char last_byte) {
  if (first_bytes.size() < 2 || first_bytes[1] != '#' || last_byte != '#') {
    return DataLineKind::text;
  }
  if (first_bytes[0] == 'Q') return DataLineKind::question_marker;
  if (first_bytes[0] == 'A') return DataLineKind::answer_marker;
  return DataLineKind::text;
}

}  // namespace

DataLineKind classify_data_line(std::string_view line) {
  return line.empty() ? DataLineKind::text : kind_of(line, line.back());
}

std::string_view question_number_of(std::string_view line) {
  return line.size() > 2 ? line.substr(2, 4) : std::string_view();
}

void DataLineEnds::clear() {
  first_bytes_.clear();
  last_byte_ = 0;
}

void DataLineEnds::add(std::string_view piece) {
  if (piece.empty()) return;
  if (first_bytes_.size() < kept_) first_bytes_ += piece.substr(0, kept_ - first_bytes_.size());
  last_byte_ = piece.back();
}

DataLineKind DataLineEnds::kind() const {
  return first_bytes_.empty() ? DataLineKind::text : kind_of(first_bytes_, last_byte_);
}

}  // namespace memora
