#include "review/card_id.hpp"

#include <array>

namespace memora::study {

namespace {

constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

void mix(std::uint64_t& hash, std::string_view bytes) {
  for (char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= kPrime;
  }
}

std::string_view without_trailing_blanks(std::string_view line) {
  std::size_t end = line.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
}

// The question's lines as the id counts them: trailing blanks and empty last lines gone.
std::size_t counted_lines(const std::vector<std::string>& lines) {
  std::size_t count = lines.size();
  while (count > 0 && without_trailing_blanks(lines[count - 1]).empty()) --count;
  return count;
}

void mix_text(std::uint64_t& hash, const std::vector<std::string>& lines) {
  std::size_t count = counted_lines(lines);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) mix(hash, "\n");
    mix(hash, without_trailing_blanks(lines[i]));
  }
}

// The finalizer of splitmix64: FNV-1a alone leaves ids of similar texts alike in their
// leading digits; this spreads every input bit over the whole id.
std::uint64_t finalize(std::uint64_t hash) {
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ull;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebull;
  return hash ^ (hash >> 31);
}

}  // namespace

std::uint64_t question_text_hash(const std::vector<std::string>& question_lines) {
  std::uint64_t hash = kOffsetBasis;
  mix_text(hash, question_lines);
  return hash;
}

CardId card_id(std::string_view data_file_name, const std::vector<std::string>& question_lines,
               int occurrence) {
  std::uint64_t hash = kOffsetBasis;
  mix(hash, data_file_name);
  mix(hash, std::string_view("\0", 1));
  mix_text(hash, question_lines);
  if (occurrence > 1) {
    mix(hash, std::string_view("\0", 1));
    mix(hash, std::to_string(occurrence));
  }
  return finalize(hash);
}

std::string card_id_text(CardId id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[id & 0xF];
    id >>= 4;
  }
  return text;
}

namespace {

// Each byte's value as a lower-case hex digit, 0xFF for any other byte: a log of a million lines
// reads sixteen million of them.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(0xFF);
  for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<std::uint8_t>(digit);
  for (int digit = 0; digit < 6; ++digit) {
    values['a' + digit] = static_cast<std::uint8_t>(10 + digit);
  }
  return values;
}();

}  // namespace

bool parse_card_id(std::string_view text, CardId& id) {
  if (text.size() != 16) return false;
  // Each digit shifted to its place on its own, so that the sixteen lookups do not wait for one
  // another.
  CardId value = 0;
  std::uint8_t invalid = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    std::uint8_t digit = kHexValue[static_cast<unsigned char>(text[i])];
    invalid |= digit;
    value |= static_cast<CardId>(digit & 0xF) << (60 - 4 * i);
  }
  if ((invalid & 0xF0) != 0) return false;
  id = value;
  return true;
}

std::optional<CardId> parse_card_id(std::string_view text) {
  CardId id = 0;
  if (!parse_card_id(text, id)) return std::nullopt;
  return id;
}

}  // namespace memora::study
