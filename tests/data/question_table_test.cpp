#include "data/question_table.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace memora {
namespace {

// Entries are kept in blocks of 1,024, the first few mapped apart and the rest in 2 MiB chunks:
// entries on both sides of every boundary keep what was written to them, in a copy as well, and
// an emptied table starts afresh.
TEST(QuestionTable, EntriesKeepTheirFieldsAcrossBlocksAndChunks) {
  constexpr int kEntries = 100 * 1024 + 7;  // the small blocks and three chunks
  QuestionTable table;
  for (int q = 1; q <= kEntries; ++q) {
    Question& question = table.entry(q);
    question.work_file = q % 997;
    question.question_start = q;
    question.answer_start = q + 1;
    question.number = table.keep(std::to_string(q));
  }
  table.question_count = kEntries;
  const QuestionTable copy(table);
  for (const QuestionTable* t : {static_cast<const QuestionTable*>(&table), &copy}) {
    for (int q = 1; q <= kEntries; ++q) {
      const Question& question = t->entry(q);
      ASSERT_EQ(question.work_file, q % 997) << q;
      ASSERT_EQ(question.question_start, q) << q;
      ASSERT_EQ(question.answer_start, q + 1) << q;
      ASSERT_EQ(question.number, std::to_string(q)) << q;
      ASSERT_TRUE(question.summary.empty()) << q;
    }
  }
  table.empty();
  EXPECT_EQ(table.question_count, 0);
  EXPECT_THROW(static_cast<const QuestionTable&>(table).entry(1), std::out_of_range);
  const Question& fresh = table.entry(5000);
  EXPECT_EQ(fresh.question_start, 0);
  EXPECT_TRUE(fresh.number.empty());
}

}  // namespace
}  // namespace memora
