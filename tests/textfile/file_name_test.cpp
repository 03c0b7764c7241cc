#include "textfile/file_name.hpp"

#include <gtest/gtest.h>

#include "support/scenario.hpp"
#include "textfile/failure.hpp"

namespace memora {
namespace {

TEST(NormaliseFileName, UpperCasesAndAddsDat) {
  EXPECT_EQ(normalise_file_name("index.dat"), "INDEX.DAT");
  EXPECT_EQ(normalise_file_name("temp\\abc"), "TEMP\\ABC.DAT");
  EXPECT_EQ(normalise_file_name("x.tmp"), "X.TMP");
  EXPECT_EQ(normalise_file_name("a.b\\c"), "A.B\\C");
  // The second byte of a double-byte character is never changed, even when it is a letter: "Ｂ" is
  // 0x82 0x61, whose second byte is the letter a.
  EXPECT_EQ(normalise_file_name("\x82\x61x.dat"), "\x82\x61X.DAT");
}

TEST(NormaliseFileName, EmptyNameFailsWithF) {
  try {
    normalise_file_name("");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 'F');
  }
}

TEST(HostPath, MatchesExactlyFirstThenIgnoringCase) {
  testing::Scenario dir;
  dir.write_bytes("index.dat", "");
  dir.write_bytes("data/Eigo1.dat", "");
  dir.write_bytes("both.dat", "");
  dir.write_bytes("BOTH.DAT", "");
  EXPECT_EQ(host_path("INDEX.DAT"), "index.dat");
  EXPECT_EQ(host_path("DATA\\EIGO1.DAT"), "data/Eigo1.dat");
  EXPECT_EQ(host_path("DATA/EIGO1.DAT"), "data/Eigo1.dat");
  EXPECT_EQ(host_path("BOTH.DAT"), "BOTH.DAT");
  EXPECT_EQ(host_path("TEMP\\NEW.001"), "temp/NEW.001");  // a new file keeps its upper-case name
}

TEST(HostPath, NeverSplitsAtTheSecondByteOfAKanji) {
  testing::Scenario dir;
  dir.write_bytes("\x95\x5c.dat", "");  // 表.dat: its second byte is 0x5C, the backslash
  EXPECT_EQ(host_path("\x95\x5c.DAT"), "\x95\x5c.dat");
}

TEST(LiesInTemp, OnlyNamesDirectlyInTemp) {
  EXPECT_TRUE(lies_in_temp("TEMP\\EIGO1.001"));
  EXPECT_TRUE(lies_in_temp("TEMP/EIGO1.TMP"));
  for (const char* name : {"EIGO1.001", "TEMP\\..\\X.001", "TEMP\\A\\B.001", "\\TEMP\\X.001",
                           "X\\TEMP\\Y.001", "TEMP\\..", "TEMP\\."}) {
    EXPECT_FALSE(lies_in_temp(name)) << name;
  }
}

}  // namespace
}  // namespace memora
