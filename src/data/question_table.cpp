/*
 * Stores question records in blocks and their texts in an arena, so that references and views stay
 * valid while the table grows. Entries are made as they are asked for or, after defer, filled in
 * by the source a block at a time on first access, even through a const table. Records and texts
 * begin in small mappings of their own and later share 2 MiB chunks. Deferring has to come before
 * any entry is made, and emptying the table ends the life of every reference and view it gave out.
 */
#include "data/question_table.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace memora {

QuestionTable::QuestionTable(const QuestionTable& other)
    : question_count(other.question_count),
      work_file_count(other.work_file_count),
      line_counts_(other.line_counts_) {
  for (std::size_t index = 0; index < other.entry_count_; ++index) {
    // Reading through the const entry makes other's deferred blocks, so the copy gets full records
    // and needs no source.
    const Question& from = other.entry(static_cast<int>(index + 1));
    Question& to = entry(static_cast<int>(index + 1));
    to = from;
    // The assignment copied views of other's storage; without these two lines they would dangle
    // once other is emptied.
    to.number = keep(from.number);
    to.summary = keep(from.summary);
  }
}

QuestionTable& QuestionTable::operator=(const QuestionTable& other) {
  // The copy is complete before the move replaces anything, so a failed allocation leaves this
  // table as it was.
  if (this != &other) *this = QuestionTable(other);
  return *this;
}

// Questions are made in blocks without being constructed one by one: a record of plain fields
// and views, all zero when the block is mapped.
static_assert(std::is_trivially_destructible_v<Question>);

void QuestionTable::Unmap::operator()(void* start) const {
  ::munmap(start, bytes);
}

QuestionTable::Block QuestionTable::mapped_block(std::size_t bytes) {
#if defined(MAP_POPULATE)
  constexpr int kPopulate = MAP_POPULATE;
#else
  constexpr int kPopulate = 0;
#endif
  void* start = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | kPopulate, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  return Block(start, Unmap{bytes});
}

Question& QuestionTable::new_entry(int q) {
  if (q < 1) throw std::out_of_range("question entries are numbered from 1");
  const auto index = static_cast<std::size_t>(q - 1);
  // Numbers may be skipped: with one block, entry 2,049 (index 2,048) adds two more, and the
  // entries passed over stay empty.
  while (index >= blocks_.size() * kQuestionsPerBlock) {
    // Fresh mapped memory, all zero: the empty records a block begins with, not written again.
    blocks_.push_back(block_memory());
  }
  entry_count_ = std::max(entry_count_, index + 1);
  return questions_of(index / kQuestionsPerBlock)[index % kQuestionsPerBlock];
}

namespace {

constexpr std::size_t kBlockBytes = 1024 * sizeof(Question);
constexpr std::size_t kSmallBlocks = 4;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

}  // namespace

