/*
 * Reads files, lists directory trees and splits bytes into lines for tests; the three functions
 * are independent and keep no state between calls.
 */
#include "support/workspace.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace memora::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> files_outside_temp(const std::filesystem::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    // is_directory() follows links, so a link to a directory needs the second test to be listed.
    if (entry.is_directory() && !entry.is_symlink()) continue;
    std::filesystem::path relative = entry.path().lexically_relative(directory);
    // Skips temp/a but keeps temp/sub/b, whose parent is temp/sub.
    if (relative.parent_path() == "temp") continue;
    found.push_back(relative.string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> delivered_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\0') return lines;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Takes CR LF as one end, so no empty line is added.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  return lines;
}

}  // namespace memora::testing
