/*
 * Checks how a file's kind is chosen from its name and content, and that content without a clear
 * sign is refused with FileRefused.
 */
#include "import/readers/file_kind.hpp"

#include <gtest/gtest.h>

#include "import/source/findings.hpp"
#include "import_fixture.hpp"

namespace memora::import {
namespace {

struct KindCase {
  const char* file_name;
  const char* content;
  FileKind expected;
};

class FileKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(FileKinds, ComeFromHeadersExtensionOrContent) {
  EXPECT_EQ(detect_file_kind(GetParam().file_name, GetParam().content), GetParam().expected)
      << GetParam().file_name << ": " << GetParam().content;
}

// The cases fix an order: a separator header beats the extension, so export.md with a comma header
// is csv; a telling extension, in capitals or not, beats the content, so words.CSV with a tab is
// csv; for the other names the content decides. There markers and headings win over a comma in the
// text, and a tab wins over a comma.
INSTANTIATE_TEST_SUITE_P(
    Detection, FileKinds,
    ::testing::Values(
        KindCase{"export.txt", "#separator:tab\n#html:true\na\tb\n", FileKind::tsv},
        KindCase{"export.md", "#separator:comma\na,b\n", FileKind::csv},
        KindCase{"export.txt", "#html:true\na\tb\n", FileKind::tsv},
        KindCase{"notes.MD", "plain text\n", FileKind::markdown},
        KindCase{"notes.txt", "# Deck: JLPT\n## 猫\ncat, a pet\n", FileKind::markdown},
        KindCase{"notes.markdown", "a,b\n", FileKind::markdown},
        KindCase{"words.CSV", "a\tb\n", FileKind::csv},
        KindCase{"words.tsv", "a,b\n", FileKind::tsv},
        KindCase{"cards.txt", "preamble, with a comma\nQ#0001#\nq\nA#\na\n", FileKind::marker},
        KindCase{"cards", "q#1#\nq\na#\na\n", FileKind::marker},
        KindCase{"notes.txt", "# Title\n\n## Question\nanswer, with a comma\n", FileKind::markdown},
        KindCase{"rows.txt", "\nq\ta, b\n", FileKind::tsv},
        KindCase{"rows.txt", "q,a\tb\n", FileKind::tsv},
        KindCase{"rows.txt", "q;a\n", FileKind::csv},
        KindCase{"list.txt", "dog => 犬\ncat => 猫\n", FileKind::term_list}));

TEST(FileKinds, ContentThatTellsNothingIsRefused) {
  // Two lines with => make a term list above; a colon on only one line, or twice in a line, is not
  // enough.
  for (const char* content :
       {"one line\nanother\n", "one: line\n", "x: b\nno colon\n", "x: b: c\nd: e\n",
        "ends with.\nso does this.\n", "「犬」は dog\n「猫」は cat\n"}) {
    EXPECT_THROW(detect_file_kind("notes.txt", content), FileRefused) << content;
  }
}

}  // namespace
}  // namespace memora::import
