#include "import/readers/delimited_deck.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "import/readers/file_kind.hpp"
#include "import/source/findings.hpp"
#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;
using testing::utf8_lines;
using Lines = std::vector<std::string>;

// Lines read in place as characters, each after its label.
std::vector<SourceText> characters_of(const Deck& deck, std::size_t first, std::size_t count) {
  std::vector<SourceText> result;
  for (std::size_t i = first; i < first + count; ++i) {
    const PlainLine& line = deck.plain_lines[i];
    SourceText text;
    if (line.label >= 0) text = deck.labels[static_cast<std::size_t>(line.label)];
    SourceText characters = decode_plain_line(line.bytes, line.at);
    text.insert(text.end(), characters.begin(), characters.end());
    result.push_back(std::move(text));
  }
  return result;
}

// The deck of a file of rows, its cards as characters also where they were read in place.
Deck deck_of(const std::string& utf8, const DelimitedChoices& choices = {},
             FileKind kind = FileKind::tsv) {
  Deck deck = read_delimited_deck(utf8, preferred_separators(kind), choices);
  for (const PlainCard& card : deck.plain_cards) {
    deck.cards.push_back(
        {characters_of(deck, card.first, card.question_lines),
         characters_of(deck, card.first + card.question_lines, card.answer_lines)});
  }
  deck.plain_cards.clear();
  return deck;
}

DelimitedChoices with_header_row(bool header_row) {
  DelimitedChoices choices;
  choices.header_row = header_row;
  return choices;
}

DelimitedChoices plain_text() {
  DelimitedChoices choices;
  choices.html = false;
  return choices;
}

TEST(DelimitedDeck, ExportHeadersChooseSeparatorHtmlAndColumns) {
  Deck deck = deck_of(testing::fixture("anki.txt"));
  ASSERT_EQ(deck.cards.size(), 3u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), (Lines{"ありがとう", "arigatou"}));
  EXPECT_EQ(utf8_lines(deck.cards[0].answer),
            (Lines{"Thank you.", "丁寧に: ありがとうございます"}));
  // The tags column is left out; entities and inline tags are undone.
  EXPECT_EQ(utf8_lines(deck.cards[1].answer), (Lines{"Excuse me, sorry & thanks <3 (謝る時)"}));
  EXPECT_EQ(utf8_lines(deck.cards[2].question), (Lines{"駅"}));
  EXPECT_EQ(utf8_lines(deck.cards[2].answer),
            (Lines{"eki: station", "- 東京駅 Tokyo Station", "- 新宿駅 Shinjuku"}));
}

TEST(DelimitedDeck, ColumnsOfIdsNoteTypesAndDecksAreLeftOut) {
  // As an export of notes writes them: id, note type and deck before the fields, tags after.
  Deck deck = deck_of(
      "#separator:Pipe\n#html:false\n#guid column:1\n#notetype column:2\n#deck column:3\n"
      "#tags column:6\n#deck:日本語::単語\n"
      "h7x|Basic|日本語|犬|dog|animal\n");
  ASSERT_EQ(deck.cards.size(), 1u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"犬"});
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), Lines{"dog"});
  EXPECT_EQ(to_utf8(*deck.title), "日本語::単語");
}

TEST(DelimitedDeck, ColumnNamesHeaderMarksTheTagsColumn) {
  Deck deck = deck_of("#separator:comma\n#columns:Front,Back,Tags\nQ1,A1,t1\n");
  ASSERT_EQ(deck.cards.size(), 1u);
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), Lines{"A1"});
}

