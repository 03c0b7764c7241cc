#include "check/marker_check.hpp"

#include <vector>

#include "encoding/cp932.hpp"

namespace memora::check {

namespace {

// Full-width forms in CP932.
constexpr std::string_view kFullWidthSpace = "\x81\x40";
constexpr std::string_view kFullWidthHash = "\x81\x94";
constexpr std::string_view kFullWidthQ = "\x82\x70";
constexpr std::string_view kFullWidthA = "\x82\x60";
constexpr std::string_view kFullWidthSmallQ = "\x82\x91";
constexpr std::string_view kFullWidthSmallA = "\x82\x81";

constexpr std::size_t kQuestionNumberBytes = 4;

// The characters of text, each as a view of its bytes.
std::vector<std::string_view> characters_of(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < text.size(); i += cp932_character_length(text, i)) {
    characters.push_back(text.substr(i, cp932_character_length(text, i)));
  }
  return characters;
}

bool is_blank(std::string_view character) {
  return character == " " || character == "\t" || character == kFullWidthSpace;
}

bool is_ascii_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

class FaultList {
 public:
  void add(const std::string& fault) {
    for (const std::string& known : faults_) {
      if (known == fault) return;
    }
    faults_.push_back(fault);
  }
  std::string joined() const {
    std::string text;
    for (const std::string& fault : faults_) text += (text.empty() ? "" : ", ") + fault;
    return text;
  }

 private:
  std::vector<std::string> faults_;
};

const char* const kFullWidth = "full-width characters";

// The marker letter a character stands for: "Q", "A", or nothing.
std::optional<DataLineKind> marker_letter(std::string_view character, FaultList& faults) {
  if (character == "Q") return DataLineKind::question_marker;
  if (character == "A") return DataLineKind::answer_marker;
  if (character == "q" || character == "a") {
    faults.add("a lower-case \"" + std::string(character) + "\"");
    return character == "q" ? DataLineKind::question_marker : DataLineKind::answer_marker;
  }
  if (character == kFullWidthQ || character == kFullWidthSmallQ) {
    faults.add(kFullWidth);
    return DataLineKind::question_marker;
  }
  if (character == kFullWidthA || character == kFullWidthSmallA) {
    faults.add(kFullWidth);
    return DataLineKind::answer_marker;
  }
  return std::nullopt;
}

bool is_hash(std::string_view character, FaultList& faults) {
  if (character == "#") return true;
  if (character != kFullWidthHash) return false;
  faults.add(kFullWidth);
  return true;
}

}  // namespace

std::optional<NearMissMarker> near_miss_marker(std::string_view line) {
  if (classify_data_line(line) != DataLineKind::text) return std::nullopt;
  std::vector<std::string_view> characters = characters_of(line);
  std::size_t first = 0;
  std::size_t end = characters.size();
  while (first < end && is_blank(characters[first])) ++first;
  while (end > first && is_blank(characters[end - 1])) --end;
  if (end - first < 2) return std::nullopt;

  FaultList faults;
  if (first > 0) faults.add("a blank before the marker");
  std::optional<DataLineKind> meant = marker_letter(characters[first], faults);
  if (!meant || !is_hash(characters[first + 1], faults)) return std::nullopt;
  if (end - first > 2) {
    // Anything may stand between the two "#"; a question number without its closing "#" is
    // recognised too.
    if (!is_hash(characters[end - 1], faults)) {
      std::string rest;
      for (std::size_t i = first + 2; i < end; ++i) rest += characters[i];
      if (*meant != DataLineKind::question_marker || !is_ascii_digits(rest)) return std::nullopt;
      faults.add("no closing \"#\"");
    }
  }
  if (end < characters.size()) faults.add("a blank after the closing \"#\"");
  return NearMissMarker{*meant, faults.joined()};
}

std::optional<std::string> question_number_fault(std::string_view marker_line) {
  std::string_view number =
      marker_line.size() > 3 ? marker_line.substr(2, marker_line.size() - 3) : std::string_view();
  if (number.size() == kQuestionNumberBytes) return std::nullopt;
  std::string listed(marker_line.substr(2, kQuestionNumberBytes));
  if (number.empty()) {
    return "the question marker line holds no question number; the question list shows \"" +
           listed + "\"";
  }
  return "question number \"" + std::string(number) + "\" is " + std::to_string(number.size()) +
         " bytes, not 4; the question list shows \"" + listed + "\"";
}

}  // namespace memora::check
