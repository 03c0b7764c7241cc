/*
 * Checks how delimited text is split into rows of fields, and which position each row, field and
 * refusal carries. One table of cases drives two tests: the first compares the fields, turned back
 * to UTF-8, with the expected rows; the second reads the same input as decoded characters and
 * straight from bytes and wants equal records. The other tests cover input that ends in
 * FileRefused, whose first finding must point at the fault, and the start of a row that follows a
 * field of several lines.
 */
#include "import/readers/delimited_reader.hpp"

#include <gtest/gtest.h>

#include "import/source/findings.hpp"
#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;
using Rows = std::vector<std::vector<std::string>>;

Rows rows_of(const std::string& utf8, char32_t separator) {
  Rows rows;
  for (const Record& record : read_delimited(text(utf8), separator)) {
    std::vector<std::string> fields;
    for (const SourceText& field : record.fields) fields.push_back(to_utf8(field));
    rows.push_back(fields);
  }
  return rows;
}

struct RowsCase {
  const char* what;
  std::string input;
  char32_t separator;
  Rows expected;
};

// Both parameterized tests below use this fixture, so a case added to the list must hold for
// decoded characters and for bytes alike.
class DelimitedRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(DelimitedRows, SplitAsRfc4180Says) {
  EXPECT_EQ(rows_of(GetParam().input, GetParam().separator), GetParam().expected)
      << GetParam().what;
}

// A quote groups only where it opens a field: the one after 5 is kept, while a quoted a followed
// by b gives ab. Inside quotes a doubled quote yields one, and CR LF or CR alone becomes a single
// LF.
INSTANTIATE_TEST_SUITE_P(
    Quoting, DelimitedRows,
    ::testing::Values(
        RowsCase{
            "plain fields, last line without line end", "a,b\nc,d", U',', {{"a", "b"}, {"c", "d"}}},
        RowsCase{"CR LF ends rows", "a,b\r\nc,d\r\n", U',', {{"a", "b"}, {"c", "d"}}},
        RowsCase{"separator and doubled quotes inside quotes",
                 "\"a,\"\"b\"\"\",c\n",
                 U',',
                 {{"a,\"b\"", "c"}}},
        RowsCase{"line ends inside quotes stay in the field",
                 "\"東京\r\nTokyo\",\"x\ny\"\nz,w\n",
                 U',',
                 {{"東京\nTokyo", "x\ny"}, {"z", "w"}}},
        RowsCase{"empty fields, quoted and not", "\"\",,\n", U',', {{"", "", ""}}},
        RowsCase{
            "an empty line is a row of one empty field", "a\n\nb\n", U',', {{"a"}, {""}, {"b"}}},
        RowsCase{"a quote inside an unquoted field is a character",
                 "5\" disk,x\n",
                 U',',
                 {{"5\" disk", "x"}}},
        RowsCase{"text after a closing quote joins the field", "\"a\"b,c\n", U',', {{"ab", "c"}}},
        RowsCase{"tabs separate, commas do not", "a,b\tc\n", U'\t', {{"a,b", "c"}}},
        RowsCase{"a byte order mark before a quote", "\xEF\xBB\xBF\"a\",b\n", U',', {{"a", "b"}}},
        RowsCase{"a separator beyond ASCII",
                 "漢字、かな\r\né、\"x、y\"\r",
                 U'、',
                 {{"漢字", "かな"}, {"é", "x、y"}}},
        RowsCase{"CR alone ends rows, also inside quotes",
                 "a\tb\r\"c\rd\"\te\r",
                 U'\t',
                 {{"a", "b"}, {"c\nd", "e"}}}));

// Rows read straight from the bytes of a file are the rows of its decoded characters: the same
// fields, every character at the same position, each row beginning where it does.
TEST_P(DelimitedRows, ReadFromBytesAsFromCharacters) {
  std::vector<Record> decoded = read_delimited(text(GetParam().input), GetParam().separator);
  std::vector<Record> from_bytes =
      read_delimited(Utf8Reader(GetParam().input), GetParam().separator);
  // The sizes must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(from_bytes.size(), decoded.size()) << GetParam().what;
  for (std::size_t r = 0; r < decoded.size(); ++r) {
    EXPECT_EQ(from_bytes[r].at, decoded[r].at) << GetParam().what;
    EXPECT_EQ(from_bytes[r].fields, decoded[r].fields) << GetParam().what;
  }
}

TEST(DelimitedRows, BytesThatAreNotUtf8AreRefusedWhereTheyStand) {
  for (std::string input : {"a,b\nc,\"d\xE3\x81\",e\n",
                            "\xEF\xBB\xBF"
                            "a,b\nc\xC0\xAF\n"}) {
    SourcePosition decoded;
    SourcePosition from_bytes;
    try {
      text(input);
    } catch (const FileRefused& refused) {
      decoded = refused.findings().front().at;
    }
    try {
      read_delimited(Utf8Reader(input), U',');
    } catch (const FileRefused& refused) {
      from_bytes = refused.findings().front().at;
    }
    // If neither call threw, both positions would keep their equal defaults; the line check
    // catches that.
    EXPECT_EQ(decoded.line, 2);
    EXPECT_EQ(from_bytes, decoded);
  }
}

TEST(DelimitedRows, UnclosedQuoteIsRefusedWhereItOpens) {
  try {
    read_delimited(text("a,b\nc,\"never\nclosed\n"), U',');
    FAIL() << "accepted";
  } catch (const FileRefused& refused) {
    EXPECT_EQ(refused.findings().front().at, (SourcePosition{2, 3}));
  }
}

TEST(DelimitedRows, RowsKnowWhereTheyBegin) {
  std::vector<Record> records = read_delimited(text("\"a\nb\",c\nd,e\n"), U',');
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].at, (SourcePosition{3, 1}));
  EXPECT_EQ(records[0].fields[1].front().at, (SourcePosition{2, 4}));
}

}  // namespace
}  // namespace memora::import
