#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace memora {

// Where one question lies in its work file, and what the question list shows of it. The texts are
// views of the question table's own storage (QuestionTable::keep, or the bytes its QuestionSource
// keeps), so a question is a record of fixed size that allocates nothing.
struct Question {
  int work_file = 0;
  int question_start = 0;    // the line after the question marker line
  int answer_start = 0;      // the line after the answer marker line; 0 while none has been read
  std::string_view number;   // from the question marker line, shown in the list
  std::string_view summary;  // the first question text lines, each after one blank (a
                             // conversion keeps 91 bytes); the list file gives the same
};

// What makes the records of a table's questions when they are first needed, from bytes that
// have all been checked already (a list file's lines, which it keeps alive as long as the table
// keeps it): make(first, count, records) writes questions first to first + count - 1 (from 1) to
// records, which are empty records before; first is the first question of a block. False when the
// bytes can no longer be read (another program cut the file short): the records stay empty.
class QuestionSource {
 public:
  virtual ~QuestionSource() = default;
  virtual bool make(int first, std::size_t count, Question* records) const = 0;
};

// Every question of the current DATA file, and the line count of each work file. Both grow as a
// conversion or a list file needs; questions are kept in blocks that never move, and their texts
// in one arena, so tens of thousands of questions take a few allocations.
class QuestionTable {
 public:
  QuestionTable() = default;
  // A copy holds its own texts.
  QuestionTable(const QuestionTable& other);
  QuestionTable& operator=(const QuestionTable& other);
  QuestionTable(QuestionTable&&) = default;
  QuestionTable& operator=(QuestionTable&&) = default;

  // Questions are kept, and deferred ones made, in blocks of this many: questions 1 to 1,024,
  // 1,025 to 2,048, ...
  static constexpr std::size_t kQuestionsPerBlock = 1024;

  // Entry q, from 1; the table grows to hold it.
  Question& entry(int q) {
    const auto index = static_cast<std::size_t>(q - 1);
    if (q < 1 || index >= entry_count_) return new_entry(q);
    return questions_of(index / kQuestionsPerBlock)[index % kQuestionsPerBlock];
  }
  // The table's first count entries, made by source a block of 1,024 at a time when one of them is
  // first asked for; the table must have no entries before. A question list shows a screenful of
  // a large list file without a record made for every question.
  void defer(std::unique_ptr<const QuestionSource> source, std::size_t count);
  const Question& entry(int q) const;
  // A copy of text in the table's storage, which lives until the table is emptied.
  std::string_view keep(std::string_view text);
  // The line count of work file k, from 1; 0 for one never recorded.
  int work_file_line_count(int k) const;
  void set_work_file_line_count(int k, int count);

  // Whether a deferred block could not be made from its bytes: its records are empty, and the
  // table no longer describes the file it was read from.
  bool lost_questions() const { return lost_questions_; }

  // The questions the screens may show: entries 1 to question_count.
  int question_count = 0;
  int work_file_count = 0;

  // Going back to the DATA file selection: no questions, no texts.
  void empty();

 private:
  // Memory whose pages are all mapped when it is made: a conversion fills its tables at once, and
  // one system call then takes the place of a page fault per 4 KiB first written.
  struct Unmap {
    std::size_t bytes;
    void operator()(void* start) const;
  };
  using Block = std::unique_ptr<void, Unmap>;
  static Block mapped_block(std::size_t bytes);
  Question* questions_of(std::size_t block) const {
    Question* questions = blocks_[block];
    return questions != nullptr ? questions : made_block(block);
  }
  // Block block of the deferred entries, made now.
  Question* made_block(std::size_t block) const;
  // Memory for the next block of questions: a mapping of its own for the first few, so that a
  // small table stays small, then a part of a chunk (chunk_memory).
  Question* block_memory() const;
  // bytes (at most 2 MiB) of the last 2 MiB mapping, in a huge page where the system has them,
  // or of a new one when they do not fit: the blocks of questions after the first few and the
  // texts' arena blocks after the first share them, so that a table of tens of thousands of
  // questions takes a few page allocations instead of one per 4 KiB (which on a virtual machine
  // cost more than the reading that fills them) and leaves at most one chunk partly unused.
  char* chunk_memory(std::size_t bytes) const;
  static Block huge_page_chunk();

  // entry() for a question not yet in the table: it grows to hold it.
  Question& new_entry(int q);
  static constexpr std::size_t kArenaBlockBytes = 256 * 1024;

  // A deferred block is null until it is made, which a const table does too.
  mutable std::vector<Question*> blocks_;
  mutable std::vector<Block> block_memory_;   // the first few blocks of questions
  mutable std::vector<Block> chunks_;         // the 2 MiB chunks
  mutable std::size_t chunk_bytes_used_ = 0;  // of the last chunk
  std::unique_ptr<const QuestionSource> source_;
  std::size_t deferred_count_ = 0;
  mutable bool lost_questions_ = false;
  std::size_t entry_count_ = 0;                // entries made so far, in order
  Block first_arena_block_;                    // mapped apart
  char* arena_block_ = nullptr;                // the arena's last block
  std::size_t arena_used_ = kArenaBlockBytes;  // bytes taken of the last arena block
  std::vector<std::unique_ptr<char[]>> large_;
  std::vector<int> line_counts_;
};

}  // namespace memora
