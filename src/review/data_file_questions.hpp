#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "review/card_id.hpp"

namespace memora::study {

// A question of a DATA file as a card: its id, its place among the file's questions (from 1),
// the byte offset of its question marker line and its place among the file's questions of the
// same text (from 1), which its id is made with.
struct DataFileQuestion {
  CardId id = 0;
  std::uint32_t number = 0;
  std::uint64_t marker_position = 0;
  std::uint32_t occurrence = 1;
};

// Each question of the DATA file at path, by the conversion's marker rules: a question marker
// line starts a question, an answer marker line ends its text; lines before the first question
// belong to none. The ids are made with data_file_name, the name index.dat gives the file (CP932).
// Raises Failure when the file cannot be read.
void for_each_data_file_question(const std::string& path, const std::string& data_file_name,
                                 const std::function<void(const DataFileQuestion&)>& question);

}  // namespace memora::study
