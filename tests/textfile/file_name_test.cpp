#include "textfile/file_name.hpp"

#include <gtest/gtest.h>

#include "support/scenario.hpp"
#include "textfile/failure.hpp"
#include "textfile/temp_directory.hpp"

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
  // After a whole double-byte character, and after a half-width katakana (one byte), a letter is
  // upper-cased like any other: あ is 0x82 0xA0, ｱ is 0xB1.
  const std::string a = "\x82\xA0";
  const std::string half_width_a = "\xB1";
  EXPECT_EQ(normalise_file_name(a + "b.dat"), a + "B.DAT");
  EXPECT_EQ(normalise_file_name(half_width_a + "b.dat"), half_width_a + "B.DAT");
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

// A lead byte before "/" stands alone, and the "/" separates its directory, as the system takes it
// and as the base name of the same name is found.
TEST(HostPath, ALeadByteBeforeASlashStandsAlone) {
  testing::Scenario dir;
  dir.write_bytes("d\x81/x.dat", "");
  EXPECT_EQ(host_path(normalise_file_name("d\x81/x.dat")), "d\x81/x.dat");
  EXPECT_FALSE(lies_in_temp("TEMP\\D\x81/X.001"));
}

TEST(LiesInTemp, OnlyNamesDirectlyInTemp) {
  EXPECT_TRUE(lies_in_temp("TEMP\\EIGO1.001"));
  EXPECT_TRUE(lies_in_temp("TEMP/EIGO1.TMP"));
  for (const char* name : {"EIGO1.001", "TEMP\\..\\X.001", "TEMP\\A\\B.001", "\\TEMP\\X.001",
                           "X\\TEMP\\Y.001", "TEMP\\..", "TEMP\\."}) {
    EXPECT_FALSE(lies_in_temp(name)) << name;
  }
}

// temp/ read once gives every name the host path that listing temp/ for it gives, and stays so
// as files are created and removed through it.
TEST(TempDirectory, GivesTheHostPathsThatListingGives) {
  testing::Scenario dir;
  for (const char* name :
       {"deck.001", "DECK.002", "Deck.003", "deck.tmp", "deck.005", "Deck.005", "\x95\x5c.001"}) {
    dir.write_bytes(std::string("temp/") + name, "");
  }
  const std::vector<std::string> names = {
      "TEMP\\DECK.001",     "TEMP\\DECK.002",    "TEMP\\DECK.003",     "TEMP\\DECK.004",
      "TEMP\\DECK.005",     "TEMP\\DECK.TMP",    "TEMP\\DECK.TMP.NEW", "TEMP/deck.002",
      "TEMP\\\x95\x5c.001", "TEMP\\\x95\x7c.001"};
  TempDirectory temp;
  temp.read();
  EXPECT_EQ(temp.path(), "temp");
  for (const std::string& name : names) EXPECT_EQ(temp.host_path(name), host_path(name)) << name;

  std::filesystem::remove(dir.directory() / "temp" / "deck.001");
  temp.removed("temp/deck.001");
  dir.write_bytes("temp/DECK.004", "");
  temp.added("temp/DECK.004");
  for (const std::string& name : names) EXPECT_EQ(temp.host_path(name), host_path(name)) << name;
  EXPECT_TRUE(temp.has_entry("temp/DECK.004"));
  EXPECT_FALSE(temp.has_entry("temp/deck.001"));
}

}  // namespace
}  // namespace memora
