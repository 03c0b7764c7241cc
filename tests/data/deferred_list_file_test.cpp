// A mapped list file is read with every line checked at once and its questions' records made
// only when they are asked for: the table it gives must be the one the line-by-line reading
// gives, in every outcome and for every entry, whatever the order the entries are asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "data/list_file.hpp"
#include "support/scenario.hpp"
#include "textfile/failure.hpp"

namespace memora {
namespace {

struct Reading {
  bool accepted = false;
  char failure = 0;
  int questions = 0;
  int work_files = 0;
  std::vector<std::tuple<int, int, int, std::string, std::string>> entries;
  std::vector<int> line_counts;

  bool operator==(const Reading&) const = default;
};

MappedLines mapped(const std::shared_ptr<const std::string>& bytes) {
  return MappedLines(std::shared_ptr<const char>(bytes, bytes->data()), *bytes);
}

// What a table read either way holds; the entries in the order given, last question first when
// backwards, so that later blocks are made before earlier ones.
Reading held(bool accepted, const QuestionTable& table, bool backwards) {
  Reading reading;
  reading.accepted = accepted;
  if (!accepted) return reading;
  reading.questions = table.question_count;
  reading.work_files = table.work_file_count;
  reading.entries.resize(static_cast<std::size_t>(table.question_count));
  for (int i = 1; i <= table.question_count; ++i) {
    const int q = backwards ? table.question_count + 1 - i : i;
    const Question& question = table.entry(q);
    reading.entries[static_cast<std::size_t>(q - 1)] = {
        question.work_file, question.question_start, question.answer_start,
        std::string(question.number), std::string(question.summary)};
  }
  for (int k = 1; k <= table.work_file_count; ++k) {
    reading.line_counts.push_back(table.work_file_line_count(k));
  }
  return reading;
}

Reading line_by_line(const std::shared_ptr<const std::string>& bytes) {
  MappedLines lines = mapped(bytes);
  QuestionTable table;
  try {
    const bool accepted = read_list_file_lines([&] { return lines.next_line(); }, table);
    return held(accepted, table, false);
  } catch (const Failure& failure) {
    Reading reading;
    reading.failure = failure.code();
    return reading;
  }
}

// The parts a list file is read in: the one of a small file, and parts of a few lines each, on
// helper threads where there are processors for them.
const LineParts kOnePart{1, 0};
const std::vector<LineParts> kPartings = {kOnePart, {7, 0}, {7, 2}, {64, 3}};

// With helpers_made_early, read by the helpers of a large list file, made before the reading
// (where this machine has processors for them), whatever its parts.
Reading deferred(const std::shared_ptr<const std::string>& bytes, bool backwards,
                 LineParts parts = kOnePart, bool helpers_made_early = false) {
  QuestionTable table;
  EarlyHelpers helpers;
  if (helpers_made_early) helpers.start(std::size_t{64} << 20);
  try {
    const bool accepted = read_list_file_lines(mapped(bytes), table, parts, &helpers);
    const QuestionTable& shown = table;
    Reading reading = held(accepted, shown, backwards);
    // A copy holds texts of its own and the same entries.
    if (accepted && held(true, QuestionTable(table), false) != reading) reading.questions = -1;
    return reading;
  } catch (const Failure& failure) {
    Reading reading;
    reading.failure = failure.code();
    return reading;
  }
}

// questions question lines, a line-count line after every per_count of them (and one at the
// end), line ends cycling through CR LF, LF and CR, some summaries holding commas and control
// bytes; changed(q, line) may alter question q's line.
std::string list_file_lines(int questions, int per_count,
                            const std::function<void(int, std::string&)>& changed = {}) {
  static const char* const kEnds[] = {"\r\n", "\n", "\r"};
  std::string bytes;
  int work_file = 1;
  for (int q = 1; q <= questions; ++q) {
    std::string summary = " question " + std::to_string(q);
    if (q % 7 == 0) summary += ", with a comma";
    if (q % 11 == 0) summary += "\ta tab";
    std::string line = list_file_question_line(work_file, q % 300 + 2, q % 5 == 0 ? 0 : q % 300 + 9,
                                               q % 13 == 0 ? "1,2#" : "0001", summary);
    if (changed) changed(q, line);
    bytes += line + kEnds[q % 3];
    if (q % per_count == 0 || q == questions) {
      bytes += list_file_line_count_line(work_file++, 400 + q % 50) + kEnds[(q + 1) % 3];
    }
  }
  return bytes;
}

TEST(DeferredListFileReading, GivesTheTableOfTheLineByLineReading) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"no lines", ""},
      {"a few questions", list_file_lines(5, 2)},
      {"a block exactly", list_file_lines(1024, 100)},
      {"a line-count line just before a block's first question", list_file_lines(2048, 1024)},
      {"many blocks, the last one partly", list_file_lines(5000, 57)},
      {"an unfinished last line", list_file_lines(1500, 60) + "001,2,3,0001, cut"},
      {"a NUL byte ending the file among the questions",
       list_file_lines(3000, 3000,
                       [](int q, std::string& line) {
                         if (q == 2100) line.insert(10, 1, '\0');
                       })},
      {"a NUL byte ending the file right after a line-count line",
       list_file_lines(3000, 1000,
                       [](int q, std::string& line) {
                         if (q == 2001) line.insert(0, 1, '\0');
                       })},
      {"a malformed question line after the first blocks",
       list_file_lines(3000, 50,
                       [](int q, std::string& line) {
                         if (q == 2500) line = "no commas here";
                       })},
      {"a number above 65535 after the first blocks",
       list_file_lines(3000, 50,
                       [](int q, std::string& line) {
                         if (q == 2000) line = "001,70000,3,0001, big";
                       })},
      {"a malformed line before a big number", list_file_lines(3000, 50,
                                                               [](int q, std::string& line) {
                                                                 if (q == 1500) line = "";
                                                                 if (q == 2000)
                                                                   line = "001,70000,3,0001, big";
                                                               })},
      {"a big number before a malformed line", list_file_lines(3000, 50,
                                                               [](int q, std::string& line) {
                                                                 if (q == 1000)
                                                                   line = "001,2,70000,0001, big";
                                                                 if (q == 2900) line = "";
                                                               })},
      {"a NUL byte before a big number and a malformed line",
       list_file_lines(3000, 50,
                       [](int q, std::string& line) {
                         if (q == 701) line.insert(3, 1, '\0');
                         if (q == 2000) line = "001,70000,3,0001, big";
                         if (q == 2500) line = "";
                       })},
      {"first questions too long for the room their lines are copied to early",
       list_file_lines(2000, 100,
                       [](int q, std::string& line) {
                         if (q <= 1024) line += std::string(150, 'x');
                       })},
      {"line-count lines before the first question", list_file_line_count_line(1, 7) + "\n" +
                                                         list_file_line_count_line(2, 8) + "\r\n" +
                                                         list_file_lines(1500, 100)},
      {"line-count lines only, many of them",
       [] {
         std::string counts;
         for (int k = 1; k <= 3000; ++k) counts += list_file_line_count_line(k, k % 70) + "\n";
         return counts;
       }()},
      {"a work file without its line-count line", list_file_lines(3000, 50,
                                                                  [](int q, std::string& line) {
                                                                    if (q == 1800)
                                                                      line = "999,2,3,0001, far";
                                                                  })},
  };
  for (const Case& c : cases) {
    const auto bytes = std::make_shared<const std::string>(c.bytes);
    const Reading expected = line_by_line(bytes);
    for (const LineParts parts : kPartings) {
      const std::string in = std::to_string(parts.count) + " parts, " +
                             std::to_string(parts.helpers) + " helpers: " + c.what;
      EXPECT_EQ(deferred(bytes, false, parts), expected) << in;
      EXPECT_EQ(deferred(bytes, true, parts), expected) << in;
      EXPECT_EQ(deferred(bytes, false, parts, true), expected) << in << ", helpers made early";
    }
  }
}

