#include "check/collection_check.hpp"

#include <filesystem>
#include <map>
#include <set>

#include "check/data_file_check.hpp"
#include "check/file_lines.hpp"
#include "check/index_check.hpp"
#include "check/text_check.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora::check {

namespace {

void check_temp_directory(Diagnostics& diagnostics) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(host_path("TEMP"), ignored)) {
    diagnostics.error("temp/", 0,
                      "directory missing; MEMORA writes its work files and list files there and "
                      "never creates it");
  }
}

void check_data_file(const ListedDataFile& listed, Diagnostics& diagnostics) {
  const std::string& name = listed.chosen.data_file_name;
  FileLines text;
  try {
    text = read_file_lines(name);
  } catch (const Failure& failure) {
    diagnostics.error(kIndexFileName, listed.index_line,
                      "DATA file " + name + " cannot be read: " + failure.what());
    return;
  }
  std::size_t first = diagnostics.all().size();
  check_text(name, text, diagnostics);
  check_line_lengths(name, text, diagnostics);
  check_data_structure(name, text, diagnostics);
  diagnostics.sort_by_line_from(first);
  int expected = listed.chosen.expected_line_count;
  if (expected > 0 && static_cast<std::size_t>(expected) != text.lines.size()) {
    diagnostics.warning(kIndexFileName, listed.index_line,
                        "expected line count " + std::to_string(expected) + ", but " + name +
                            " has " + std::to_string(text.lines.size()) +
                            " lines; the loading indicator will be off");
  }
}

}  // namespace

void check_collection(Diagnostics& diagnostics) {
  std::vector<ListedDataFile> listed = check_index(diagnostics);
  check_temp_directory(diagnostics);

  std::set<std::string> checked;
  std::map<std::string, const ListedDataFile*> by_list_file;
  for (const ListedDataFile& entry : listed) {
    std::string data_file = normalise_file_name(entry.chosen.data_file_name);
    std::string list_file = normalise_file_name(entry.chosen.list_file_name);
    auto [earlier, is_new] = by_list_file.emplace(list_file, &entry);
    if (!is_new && normalise_file_name(earlier->second->chosen.data_file_name) != data_file) {
      diagnostics.warning(kIndexFileName, entry.index_line,
                          entry.chosen.data_file_name + " shares its work files and list file " +
                              "with " + earlier->second->chosen.data_file_name + " (line " +
                              std::to_string(earlier->second->index_line) +
                              "), which have the same base name");
    }
    if (checked.insert(data_file).second) check_data_file(entry, diagnostics);
  }
}

}  // namespace memora::check
