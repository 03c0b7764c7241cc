/*
 * Turns a fuzzer's raw bytes into typed keys and file contents, and checks which files a run left
 * behind. The conversion input builds on the plain split and reads the first byte again for its
 * top two bits. Broken properties end in one function that prints them and aborts.
 */
#include "fuzz_support.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace memora::fuzzing {

KeysAndFile split_keys_and_file(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const char* bytes = reinterpret_cast<const char*>(data);
  // The cap keeps the keys within the input: a first byte of 0x45 asks for 5 keys, but 4 bytes in
  // all give 3 keys and an empty file.
  std::size_t key_count = std::min<std::size_t>(data[0] % 64, size - 1);
  return {std::string(bytes + 1, key_count),
          std::string(bytes + 1 + key_count, size - 1 - key_count)};
}

ConversionInput conversion_input(const std::uint8_t* data, std::size_t size,
                                 const std::string& entry_lines) {
  constexpr std::size_t kRepeatedSize = 70 * 1024;
  KeysAndFile input = split_keys_and_file(data, size);
  // An empty file is never repeated, since the loop below would not end.
  const bool repeat = size > 0 && (data[0] & 0x40) && !input.file.empty();
  const int screen_height = size > 0 && (data[0] & 0x80) ? 7 : 25;
  // Whole copies are appended, so 30 KiB grows to 90, not 70.
  std::string data_file = input.file;
  while (repeat && data_file.size() < kRepeatedSize) data_file += input.file;
  // Adding 100 and dropping the first digit pads to two digits: 7 becomes 107, then "07".
  return {std::move(input.keys), std::move(data_file),
          "MEMORA\r\nscreen height: " + std::to_string(screen_height + 100).substr(1) + "\r\n" +
              entry_lines,
          screen_height};
}

const std::filesystem::path& working_directory() {
  static const std::filesystem::path directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "memora-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) fail("cannot make a working directory");
    std::filesystem::current_path(pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(working_directory(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return directory;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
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
  std::vector<std::string> found = testing::files_outside_temp(scenario.directory());
  for (const std::string& name : found) {
    require(std::find(expected.begin(), expected.end(), name) != expected.end(),
            "a file was written outside temp/: " + name);
  }
}

}  // namespace memora::fuzzing
