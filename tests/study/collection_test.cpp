/*
 * Checks how a folder's index and DATA files become cards: which changes keep a card's id, and how
 * marker lines cut the text into questions and answers. Each test fills a CollectionFolder and
 * calls read_collection, which is handed no path, so the folder object has to exist before the
 * call. An empty list reads the decks of the index, a list of names only those. Ids are compared
 * by position, which is the order of the questions in the files.
 */
#include "study/collection.hpp"

#include <gtest/gtest.h>

#include "study_fixture.hpp"
#include "textfile/failure.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;
using testing::data_file;
using testing::Question;

std::vector<CardId> ids(const Collection& collection) {
  std::vector<CardId> result;
  for (const Card& card : collection.cards) result.push_back(card.id);
  return result;
}

TEST(CardIds, StayWhenOtherQuestionsAreAddedRemovedOrMoved) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", data_file({{"one", "1"}, {"two", "2"}, {"three", "3"}}));
  std::vector<CardId> before = ids(read_collection({}));
  ASSERT_EQ(before.size(), 3u);
  EXPECT_NE(before[0], before[1]);

  // Added in front, the middle one removed, the last moved to the front, answers changed, LF
  // line ends and trailing blanks: the same questions keep their ids.
  folder.write("deck.dat",
               "Q#0009#\nthree  \t\nA#\nnew answer\nQ#0001#\nnew\nA#\n\n"
               "Q#0002#\none\nA#\nx\n");
  // The file now holds three, new, one, so old index 2 is at 0 and old index 0 at 2. The numbers
  // in the Q# markers changed too (three has 0009 here), which shows that ids do not come from
  // them.
  std::vector<CardId> after = ids(read_collection({}));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[2]);
  EXPECT_EQ(after[2], before[0]);
  EXPECT_NE(after[1], before[1]);

  // A changed text is a new card.
  folder.write("deck.dat", data_file({{"one!", "1"}}));
  EXPECT_NE(ids(read_collection({}))[0], before[0]);
}

TEST(CardIds, TwinQuestionsAreToldApartByOrderAndFilesByName) {
  CollectionFolder folder;
  folder.write_index({"a.dat", "b.dat"});
  std::string twins = data_file({{"same", "first"}, {"other", "x"}, {"same", "second"}});
  folder.write("a.dat", twins);
  folder.write("b.dat", twins);
  // Indexes 0 to 2 are a.dat's questions and 3 to 5 b.dat's, so 0 and 2 are twins within one file,
  // while 0 and 3 have the same text and place in different files.
  std::vector<CardId> all = ids(read_collection({}));
  ASSERT_EQ(all.size(), 6u);
  EXPECT_NE(all[0], all[2]);
  EXPECT_NE(all[0], all[3]);
  // Removing the question between the twins leaves both ids as they were.
  folder.write("a.dat", data_file({{"same", "first"}, {"same", "second"}}));
  std::vector<CardId> a = ids(read_collection({"A.DAT"}));
  EXPECT_EQ(a, (std::vector<CardId>{all[0], all[2]}));
  EXPECT_EQ(card_id_text(all[0]).size(), 16u);
  EXPECT_EQ(parse_card_id(card_id_text(all[0])), all[0]);
  EXPECT_FALSE(parse_card_id("0123"));
}

TEST(Collection, ReadsQuestionsAndAnswersByTheMarkerRules) {
  CollectionFolder folder;
  folder.write_index({"deck.dat", "missing.dat"});
  // The text and the A# before the first Q# line belong to no card. A marker counts only at the
  // start of a line, so the indented Q#x# stays answer text.
  folder.write("deck.dat",
               "intro\r\nA#\r\nQ#0012#\r\nline 1\r\nline 2\r\nA#\r\nans\r\n Q#x#\r\nQ#0013#\r\n"
               "only question\r\n");
  Collection collection = read_collection({});
  ASSERT_EQ(collection.cards.size(), 2u);
  ASSERT_EQ(collection.decks.size(), 1u);
  ASSERT_EQ(collection.warnings.size(), 1u);  // missing.dat
  CardText first = *read_card_text(collection.decks[0], collection.cards[0]);
  EXPECT_EQ(first.question_number, "0012");
  EXPECT_EQ(first.question, (std::vector<std::string>{"line 1", "line 2"}));
  EXPECT_EQ(first.answer, (std::vector<std::string>{"ans", " Q#x#"}));
  CardText second = *read_card_text(collection.decks[0], collection.cards[1]);
  EXPECT_EQ(second.question, (std::vector<std::string>{"only question"}));
  EXPECT_TRUE(second.answer.empty());
}

TEST(Collection, AMalformedIndexIsAFailure) {
  CollectionFolder folder;
  // A deck that is missing costs a warning, but an index that cannot be understood throws.
  folder.write("index.dat", "h1\r\nh2\r\n\r\n");
  EXPECT_THROW(read_collection({}), Failure);
}

}  // namespace
}  // namespace memora::study
