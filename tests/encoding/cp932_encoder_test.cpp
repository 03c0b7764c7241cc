#include "encoding/cp932_encoder.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

TEST(Cp932Encoder, GivesTheBytesOfOneCharacterOrNothing) {
  Cp932Encoder encoder;
  EXPECT_EQ(encoder.encode(U'A'), "A");
  EXPECT_EQ(encoder.encode(U'漢'), "\x8A\xBF");
  EXPECT_EQ(encoder.encode(U'ｶ'), "\xB6");
  EXPECT_EQ(encoder.encode(U'①'), "\x87\x40");
  EXPECT_EQ(encoder.encode(U'😀'), std::nullopt);
  EXPECT_EQ(encoder.encode(U'é'), std::nullopt);
  // The converter turns a tag character into no bytes at all; that is no form either.
  EXPECT_EQ(encoder.encode(U'\U000E0041'), std::nullopt);
  // A refusal leaves nothing behind for the next character.
  EXPECT_EQ(encoder.encode(U'あ'), "\x82\xA0");
}

}  // namespace
}  // namespace memora
