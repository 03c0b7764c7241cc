#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/scenario.hpp"
#include "support/workspace.hpp"

namespace memora::fuzzing {

// The whole-program targets read their input as: one byte n, then n % 64 key bytes, then the
// bytes of the file under test. Mutations then change keys and file alike.
struct KeysAndFile {
  std::string keys;
  std::string file;
};
KeysAndFile split_keys_and_file(const std::uint8_t* data, std::size_t size);

// The conversion targets read their first byte further: with bit 0x40 set the DATA file is its
// bytes repeated up to 70 KiB, big enough to cross the input file's 64 KiB read blocks and to make
// several work files, so that keys arrive while the conversion goes on; with bit 0x80 set the
// screen height is 7 instead of 25. index is an index.dat of that height whose entry lines follow.
struct ConversionInput {
  std::string keys;
  std::string data_file;
  std::string index;
  int screen_height;  // the one index.dat gives
};
ConversionInput conversion_input(const std::uint8_t* data, std::size_t size,
                                 const std::string& entry_lines);

// Reports a broken property and aborts, so that libFuzzer keeps the input that broke it.
[[noreturn]] void fail(const std::string& what);
inline void require(bool holds, const std::string& what) {
  if (!holds) fail(what);
}

// Fails unless the working directory holds exactly the given files outside temp/ and each still
// has the bytes it was written with.
void require_only_inputs_outside_temp(
    const testing::Scenario& scenario,
    const std::vector<std::pair<std::string, std::string>>& inputs);

// A directory of the target's own, made on the first call and the working directory from then
// on (the tools work in the collection's directory); removed when the process ends.
const std::filesystem::path& working_directory();

using testing::delivered_lines;

}  // namespace memora::fuzzing
