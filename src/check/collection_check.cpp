#include "check/collection_check.hpp"

#include <filesystem>
#include <map>
#include <set>

#include "check/data_file_check.hpp"
#include "check/file_lines.hpp"
#include "check/index_check.hpp"
#include "check/text_check.hpp"
#include "data/data_line.hpp"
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

// The list file of an earlier conversion no longer matches a DATA file changed since; its work
// files and list file would still be offered for reuse, and Y (Enter) is the default.
void check_list_file_age(const ListedDataFile& listed, Diagnostics& diagnostics) {
  const std::string& name = listed.chosen.data_file_name;
  std::string list_file = host_path(normalise_file_name(listed.chosen.list_file_name));
  std::error_code error;
  auto list_time = std::filesystem::last_write_time(list_file, error);
  if (error) return;
  auto data_time = std::filesystem::last_write_time(host_path(normalise_file_name(name)), error);
  if (error || list_time >= data_time) return;
  diagnostics.warning(name, 0,
                      list_file + " is older than " + name +
                          " and lists the questions of an earlier version: answer N on the reuse "
                          "prompt");
}

// Checks one DATA file and counts what it read into checked.
void check_data_file(const ListedDataFile& listed, Diagnostics& diagnostics,
                     CheckedCollection& checked) {
  const std::string& name = listed.chosen.data_file_name;
  FileLines text;
  try {
    text = read_file_lines(name);
  } catch (const Failure& failure) {
    diagnostics.error(kIndexFileName, listed.index_line,
                      "DATA file " + name + " cannot be read: " + failure_reason(failure, name));
    return;
  }
  ++checked.data_files;
  for (const std::string& line : text.lines) {
    if (classify_data_line(line) == DataLineKind::question_marker) ++checked.questions;
  }
  std::size_t first = diagnostics.all().size();
  check_list_file_age(listed, diagnostics);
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

// Two names of one DATA file ("a.dat", "./a.dat") share its work files harmlessly.
bool same_data_file(const ChosenDataFile& a, const ChosenDataFile& b) {
  std::string name_a = normalise_file_name(a.data_file_name);
  std::string name_b = normalise_file_name(b.data_file_name);
  if (name_a == name_b) return true;
  std::error_code ignored;
  return std::filesystem::equivalent(host_path(name_a), host_path(name_b), ignored);
}

void report_shared_work_files(const ListedDataFile& earlier, const ListedDataFile& later,
                              Diagnostics& diagnostics) {
  diagnostics.error(kIndexFileName, later.index_line,
                    later.chosen.data_file_name + " shares its work files (" +
                        host_path(normalise_file_name(work_file_name(later.chosen, 1))) +
                        ", ...) and list file " +
                        host_path(normalise_file_name(later.chosen.list_file_name)) + " with " +
                        earlier.chosen.data_file_name + " (line " +
                        std::to_string(earlier.index_line) +
                        "): converting one overwrites the other's, and a reuse shows the other's "
                        "questions");
}

}  // namespace

CheckedCollection check_collection(Diagnostics& diagnostics) {
  CheckedCollection read;
  std::vector<ListedDataFile> listed = check_index(diagnostics);
  check_temp_directory(diagnostics);

  std::set<std::string> checked;
  std::map<std::string, const ListedDataFile*> by_work_files;
  for (const ListedDataFile& entry : listed) {
    // The work-file names as the program opens them, so that names which differ only in case,
    // or in bytes the program reads alike, meet here.
    std::string work_files = normalise_file_name(entry.chosen.work_file_base);
    auto [earlier, is_new] = by_work_files.emplace(work_files, &entry);
    if (!is_new && !same_data_file(earlier->second->chosen, entry.chosen)) {
      report_shared_work_files(*earlier->second, entry, diagnostics);
    }
    if (checked.insert(normalise_file_name(entry.chosen.data_file_name)).second) {
      check_data_file(entry, diagnostics, read);
    }
  }
  return read;
}

}  // namespace memora::check
