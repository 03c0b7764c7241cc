#include "check/collection_check.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "check/data_file_check.hpp"
#include "check/index_check.hpp"
#include "check/line_scan.hpp"
#include "check/text_check.hpp"
#include "data/data_line.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_identity.hpp"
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

// Reads the DATA file once, every check taking each line as it comes, and counts what it read
// into checked.
void check_data_file(const ListedDataFile& listed, Diagnostics& diagnostics,
                     CheckedCollection& checked) {
  const std::string& name = listed.chosen.data_file_name;
  TextCheck text(name);
  Diagnostics lengths;
  Diagnostics structure;
  DataStructureCheck walk(name, structure);
  ScannedFile scanned;
  Diagnostics text_findings;
  long questions = 0;
  try {
    scanned = scan_file(name, [&](long n, const ScannedLine& line) {
      text.line(n, line);
      check_line_length(name, n, line, lengths);
      walk.line(n, line);
      if (line.kind == DataLineKind::question_marker) ++questions;
    });
    text_findings = text.end(scanned);  // may read the file again
  } catch (const Failure& failure) {
    diagnostics.error(kIndexFileName, listed.index_line,
                      "DATA file " + name + " cannot be read: " + failure.reason());
    return;
  }
  walk.end();
  ++checked.data_files;
  checked.questions += questions;
  // Each check kept its first findings, which come in line order: together they hold the
  // file's first findings, which are kept of them once sorted.
  Diagnostics found{Diagnostics::Unbounded{}};
  check_list_file_age(listed, found);
  found.append(text_findings);
  found.append(lengths);
  found.append(structure);
  found.sort_by_line_from(0);
  diagnostics.append(found);
  int expected = listed.chosen.expected_line_count;
  if (expected > 0 && expected != scanned.lines) {
    diagnostics.warning(kIndexFileName, listed.index_line,
                        "expected line count " + std::to_string(expected) + ", but " + name +
                            " has " + std::to_string(scanned.lines) +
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

// The file a DATA file name opens, as the system knows it; nothing when it opens none.
std::optional<std::pair<dev_t, ino_t>> file_identity(const ChosenDataFile& chosen) {
  const std::optional<FileIdentity> identity =
      identity_of(host_path(normalise_file_name(chosen.data_file_name)));
  if (!identity) return std::nullopt;
  return std::make_pair(identity->device, identity->inode);
}

// An entry that names a DATA file an earlier entry names already: by a name that differs only
// in case (MEMORA upper-cases names), by the very same name, or through another name of the same
// file (a link). The file selection lists one file twice; an author seldom means that.
void report_second_entry(const ListedDataFile& earlier, const ListedDataFile& later, bool same_name,
                         Diagnostics& diagnostics) {
  const std::string& name = later.chosen.data_file_name;
  const std::string& earlier_name = earlier.chosen.data_file_name;
  std::string where = " (line " + std::to_string(earlier.index_line) + ")";
  std::string what = !same_name ? name + " opens the same file as " + earlier_name + where
                     : name == earlier_name
                         ? name + " is listed already" + where
                         : name + " and " + earlier_name + where +
                               " differ only in case, and MEMORA opens one file for both";
  diagnostics.warning(kIndexFileName, later.index_line,
                      what + ": the DATA file selection shows one file twice");
}

}  // namespace

CheckedCollection check_collection(Diagnostics& diagnostics) {
  CheckedCollection read;
  std::vector<ListedDataFile> listed = check_index(diagnostics);
  check_temp_directory(diagnostics);

  std::map<std::string, const ListedDataFile*> by_name;
  std::map<std::pair<dev_t, ino_t>, const ListedDataFile*> by_file;
  std::map<std::string, const ListedDataFile*> by_work_files;
  for (const ListedDataFile& entry : listed) {
    auto [named, new_name] =
        by_name.emplace(normalise_file_name(entry.chosen.data_file_name), &entry);
    std::optional<std::pair<dev_t, ino_t>> identity = file_identity(entry.chosen);
    bool new_file = true;
    if (identity) {
      auto [opened, is_new_file] = by_file.emplace(*identity, &entry);
      new_file = is_new_file;
      if (new_name && !new_file) report_second_entry(*opened->second, entry, false, diagnostics);
    }
    if (!new_name) report_second_entry(*named->second, entry, true, diagnostics);
    // The work-file names as the program opens them, so that names which differ only in case,
    // or in bytes the program reads alike, meet here.
    std::string work_files = normalise_file_name(entry.chosen.work_file_base);
    auto [earlier, is_new] = by_work_files.emplace(work_files, &entry);
    if (!is_new && !same_data_file(earlier->second->chosen, entry.chosen)) {
      report_shared_work_files(*earlier->second, entry, diagnostics);
    }
    if (new_name && new_file) check_data_file(entry, diagnostics, read);
  }
  return read;
}

}  // namespace memora::check