// The outcomes the cases above are meant to reach, so that the comparison is not between two
// readings that both reject everything.
TEST(DeferredListFileReading, CasesReachEveryOutcome) {
  const auto whole = std::make_shared<const std::string>(list_file_lines(5000, 57));
  const Reading read = deferred(whole, true);
  EXPECT_TRUE(read.accepted);
  EXPECT_EQ(read.questions, 5000);
  EXPECT_EQ(read.work_files, 88);
  EXPECT_EQ(std::get<3>(read.entries[12]), "1,2#");
  EXPECT_EQ(std::get<4>(read.entries[6]), " question 7, with a comma");
  const auto big =
      std::make_shared<const std::string>(list_file_lines(3000, 50, [](int q, std::string& line) {
        if (q == 2000) line = "001,70000,3,0001, big";
      }));
  EXPECT_EQ(deferred(big, false).failure, 'I');
  const auto cut =
      std::make_shared<const std::string>(list_file_lines(3000, 3000, [](int q, std::string& line) {
        if (q == 2100) line.insert(10, 1, '\0');
      }));
  EXPECT_FALSE(deferred(cut, false).accepted);  // its questions' work file has no count left
  const auto ended =
      std::make_shared<const std::string>(list_file_lines(3000, 1000, [](int q, std::string& line) {
        if (q == 2001) line.insert(0, 1, '\0');
      }));
  const Reading until_nul = deferred(ended, true);
  EXPECT_TRUE(until_nul.accepted);
  EXPECT_EQ(until_nul.questions, 2000);
  EXPECT_EQ(until_nul.work_files, 2);
}

