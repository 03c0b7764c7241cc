#include "data/chosen_data_file.hpp"

#include "textfile/numbers.hpp"

namespace memora {

ChosenDataFile choose_data_file(const CatalogueEntry& entry) {
  ChosenDataFile chosen;
  chosen.expected_line_count = entry.expected_line_count;
  chosen.data_file_name = entry.file_field.substr(0, entry.file_field.find(' '));
  const std::string& name = chosen.data_file_name;
  std::size_t after_separator = 0;
  std::size_t dot = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '.') {
      dot = i;
      break;
    }
    if (name[i] == '\\' || name[i] == '/') after_separator = i + 1;
  }
  chosen.base_name = name.substr(after_separator, dot - after_separator);
  chosen.work_file_base = "temp\\" + chosen.base_name + ".";
  chosen.list_file_name = "temp\\" + chosen.base_name + ".tmp";
  return chosen;
}

std::string work_file_name(const ChosenDataFile& chosen, int k) {
  return chosen.work_file_base + three_digits(k);
}

}  // namespace memora
