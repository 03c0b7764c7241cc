#include "fuzz_support.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace memora::fuzzing {

KeysAndFile split_keys_and_file(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const char* bytes = reinterpret_cast<const char*>(data);
  std::size_t key_count = std::min<std::size_t>(data[0] % 64, size - 1);
  return {std::string(bytes + 1, key_count),
          std::string(bytes + 1 + key_count, size - 1 - key_count)};
}

void fail(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

std::vector<std::string> files_outside_temp(const std::filesystem::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_directory() && !entry.is_symlink()) continue;
    std::filesystem::path relative = entry.path().lexically_relative(directory);
    if (relative.parent_path() == "temp") continue;
    found.push_back(relative.string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

void require_only_inputs_outside_temp(
    const testing::Scenario& scenario,
    const std::vector<std::pair<std::string, std::string>>& inputs) {
  std::vector<std::string> expected;
  for (const auto& [name, bytes] : inputs) {
    expected.push_back(name);
    require(scenario.read_bytes(name) == bytes, name + " was changed");
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> found = files_outside_temp(scenario.directory());
  for (const std::string& name : found) {
    require(std::find(expected.begin(), expected.end(), name) != expected.end(),
            "a file was written outside temp/: " + name);
  }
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
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  return lines;
}

}  // namespace memora::fuzzing
