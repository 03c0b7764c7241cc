#include "data/question_table.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace memora {
namespace {

// A summary of 60 to 90 bytes that tells its question.
std::string summary_of(int q) {
  const std::string number = std::to_string(q);
  std::string summary;
  while (summary.size() < static_cast<std::size_t>(60 + q % 31)) summary += number + ' ';
  return summary.substr(0, static_cast<std::size_t>(60 + q % 31));
}

// Entries are kept in blocks of 1,024, the first few mapped apart and the rest in 2 MiB chunks
// that the texts' arena blocks share: entries on both sides of every boundary keep what was
// written to them, texts too, in a copy as well, and an emptied table starts afresh.
TEST(QuestionTable, EntriesKeepTheirFieldsAcrossBlocksAndChunks) {
  constexpr int kEntries = 100 * 1024 + 7;  // the small blocks and three chunks
  QuestionTable table;
  for (int q = 1; q <= kEntries; ++q) {
    Question& question = table.entry(q);
    question.work_file = q % 997;
    question.question_start = q;
    question.answer_start = q + 1;
    question.number = table.keep(std::to_string(q));
    if (q % 3 != 0) question.summary = table.keep(summary_of(q));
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
      ASSERT_EQ(question.summary, q % 3 != 0 ? summary_of(q) : "") << q;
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
