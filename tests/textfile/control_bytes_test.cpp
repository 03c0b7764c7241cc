#include "textfile/control_bytes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace memora {
namespace {

// The scan takes 32, then 16 bytes a step and ends on the 16 that end the bytes: a control byte
// at every place of every length up to past three steps, each of the bytes below 0x20 and the
// first above, must be found where it is, and nothing in bytes without one.
TEST(ControlBytes, FirstControlByteAtEveryPlaceOfEveryLength) {
  for (std::size_t size = 0; size <= 100; ++size) {
    const std::string plain(size, '\x81');
    EXPECT_EQ(first_control_byte(plain.data(), size), size) << size << " bytes";
    for (std::size_t at = 0; at < size; ++at) {
      for (const char control : {'\0', '\t', '\r', '\x1f'}) {
        std::string bytes = plain;
        bytes[at] = control;
        if (at + 1 < size) bytes[size - 1] = '\n';  // a later one never hides the first
        ASSERT_EQ(first_control_byte(bytes.data(), size), at) << size << " bytes, at " << at;
      }
      std::string bytes = plain;
      bytes[at] = ' ';
      ASSERT_EQ(first_control_byte(bytes.data(), size), size) << "a blank is no control byte";
    }
  }
}

// Bit i of the 64 stands for byte i.
TEST(ControlBytes, BitsOfSixtyFourBytes) {
  std::string bytes(64, 'a');
  EXPECT_EQ(control_byte_bits(bytes.data()), 0u);
  bytes[0] = '\r';
  bytes[17] = '\x1f';
  bytes[63] = '\0';
  bytes[40] = '\x20';
  bytes[41] = '\xff';
  EXPECT_EQ(control_byte_bits(bytes.data()),
            (std::uint64_t{1} << 0) | (std::uint64_t{1} << 17) | (std::uint64_t{1} << 63));
}

}  // namespace
}  // namespace memora
