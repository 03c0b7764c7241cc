#include "data/chosen_data_file.hpp"

#include "encoding/cp932.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "textfile/numbers.hpp"

namespace memora {

namespace {

// Where the base name of a DATA file name may begin and end. The name is read by characters: the
// second byte of a double-byte character may be 0x5C, the code of "\" (表 is 0x95 0x5C), and is
// never a separator. A lead byte without a second byte stands alone.
struct NameParts {
  std::size_t after_separator_before_dot = 0;  // after the last separator before the first "."
  std::size_t first_dot = std::string::npos;
  std::size_t after_last_separator = 0;
};

NameParts parts_of(const std::string& name) {
  NameParts parts;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (cp932_name_character_length(name, i) == 2) {
      ++i;
      continue;
    }
    if (name[i] == '.' && parts.first_dot == std::string::npos) parts.first_dot = i;
    if (is_name_separator(name[i])) {
      parts.after_last_separator = i + 1;
      if (parts.first_dot == std::string::npos) parts.after_separator_before_dot = i + 1;
    }
  }
  return parts;
}

std::string base_name_of(const std::string& name) {
  NameParts parts = parts_of(name);
  std::size_t begin = parts.after_separator_before_dot;
  std::string base = name.substr(begin, parts.first_dot - begin);
  if (base.empty()) {
    // "./x.dat", "../x.dat": the first "." stands in a directory part.
    begin = parts.after_last_separator;
    base = name.substr(begin, name.find('.', begin) - begin);
  }
  return base;
}

}  // namespace

ChosenDataFile choose_data_file(const CatalogueEntry& entry) {
  ChosenDataFile chosen;
  chosen.expected_line_count = entry.expected_line_count;
  chosen.index_line = entry.line_number;
  chosen.data_file_name = entry.file_field.substr(0, entry.file_field.find(' '));
  const std::string& name = chosen.data_file_name;
  if (name.empty()) throw Failure('F', "empty file name");
  chosen.normalised_data_file_name = normalise_file_name(name);
  chosen.base_name = base_name_of(name);
  // An empty base name would give hidden work files that every such name shares.
  if (chosen.base_name.empty()) throw Failure('F', name + " gives no base name for its work files");
  chosen.work_file_base = "temp\\" + chosen.base_name + ".";
  chosen.list_file_name = "temp\\" + chosen.base_name + ".tmp";
  return chosen;
}

std::string work_file_name(const ChosenDataFile& chosen, int k) {
  return chosen.work_file_base + three_digits(k);
}

}  // namespace memora