// A row with text only in a column left out (tags) makes no card, and the summary names it with
// its line; an empty row is passed over unnamed. Read in place and as characters alike.
TEST(DelimitedDeck, RowsOfTagsAloneAreNamedInTheSummary) {
  for (const char* answer : {"A1", "A &amp; B"}) {
    Deck deck =
        deck_of(std::string("Front,Back,Tags\nQ1,") + answer + ",t1\n,,only\n\n,,\"a b\"\n");
    EXPECT_EQ(deck.cards.size() + deck.plain_cards.size(), 1u) << answer;
    EXPECT_NE(std::find(deck.notes.begin(), deck.notes.end(),
                        "left out, as no card: 2 rows with text only in columns left out (lines "
                        "3, 5)"),
              deck.notes.end())
        << answer << ": " << ::testing::PrintToString(deck.notes);
  }
  std::string many = "Front,Back,Tags\nQ,A,t\n";
  for (int i = 0; i < 12; ++i) many += ",,tag\n";
  Deck deck = deck_of(many);
  EXPECT_EQ(deck.notes.back(),
            "left out, as no card: 12 rows with text only in columns left out (lines 3, 4, 5, 6, "
            "7, 8, 9, 10, 11, 12 and 2 more)");
  deck = deck_of("Front,Back,Tags\nQ,A,t\n,,tag\n");
  EXPECT_EQ(deck.notes.back(),
            "left out, as no card: 1 row with text only in columns left out (line 3)");
}

TEST(DelimitedDeck, FurtherColumnsFollowInTheAnswer) {
  Deck deck = deck_of("猫\tcat\tねこ (neko)\n");
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), (Lines{"cat", "ねこ (neko)"}));
}

TEST(DelimitedDeck, FieldsAreTrimmedLinesKept) {
  Deck deck = deck_of("q,\"\n  first\n\n  second  \n\"\n", {}, FileKind::csv);
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), (Lines{"first", "", "  second"}));
}

struct HeaderRowCase {
  const char* what;
  std::string input;
  DelimitedChoices choices;
  std::size_t cards;
};

class HeaderRows : public ::testing::TestWithParam<HeaderRowCase> {};

TEST_P(HeaderRows, AreDetectedOrChosen) {
  EXPECT_EQ(deck_of(GetParam().input, GetParam().choices, FileKind::csv).cards.size(),
            GetParam().cards)
      << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    FirstRow, HeaderRows,
    ::testing::Values(
        HeaderRowCase{"English names", "Question,Answer\nq,a\n", {}, 1},
        HeaderRowCase{"names in any case, after an empty line", "\nFRONT , back\nq,a\n", {}, 1},
        HeaderRowCase{"Japanese names", "問題,答え\nq,a\n", {}, 1},
        HeaderRowCase{"a card", "dog,犬\nq,a\n", {}, 2},
        HeaderRowCase{"chosen", "dog,犬\nq,a\n", with_header_row(true), 1},
        HeaderRowCase{"refused", "Question,Answer\nq,a\n", with_header_row(false), 2},
        HeaderRowCase{"an export has none", "#html:false\nFront,Back\nq,a\n", {}, 2}));

TEST(DelimitedDeck, HtmlIsDetectedUnlessTheFileOrTheCommandSays) {
  EXPECT_EQ(utf8_lines(deck_of("q\ta<br>b\n").cards[0].answer), (Lines{"a", "b"}));
  EXPECT_EQ(utf8_lines(deck_of("q\tx < y & y > z\n").cards[0].answer), Lines{"x < y & y > z"});
  EXPECT_EQ(utf8_lines(deck_of("#html:false\nq\ta<br>b\n").cards[0].answer), Lines{"a<br>b"});
  EXPECT_EQ(utf8_lines(deck_of("q\ta<br>b\n", plain_text()).cards[0].answer), Lines{"a<br>b"});
}

TEST(DelimitedDeck, SeparatorIsSniffedFromTheFirstRow) {
  EXPECT_EQ(utf8_lines(deck_of("a;b\n", {}, FileKind::csv).cards[0].answer), Lines{"b"});
  EXPECT_EQ(utf8_lines(deck_of("\"x,y\"\tb\n", {}, FileKind::csv).cards[0].answer), Lines{"b"});
}

TEST(DelimitedDeck, RowWithOneColumnIsRefusedAtItsLine) {
  try {
    deck_of("a\tb\n\nonly a question\n");
    FAIL() << "accepted";
  } catch (const FileRefused& refused) {
    EXPECT_EQ(refused.findings().front().at, (SourcePosition{3, 1}));
    EXPECT_NE(refused.findings().front().message.find("separated by tabs"), std::string::npos);
  }
}

