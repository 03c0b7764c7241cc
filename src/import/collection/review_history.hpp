#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "review/card_id.hpp"

namespace memora::import {

// The cards of a collection that have been studied, by every review log it has: memora-study.log
// and each device's memora-study.*.log in the collection, and the collection's log in the state
// directory. A card is studied when a review of it is left after its undos. The logs are read
// when first asked about.
class StudiedCards {
 public:
  explicit StudiedCards(std::filesystem::path collection);

  bool contains(study::CardId card);
  bool none();  // no log holds a review

 private:
  void read();

  std::filesystem::path collection_;
  // The reviews left after the undos, of the cards that have one.
  std::optional<std::unordered_map<study::CardId, long>> reviews_;
};

// What writing new text over a DATA file costs its studied cards.
struct LostHistory {
  int studied = 0;                // studied cards of the old text
  std::vector<std::string> lost;  // the first line of each whose id the new text lacks, UTF-8

  // More than half of the studied cards lose their history: another column choice, another
  // deck's text.
  bool most() const { return static_cast<int>(lost.size()) * 2 > studied; }
};

// Compares the questions of a DATA file's old and new bytes by their card ids, each counted with
// the name index.dat gives the file before and after.
LostHistory lost_history(std::string_view old_name, std::string_view old_bytes,
                         std::string_view new_name, std::string_view new_bytes,
                         StudiedCards& studied);

// For the summary: "3 studied cards get new ids, their history stays with the old text: 「犬」,
// 「猫」 and 1 more".
std::string lost_history_note(const LostHistory& lost);

}  // namespace memora::import
