#pragma once

#include <string>
#include <utility>
#include <vector>

#include "encoding/cp932.hpp"
#include "support/scenario.hpp"

namespace memora::testing {

// A screen row as a reader sees it (Scenario::row), built from texts placed at byte columns:
// later pieces overwrite earlier ones, as later prints overwrite the screen.
inline std::string row_of(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string cells(80, ' ');
  for (const auto& [column, utf8] : pieces) {
    std::string bytes = sjis(utf8);
    cells.replace(static_cast<std::size_t>(column), bytes.size(), bytes);
  }
  cells.resize(80);
  std::size_t end = cells.find_last_not_of(' ');
  return cp932_to_utf8(cells.substr(0, end == std::string::npos ? 0 : end + 1));
}

// The question selection screen's fixed rows.
inline const char* const kListHeader =
    "?????????????????? 問題を選択して、Enter/Space を押して下さい。?????????????????";
inline const char* const kListInvalidInput =
    "???????????? 入力が不正です。問題を選択して、Enter を押して下さい。?????????????";
inline const char* const kListHelp =
    "???????????????????????? Enter=選択 ?? F=DATAﾌｧｲﾙ選択に戻る ?? Esc/E=終了 ??????";

// The row of question number in the list, with or without the cursor's marks.
inline std::string list_row(const std::string& number, const std::string& summary, bool current) {
  if (current) return row_of({{0, "?#★" + number + "★#? " + summary}, {77, "★"}, {79, "?"}});
  return row_of({{0, "?#  " + number + "  #? " + summary}, {79, "?"}});
}

// The status row with the loading indicator text given (blanks with no conversion).
inline std::string list_status_row(const std::string& indicator = "") {
  return row_of({{0, "?"}, {3, "処理を入力して下さい。＝ "}, {45, indicator}, {79, "?"}});
}

}  // namespace memora::testing