// A field is handed to its card rather than copied, except where the columns chosen read it
// more than once: each reading shows it whole.
TEST(DelimitedDeck, ColumnChosenTwiceIsShownTwice) {
  DelimitedChoices choices;
  choices.columns = {"2", "1", "1"};
  Deck deck = deck_of("東京 駅\tTokyo\n", choices);
  ASSERT_EQ(deck.cards.size(), 1u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"Tokyo"});
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), (Lines{"東京 駅", "東京 駅"}));
}

// The file is read from its bytes as the rows need it; a byte that is not UTF-8 further down is
// still what the file is refused for, before its headers or its rows are judged.
TEST(DelimitedDeck, ByteThatIsNotUtf8IsRefusedFirst) {
  std::string rows;
  for (std::size_t n = 0; n < kMostExportHeaderLines; ++n) rows += "a/b\n";
  rows += "c\xFF\n";
  // A header refused, a row refused; each with the lines before the rows.
  for (auto [before, lines] : {std::pair<std::string, int>{"#separator:nonsense\n", 1},
                               std::pair<std::string, int>{"a\tb\n\nonly a question\n", 3}}) {
    try {
      deck_of(before + rows);
      FAIL() << "accepted";
    } catch (const FileRefused& refused) {
      EXPECT_NE(refused.findings().front().message.find("is not UTF-8"), std::string::npos);
      EXPECT_EQ(refused.findings().front().at.line,
                lines + static_cast<int>(kMostExportHeaderLines) + 1);
    }
  }
}

TEST(DelimitedDeck, NumbersAreQuestionsWhenNothingElseIs) {
  // Two columns: a drill of numbers, not row numbers. Repeated values: no ids either.
  EXPECT_EQ(utf8_lines(deck_of("1,one\n2,two\n", {}, FileKind::csv).cards[0].question), Lines{"1"});
  EXPECT_EQ(utf8_lines(deck_of("1,a,b\n1,c,d\n", {}, FileKind::csv).cards[0].question), Lines{"1"});
  // A header naming the column is enough, also for one row.
  EXPECT_EQ(
      utf8_lines(deck_of("No.,Word,Meaning\n7,犬,dog\n", {}, FileKind::csv).cards[0].question),
      Lines{"犬"});
}

TEST(DelimitedDeck, SeparatorCountedOverTheFirstRows) {
  // A comma in some rows' text does not part their columns; the tab in every row does.
  Deck tabs = deck_of("a\tb, c\nd\te\n", {}, FileKind::csv);
  EXPECT_EQ(utf8_lines(tabs.cards[0].answer), Lines{"b, c"});
  DelimitedChoices colon;
  colon.separator = U':';
  EXPECT_EQ(utf8_lines(deck_of("a:b\n", colon, FileKind::csv).cards[0].answer), Lines{"b"});
  // One row with "\n" is no sign that the file writes line breaks so.
  EXPECT_EQ(utf8_lines(deck_of("q\tC:\\new\nr\ts\n").cards[0].answer), Lines{"C:\\new"});
}

TEST(DelimitedDeck, UnknownSeparatorIsRefused) {
  EXPECT_THROW(deck_of("#separator:slash\na/b\n"), FileRefused);
}

}  // namespace
}  // namespace memora::import

