#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memora::study {

// A card's identity: the 64-bit FNV-1a hash, then the splitmix64 finalizer, of its DATA file's name
// as index.dat gives it, a NUL, and its question text (each line without its line end and trailing
// blanks and tabs, lines joined by LF, empty lines at the end dropped). The second and later
// questions of one file with the same text add a NUL and their count ("2", "3", ...), so they are
// told apart by their order. Adding, removing or moving other questions keeps the id; changing the
// text makes a new card.
using CardId = std::uint64_t;

// The hash of a question's text alone, as the id counts it: what duplicates are told by.
std::uint64_t question_text_hash(const std::vector<std::string>& question_lines);

// The id of the `occurrence`th question (from 1) with this text in the file.
CardId card_id(std::string_view data_file_name, const std::vector<std::string>& question_lines,
               int occurrence);

// 16 lower-case hex digits.
std::string card_id_text(CardId id);
std::optional<CardId> parse_card_id(std::string_view text);
// The same without the optional, for a reader of a million ids.
bool parse_card_id(std::string_view text, CardId& id);

}  // namespace memora::study
