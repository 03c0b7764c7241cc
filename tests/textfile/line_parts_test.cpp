// A mapped file's lines cut into parts and read on several threads: the parts make up the bytes
// and each begins at a line's start, and a fault on any thread ends only that thread's reading.

#include "textfile/line_parts.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/scenario.hpp"
#include "textfile/input_file.hpp"
#include "textfile/mapped_reads.hpp"

namespace memora {
namespace {

std::vector<std::string_view> parts_of(std::string_view bytes, std::size_t count) {
  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i < count; ++i) parts.push_back(line_part(bytes, i, count));
  return parts;
}

// Each part follows the one before, the first at the start and the last at the end, and begins
// right after an LF: never between a CR and its LF, never after a CR alone.
TEST(LineParts, FollowEachOtherFromLineStarts) {
  const std::vector<std::string> files = {"",
                                          "one line without an end",
                                          "a\r\nb\rc\nd\r\n\r\n\n\re",
                                          std::string(1000, 'x') + "\n",
                                          std::string(300, '\r') + "\n" + std::string(300, 'y'),
                                          [] {
                                            std::string lines;
                                            for (int i = 0; i < 500; ++i)
                                              lines += std::string(i % 37, 'z') +
                                                       (i % 3 ? "\r\n" : "\n");
                                            return lines;
                                          }()};
  for (const std::string& file : files) {
    for (const std::size_t count : {1, 2, 3, 7, 64, 1000}) {
      const std::vector<std::string_view> parts = parts_of(file, count);
      const char* at = file.data();
      for (const std::string_view part : parts) {
        if (part.empty()) continue;
        EXPECT_EQ(part.data(), at) << count << " parts of " << file.size() << " bytes";
        if (at != file.data()) {
          EXPECT_EQ(at[-1], '\n');
        }
        at = part.data() + part.size();
      }
      EXPECT_EQ(at, file.data() + file.size()) << count << " parts of " << file.size() << " bytes";
    }
  }
}

// Every part is read once, whichever thread takes it.
TEST(LineParts, EachPartIsReadOnce) {
  const std::string bytes(1 << 16, 'x');
  for (const LineParts parts : {LineParts{1, 0}, LineParts{100, 0}, LineParts{1000, 3}}) {
    std::vector<int> reads(parts.count);
    auto read = [&](std::size_t i) { ++reads[i]; };
    auto lost = [&](std::size_t) { ADD_FAILURE() << "no part can be lost here"; };
    read_in_parts(bytes, parts, read, lost);
    EXPECT_EQ(reads, std::vector<int>(parts.count, 1));
  }
}

// Helpers made early read with the next reading given them, are sent away by a reading in one
// part, or end unused; each part is read once, and every helper is joined (the sanitizer build
// reports a thread or its memory left).
TEST(LineParts, EarlyHelpersReadWithTheNextReadingOrEndUnused) {
  const std::string bytes(1 << 16, 'x');
  constexpr std::size_t kLargeFile = std::size_t{64} << 20;
  for (const LineParts parts : {LineParts{1000, 2}, LineParts{1, 0}, LineParts{1000, 0}}) {
    EarlyHelpers helpers;
    helpers.start(kLargeFile);
    helpers.start(kLargeFile);  // helpers waiting already: none more made
    std::vector<int> reads(parts.count);
    auto read = [&](std::size_t i) { ++reads[i]; };
    auto lost = [&](std::size_t) { ADD_FAILURE() << "no part can be lost here"; };
    read_in_parts(bytes, parts, read, lost, &helpers);
    EXPECT_EQ(reads, std::vector<int>(parts.count, 1));
    // Used once: the next reading makes helpers of its own, and new ones can be made early.
    read_in_parts(bytes, parts, read, lost, &helpers);
    EXPECT_EQ(reads, std::vector<int>(parts.count, 2));
    helpers.start(kLargeFile);
  }
  EarlyHelpers unused;
  unused.start(kLargeFile);
  unused.end();
  unused.end();
}

// Two threads read a cut file's mapping at once, each under a guard of its own: each fault ends
// the reading of the thread that made it. With one guard for the program, the fault of one
// thread was taken back into the other's reading.
TEST(MappedReads, AFaultEndsTheReadingOfItsOwnThread) {
  testing::Scenario s;
  s.write_bytes("temp/DECK.TMP", std::string(64 * 1024, 'x'));
  InputFile input;
  input.open("temp\\DECK.TMP");
  const MappedLines mapped = input.map_rest();
  std::filesystem::resize_file(s.directory() / "temp/DECK.TMP", 0);
  const std::string_view bytes = mapped.bytes();
  std::barrier both_reading(2);
  const auto read_at = [&](std::size_t at) {
    return read_mapped_bytes(bytes, [&] {
      both_reading.arrive_and_wait();
      static_cast<void>(*static_cast<const volatile char*>(bytes.data() + at));
    });
  };
  bool other_read = true;
  std::thread other([&] { other_read = read_at(40000); });
  EXPECT_FALSE(read_at(0));
  other.join();
  EXPECT_FALSE(other_read);
}

}  // namespace
}  // namespace memora