namespace memora::import {
namespace {

// Rows that hold no quote are read in place, as views of the file's bytes: the cards, their
// characters' positions, the notes and the refusals are those of the rows read as characters.
struct InPlaceCase {
  const char* what;
  std::string input;
};

class RowsReadInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(RowsReadInPlace, AreTheRowsReadAsCharacters) {
  const std::string& input = GetParam().input;
  RowSetup setup;
  setup.choices.separator = U'\t';
  setup.separator_name = "tabs";
  Deck expected;
  std::vector<Finding> expected_refusal;
  try {
    expected = deck_from_rows(read_delimited(text(input), U'\t'), setup);
  } catch (const FileRefused& refused) {
    expected_refusal = refused.findings();
  }
  Deck deck;
  std::vector<Finding> refusal;
  try {
    deck = deck_of(input, setup.choices);
  } catch (const FileRefused& refused) {
    refusal = refused.findings();
  }
  EXPECT_EQ(refusal, expected_refusal);
  ASSERT_EQ(deck.cards.size(), expected.cards.size());
  for (std::size_t c = 0; c < deck.cards.size(); ++c) {
    EXPECT_EQ(deck.cards[c].question, expected.cards[c].question) << "card " << c;
    EXPECT_EQ(deck.cards[c].answer, expected.cards[c].answer) << "card " << c;
  }
  EXPECT_EQ(deck.notes, expected.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowsReadInPlace,
    ::testing::Values(InPlaceCase{"line ends of every kind", "q1\ta1\r\nq2\ta2\rq3\ta3\n\nq4\ta4"},
                      InPlaceCase{"a byte order mark", "\xEF\xBB\xBFq\ta\n"},
                      InPlaceCase{"blanks and ideographic spaces around fields",
                                  "  q1 \t\u3000a1\u3000 \t \nq2\t\t\u3000x\n\t\n   \n"},
                      InPlaceCase{"columns named, labelled after the first answer",
                                  "Expression\tReading\tMeaning\n猫\tねこ\tcat\n犬\tいぬ\t\n"},
                      InPlaceCase{"row numbers left out", "1\t猫\tねこ\tcat\n2\t犬\tいぬ\tdog\n"},
                      InPlaceCase{"characters of every length", "é𠮷\tあ😀b\u0301\n"},
                      InPlaceCase{"escaped line ends in two rows", "q\ta\\nb\nq2\tc\\nd\\\\ne\n"},
                      InPlaceCase{"an escaped line end in one row", "q\tC:\\new\nq2\ta\n"},
                      InPlaceCase{"HTML", "q\ta<br>b &amp; c\nq2\t<b>x</b>\n"},
                      InPlaceCase{"an ampersand that is no reference", "q & r\ta & b\n"},
                      InPlaceCase{"a row with one column", "q1\ta1\n\nq2\n"},
                      InPlaceCase{"quoted fields", "\"q\t1\"\t\" a \"\n\"\"\tx\ny\t\"\"\n"},
                      InPlaceCase{"quotes that quote nothing", " \"q\"\ta\"b\tc\"\n"},
                      InPlaceCase{"a doubled quote", "\"q\"\"1\"\ta\n"},
                      InPlaceCase{"text after a closing quote", "\"q\"1\ta\n"},
                      InPlaceCase{"a quoted line end", "\"q\r\n1\"\ta\n"},
                      InPlaceCase{"a quote never closed", "q\t\"a\n"},
                      InPlaceCase{"no row", "\n \n"}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
      return name;
    });

// After the known separators, the one run of punctuation that every line holds once.
TEST(TermList, OneRunOfPunctuationInEveryLineSplitsTermAndDefinition) {
  struct Case {
    const char* list;
    const char* note;
    std::vector<std::string> first_card;
  };
  for (const Case& each : std::vector<Case>{
           {"dog => 犬\nbird (small) => 鳥\n",
            "term and definition split at \"=>\"",
            {"dog", "犬"}},
           {"犬：dog\n猫：cat, a pet\n", "term and definition split at \"：\"", {"犬", "dog"}},
           // Text on both sides: the full stop at the end parts nothing.
           {"I eat. -> 食べる.\nI drink. -> 飲む.\n",
            "term and definition split at \"->\"",
            {"I eat.", "食べる."}}}) {
    Deck deck = read_term_list(testing::text(each.list), {});
    ASSERT_EQ(deck.cards.size(), 2u) << each.list;
    EXPECT_EQ(deck.notes.front(), each.note);
    EXPECT_EQ(testing::utf8_lines(deck.cards[0].question), std::vector{each.first_card[0]});
    EXPECT_EQ(testing::utf8_lines(deck.cards[0].answer), std::vector{each.first_card[1]});
  }
  // The known separators come first and are not named.
  Deck known = read_term_list(testing::text("a - b => c\nd - e\n"), {});
  EXPECT_EQ(testing::utf8_lines(known.cards[0].answer), std::vector<std::string>{"b => c"});
  EXPECT_EQ(known.notes, std::vector<std::string>{"question column 1, answer column 2"});
}

}  // namespace
}  // namespace memora::import
