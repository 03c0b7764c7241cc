#include "encoding/cp932.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

TEST(Cp932Encoding, GivesTheBytesOfOneCharacterOrNothing) {
  EXPECT_EQ(encode_cp932_character(U'A'), "A");
  EXPECT_EQ(encode_cp932_character(U'漢'), "\x8A\xBF");
  EXPECT_EQ(encode_cp932_character(U'ｶ'), "\xB6");
  EXPECT_EQ(encode_cp932_character(U'①'), "\x87\x40");
  EXPECT_EQ(encode_cp932_character(U'😀'), std::nullopt);
  EXPECT_EQ(encode_cp932_character(U'é'), std::nullopt);
  // The converter turns a tag character into no bytes at all; that is no form either.
  EXPECT_EQ(encode_cp932_character(U'\U000E0041'), std::nullopt);
  // A refusal leaves nothing behind for the next character.
  EXPECT_EQ(encode_cp932_character(U'あ'), "\x82\xA0");
}

// The table answers for every pair what the converter answers for it.
TEST(Cp932Encoding, PairTableAgreesWithTheConverter) {
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      bool decoded = is_cp932_lead_byte(static_cast<unsigned char>(lead)) &&
                     decode_cp932_character(std::string_view(pair, 2)).has_value();
      ASSERT_EQ(is_cp932_pair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)),
                decoded)
          << lead << " " << trail;
    }
  }
}

}  // namespace
}  // namespace memora
