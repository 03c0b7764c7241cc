/*
 * Turns a file name in MS-DOS style into a path on the host. normalise_file_name settles the
 * spelling; host_path then looks up one component at a time in the directory matched so far, so
 * its result depends on what the file system holds at that moment. Normalising and splitting step
 * by whole characters, while the comparison and the key fold every byte.
 */
#include "textfile/file_name.hpp"

#include <sys/stat.h>

#include <vector>

#include "encoding/cp932.hpp"
#include "textfile/directory_listing.hpp"
#include "textfile/failure.hpp"

namespace memora {

namespace {

char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// lstat does not follow links, so a link whose target is missing still counts as existing.
bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of directory that equals component ignoring ASCII case, or component itself.
std::string match_component(const std::string& directory, const std::string& component) {
  std::string candidate = directory.empty() ? component : directory + "/" + component;
  // The exact name wins where two entries differ only in case, and spares reading the listing,
  // which leaves out "." and "..".
  if (component == "." || component == ".." || exists(candidate)) return component;
  return entry_ignoring_case(directory, component).value_or(component);
}

// Splits at "\" and "/", but never at the second byte of a double-byte character: 0x5C is a valid
// second byte in Shift-JIS (the kanji 表 is 0x95 0x5C).
std::vector<std::string> split_components(std::string_view name) {
  std::vector<std::string> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = cp932_name_character_length(name, i);
    if (length == 1 && is_name_separator(name[i])) {
      // Empty components are dropped, so doubled and trailing separators have no effect.
      if (i > start) components.emplace_back(name.substr(start, i - start));
      start = i + 1;
    }
    i += length;
  }
  if (name.size() > start) components.emplace_back(name.substr(start));
  return components;
}

}  // namespace

std::string normalise_file_name(std::string_view name) {
  if (name.empty()) throw Failure('F', "empty file name");
  std::string result(name);
  result.reserve(name.size() + 4);
  for (std::size_t i = 0; i < result.size();) {
    const std::size_t length = cp932_name_character_length(result, i);
    if (length == 1) result[i] = ascii_upper(result[i]);
    i += length;
  }
  // A "." anywhere counts, even in a directory: "..\EIGO" gets no ".DAT".
  if (result.find('.') == std::string::npos) result += ".DAT";
  return result;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

std::string ascii_case_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = ascii_upper(c);
  return key;
}

std::string host_path(std::string_view normalised_name) {
  std::string path =
      !normalised_name.empty() && is_name_separator(normalised_name.front()) ? "/" : "";
  for (const std::string& component : split_components(normalised_name)) {
    std::string directory = path == "/" ? "/" : path;
    // Each lookup uses the spelling already matched: "TEMP\EIGO1.TMP" may become "temp", then
    // "temp/eigo1.tmp".
    std::string matched = match_component(directory, component);
    if (path.empty()) {
      path = matched;
    } else if (path == "/") {
      path += matched;
    } else {
      path += "/" + matched;
    }
  }
  return path;
}

bool lies_in_temp(std::string_view normalised_name) {
  if (normalised_name.empty() || is_name_separator(normalised_name.front())) return false;
  std::vector<std::string> components = split_components(normalised_name);
  // "TEMP" is compared exactly, which relies on the name being in capitals already.
  return components.size() == 2 && components[0] == "TEMP" && components[1] != "." &&
         components[1] != "..";
}

std::string temp_entry_name(std::string_view normalised_name) {
  // Call only when lies_in_temp holds: back() needs at least one component.
  return split_components(normalised_name).back();
}

}  // namespace memora