QuestionTable::Block QuestionTable::huge_page_chunk() {
  // Mapped twice the size and trimmed to a 2 MiB boundary, which a huge page needs.
  void* start = ::mmap(nullptr, 2 * kHugePageBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  // Rounds up to the next boundary: a mapping from 5 to 9 MiB gives 6 MiB, so 5 to 6 and 8 to 9
  // are unmapped and 6 to 8 is kept.
  const std::uintptr_t aligned = (address + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > address) ::munmap(start, aligned - address);
  const std::uintptr_t end = aligned + kHugePageBytes;
  if (address + 2 * kHugePageBytes > end)
    ::munmap(reinterpret_cast<void*>(end), address + 2 * kHugePageBytes - end);
  void* chunk = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  // Only a hint: where the system has no huge pages the chunk is made of ordinary ones.
  ::madvise(chunk, kHugePageBytes, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
  ::madvise(chunk, kHugePageBytes, MADV_POPULATE_WRITE);
#endif
  return Block(chunk, Unmap{kHugePageBytes});
}

char* QuestionTable::chunk_memory(std::size_t bytes) const {
  // What is left of the old chunk is not used again. Both sizes asked for are multiples of a
  // Question's alignment, so parts taken in any order suit records.
  if (chunks_.empty() || chunk_bytes_used_ + bytes > kHugePageBytes) {
    chunks_.push_back(huge_page_chunk());
    chunk_bytes_used_ = 0;
  }
  char* memory = static_cast<char*>(chunks_.back().get()) + chunk_bytes_used_;
  chunk_bytes_used_ += bytes;
  return memory;
}

Question* QuestionTable::block_memory() const {
  static_assert(kBlockBytes == kQuestionsPerBlock * sizeof(Question));
  static_assert(kBlockBytes % alignof(Question) == 0 && kArenaBlockBytes % alignof(Question) == 0);
  if (block_memory_.size() < kSmallBlocks) {
    block_memory_.push_back(mapped_block(kBlockBytes));
    return static_cast<Question*>(block_memory_.back().get());
  }
  return reinterpret_cast<Question*>(chunk_memory(kBlockBytes));
}

void QuestionTable::defer(std::unique_ptr<const QuestionSource> source, std::size_t count) {
  if (entry_count_ != 0) throw std::logic_error("entries deferred after entries made");
  source_ = std::move(source);
  deferred_count_ = count;
  entry_count_ = count;
  // Rounded up to whole blocks: 2,500 questions need three, each null until it is first asked for.
  blocks_.assign((count + kQuestionsPerBlock - 1) / kQuestionsPerBlock, nullptr);
}

Question* QuestionTable::made_block(std::size_t block) const {
  Question* questions = block_memory();
  const std::size_t first = block * kQuestionsPerBlock;
  for (std::size_t i = 0; i < kQuestionsPerBlock; ++i) new (questions + i) Question{};
  // The last block may be partly filled: of 2,500 questions the third block gets 452, and its
  // other records stay empty.
  if (!source_->make(static_cast<int>(first + 1),
                     std::min(kQuestionsPerBlock, deferred_count_ - first), questions)) {
    lost_questions_ = true;
  }
  // Stored even when the source failed, so the block is not tried again.
  blocks_[block] = questions;
  return questions;
}

const Question& QuestionTable::entry(int q) const {
  if (q < 1 || static_cast<std::size_t>(q) > entry_count_) {
    throw std::out_of_range("no such question entry");
  }
  const auto index = static_cast<std::size_t>(q - 1);
  return questions_of(index / kQuestionsPerBlock)[index % kQuestionsPerBlock];
}

std::string_view QuestionTable::keep(std::string_view text) {
  if (text.empty()) return {};
  char* kept = nullptr;
  if (text.size() > kArenaBlockBytes / 4) {
    // A text of a quarter block or more (only a list file written by hand has one) is kept apart.
    large_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    kept = large_.back().get();
  } else {
    // Only texts of up to 64 KiB come here, so less than that is left unused when a new arena
    // block is begun.
    if (text.size() > kArenaBlockBytes - arena_used_) {
      if (!first_arena_block_) {
        first_arena_block_ = mapped_block(kArenaBlockBytes);
        arena_block_ = static_cast<char*>(first_arena_block_.get());
      } else {
        arena_block_ = chunk_memory(kArenaBlockBytes);
      }
      arena_used_ = 0;
    }
    kept = arena_block_ + arena_used_;
    arena_used_ += text.size();
  }
  text.copy(kept, text.size());
  return {kept, text.size()};
}

int QuestionTable::work_file_line_count(int k) const {
  // A k of 0 wraps to a huge index, which is why k is tested as well.
  auto index = static_cast<std::size_t>(k - 1);
  return k >= 1 && index < line_counts_.size() ? line_counts_[index] : 0;
}

void QuestionTable::set_work_file_line_count(int k, int count) {
  auto index = static_cast<std::size_t>(k - 1);
  // Work files skipped over get a count of 0.
  if (index >= line_counts_.size()) line_counts_.resize(index + 1);
  line_counts_[index] = count;
}

void QuestionTable::empty() {
  blocks_.clear();
  block_memory_.clear();
  chunks_.clear();
  chunk_bytes_used_ = 0;
  entry_count_ = 0;
  first_arena_block_.reset();
  arena_block_ = nullptr;
  large_.clear();
  source_.reset();
  deferred_count_ = 0;
  lost_questions_ = false;
  // Marks the arena as full, so that the next text kept takes a new block instead of writing
  // through the null arena_block_.
  arena_used_ = kArenaBlockBytes;
  line_counts_.clear();
  question_count = 0;
  work_file_count = 0;
}

}  // namespace memora