// Read in parts, a list file ends at its first failure in the file's order, whichever part a
// thread reads first: each case above holds two failures in different parts, or a NUL before them.
TEST(DeferredListFileReading, PartsEndAtTheFirstFailureInTheFile) {
  const auto with = [](int big, int malformed, int nul) {
    return std::make_shared<const std::string>(
        list_file_lines(3000, 50, [=](int q, std::string& line) {
          if (q == big) line = "001,70000,3,0001, big";
          if (q == malformed) line = "";
          if (q == nul) line.insert(3, 1, '\0');
        }));
  };
  const LineParts parts{64, 3};
  EXPECT_EQ(deferred(with(1000, 2900, 0), false, parts).failure, 'I');
  const Reading malformed_first = deferred(with(2900, 1000, 0), false, parts);
  EXPECT_EQ(malformed_first.failure, 0);
  EXPECT_FALSE(malformed_first.accepted);
  const Reading until_nul = deferred(with(2000, 2500, 701), false, parts);
  EXPECT_TRUE(until_nul.accepted);
  EXPECT_EQ(until_nul.questions, 700);
  EXPECT_EQ(until_nul.work_files, 14);
}

// Entries made after the deferred ones (a table that grows on) sit after them, in the deferred
// entries' last block as well.
TEST(DeferredListFileReading, TheTableGrowsOnAfterTheDeferredEntries) {
  const auto bytes = std::make_shared<const std::string>(list_file_lines(1500, 100));
  QuestionTable table;
  ASSERT_TRUE(read_list_file_lines(mapped(bytes), table));
  table.entry(1501).question_start = 77;
  table.entry(3000).question_start = 78;
  EXPECT_EQ(table.entry(1500).question_start, 1500 % 300 + 2);
  EXPECT_EQ(table.entry(1501).question_start, 77);
  EXPECT_EQ(table.entry(2000).question_start, 0);
  EXPECT_EQ(table.entry(3000).question_start, 78);
  EXPECT_EQ(table.entry(1).summary, " question 1");
}

// A list file written over in place after it was read (by hand: a conversion renames a new one
// over it) cannot make the table fail: a question line that no longer reads, or that is gone,
// gives an empty record, and opening that question rejects the list file.
TEST(DeferredListFileReading, ALineWrittenOverSinceItWasReadGivesAnEmptyRecord) {
  const auto bytes = std::make_shared<std::string>(list_file_lines(3000, 100));
  QuestionTable table;
  ASSERT_TRUE(read_list_file_lines(mapped(bytes), table));
  const auto line_of = [&](int q) {
    const std::size_t summary = bytes->find(" question " + std::to_string(q));  // four digits
    return bytes->find_last_of("\r\n", summary) + 1;
  };
  // Its work-file field and comma gone; a NUL that ends the file from a line on.
  bytes->replace(line_of(2500), 4, "xxxx");
  (*bytes)[line_of(2990)] = '\0';
  EXPECT_EQ(table.entry(2499).question_start, 2499 % 300 + 2);
  EXPECT_EQ(table.entry(2500).work_file, 0);
  EXPECT_EQ(table.entry(2500).question_start, 0);
  EXPECT_EQ(table.entry(2501).question_start, 2501 % 300 + 2);
  EXPECT_EQ(table.entry(2989).question_start, 2989 % 300 + 2);
  EXPECT_EQ(table.entry(2990).work_file, 0);
  EXPECT_EQ(table.entry(3000).work_file, 0);
}

// A list file of 3,000 questions in temp/, mapped past its header line.
struct MappedListFile {
  testing::Scenario scenario;
  InputFile input;
  MappedLines lines;

  MappedListFile() {
    scenario.write_bytes("temp/DECK.TMP", "header\r\n" + list_file_lines(3000, 100));
    input.open("temp\\DECK.TMP");
    EXPECT_TRUE(input.read_line());
    lines = input.map_rest();
  }
  void cut_short() { std::filesystem::resize_file(scenario.directory() / "temp/DECK.TMP", 0); }
};

// Another program cuts the mapped list file short (`: > temp/DECK.TMP`): the pages past its end
// are gone from the mapping. A block of records made since is lost, and the table says so; one
// made before keeps its texts, since its records are views of a copy; a reading of the lines
// after the cut rejects them. Where the mapping's pages were read, the program died of SIGBUS.
TEST(DeferredListFileReading, AFileCutShortWhileMappedIsLostNotAFault) {
  MappedListFile file;
  const MappedLines& lines = file.lines;
  QuestionTable table;
  ASSERT_TRUE(read_list_file_lines(lines, table));
  EXPECT_EQ(table.entry(1).summary, " question 1");
  file.cut_short();

  EXPECT_EQ(table.entry(2).summary, " question 2");
  EXPECT_FALSE(table.lost_questions());
  EXPECT_EQ(table.entry(2000).question_start, 0);
  EXPECT_TRUE(table.lost_questions());
  QuestionTable again;
  EXPECT_FALSE(read_list_file_lines(lines, again));
}

// The same cut under a reading in parts: every part faults, on whichever thread reads it, the
// helpers' among them, and the file is rejected. A fault on a helper ended the program before.
TEST(DeferredListFileReading, AFileCutShortWhileReadInPartsIsRejected) {
  MappedListFile file;
  const MappedLines& lines = file.lines;
  file.cut_short();
  for (int run = 0; run < 20; ++run) {
    QuestionTable table;
    EXPECT_FALSE(read_list_file_lines(lines, table, {256, 3}));
  }
}

}  // namespace
}  // namespace memora
