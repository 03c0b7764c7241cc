#include "review/review_log.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "review/fsrs.hpp"
#include "review/log_location.hpp"
#include "study_fixture.hpp"
#include "terminal/termination.hpp"
#include "textfile/failure.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;

// Everything but time and grade is fixed, so expected lines can be written out in full. The card
// id begins with a zero digit, which shows that ids are padded to 16 digits.
LogEntry review(Milliseconds time, int grade) {
  LogEntry entry;
  entry.time = time;
  entry.card = 0x0123456789abcdefull;
  entry.data_file_name = "deck.dat";
  entry.grade = grade;
  entry.answer_time = 1500;
  entry.difficulty = 2.118103;
  entry.stability = 2.3065;
  entry.due_day = days_from_civil(2026, 1, 3);
  return entry;
}

// lines and entries run in parallel: lines[i] is the line number in the file of entries[i].
struct Read {
  std::vector<long> lines;
  std::vector<LogEntry> entries;
  std::vector<std::string> warnings;
};

Read read_all(const std::string& path) {
  Read read;
  read_log(
      path,
      [&](long line, const LogEntry& entry) {
        read.lines.push_back(line);
        read.entries.push_back(entry);
      },
      read.warnings);
  return read;
}

TEST(ReviewLog, LinesReadBackAsWritten) {
  LogEntry entry = review(1767225600000, 3);
  entry.has_due_time = true;
  entry.due_time = 1767398400000;
  entry.parameters_digest = 0x00c0ffee;
  std::string line = log_line(entry);
  EXPECT_EQ(line,
            "1767225600000\t0123456789abcdef\tdeck.dat\t3\t1500\t2.118103\t2.306500\t"
            "2026-01-03\t1767398400000\t00c0ffee\n");
  std::string format_one =
      "1767225600000\t0123456789abcdef\tdeck.dat\t3\t1500\t2.118103\t2.306500\t2026-01-03";
  EXPECT_EQ(log_line(review(1767225600000, 3)), format_one + "\n");  // no due time of its own
  // Each line in the form the log writes, and the same in a form only the general reading takes.
  for (const std::string& text : {line.substr(0, line.size() - 1),
                                  std::string("01767225600000") + line.substr(13, line.size() - 14),
                                  format_one, "01767225600000" + format_one.substr(13)}) {
    SCOPED_TRACE(text);
    std::optional<LogEntry> back = parse_log_line(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, entry.time);
    EXPECT_EQ(back->card, entry.card);
    EXPECT_EQ(back->grade, 3);
    EXPECT_EQ(back->due_day, entry.due_day);
    bool second_format = text.size() > format_one.size() + 1;
    EXPECT_EQ(back->has_due_time, second_format);
    EXPECT_EQ(back->due_time, second_format ? entry.due_time : 0);
    // A format-1 line was computed with the default weights.
    EXPECT_EQ(back->parameters_digest,
              second_format ? 0x00c0ffeeu : parameters_digest(FsrsParameters{}));
  }
  for (auto kind : {LogEntry::Kind::undo, LogEntry::Kind::suspend, LogEntry::Kind::bury,
                    LogEntry::Kind::unsuspend}) {
    entry.kind = kind;
    std::string action = log_line(entry);
    EXPECT_EQ(action, "1767225600000\t0123456789abcdef\tdeck.dat\t" +
                          std::string(action_name(kind)) + "\n");
    std::optional<LogEntry> back = parse_log_line(action.substr(0, action.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, kind);
  }
  entry.kind = LogEntry::Kind::undo;
  EXPECT_EQ(log_line(entry), "1767225600000\t0123456789abcdef\tdeck.dat\tundo\n");

  for (const char* bad :
       {"x\t0123456789abcdef\td\t3\t0\t1\t1\t2026-01-01",
        "1\t0123456789abcdeg\td\t3\t0\t1\t1\t2026-01-01",
        "1\t0123456789abcdef\td\t5\t0\t1\t1\t2026-01-01",
        "1\t0123456789abcdef\td\t3\t-4\t1\t1\t2026-01-01",
        "1\t0123456789abcdef\td\t3\t0\t1\t1\t2026-13-01", "1\t0123456789abcdef\td\t3\t0\t1\t1",
        "1\t0123456789abcdef\td\tundo\tx", "1\t0123456789abcdef\td\tburied",
        "1\t0123456789abcdef\td\t3\t0\t1\t1\t2026-01-01\t5",
        "1\t0123456789abcdef\td\t3\t0\t1\t1\t2026-01-01\t5\t0c0ffee",
        "1\t0123456789abcdef\td\t3\t0\t1\t1\t2026-01-01\t5\t00C0FFEE",
        "1\t0123456789abcdef\td\t3\t0\t1\t1\t2026-01-01\tx\t00c0ffee",
        "1\t0123456789abcdef\td\t3\t0\t1\t1\t2026-01-01\t5\t00c0ffee\t"}) {
    EXPECT_FALSE(parse_log_line(bad)) << bad;
  }
}

// The name field holds printable ASCII only, and nothing a shell acts on; every line's name is
// read back as it was, and a line written before names were escaped reads as it is.
TEST(ReviewLog, NamesAreWrittenEscapedAndReadBackAsTheyWere) {
  struct Case {
    std::string name;
    std::string field;
  };
  for (const Case& c : std::vector<Case>{
           {"deck.dat", "deck.dat"},
           {"a;touch${IFS}P;#.dat", "a%3Btouch%24{IFS}P%3B#.dat"},
           {"a\tb\x1b\n\x7f", "a%09b%1B%0A%7F"},
           {"it's \"q\" `x` \\y 100%.dat", "it%27s%20%22q%22%20%60x%60%20%5Cy%20100%25.dat"},
           {"\xe5\x8d\x98\xe8\xaa\x9e.dat", "%E5%8D%98%E8%AA%9E.dat"},
       }) {
    SCOPED_TRACE(c.field);
    LogEntry entry = review(1767225600000, 3);
    entry.data_file_name = c.name;
    std::string line = log_line(entry);
    EXPECT_EQ(line.substr(31, c.field.size() + 1), c.field + "\t");
    for (std::string form :
         {line.substr(0, line.size() - 1), line.substr(0, line.size() - 1) + "\tan extra field"}) {
      std::optional<LogEntry> back = parse_log_line(form);
      ASSERT_EQ(back.has_value(), form.find("extra") == std::string::npos);
      if (back) {
        EXPECT_EQ(back->data_file_name, c.name);
      }
    }
    entry.kind = LogEntry::Kind::undo;
    std::string undo_line = log_line(entry);
    std::optional<LogEntry> undo = parse_log_line(undo_line.substr(0, undo_line.size() - 1));
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->data_file_name, c.name);
  }
  // Lines of before: blanks and "%" not followed by two hex digits stay as they are.
  for (const char* old : {"a b.dat", "100%.dat", "50%x.dat", "end%"}) {
    std::string line = std::string("1\t0123456789abcdef\t") + old +
                       "\t3\t0\t1.000000\t2.000000\t"
                       "2026-01-01";
    std::optional<LogEntry> back = parse_log_line(line);
    ASSERT_TRUE(back) << old;
    EXPECT_EQ(back->data_file_name, old);
  }
  // A name too long for a line is cut, never inside an escape.
  LogEntry entry = review(1, 3);
  entry.data_file_name = std::string(kLongestLogName - 1, 'x') + ";";
  std::string line = log_line(entry);
  EXPECT_LT(line.size(), kLongestLogLine);
  EXPECT_EQ(parse_log_line(line.substr(0, line.size() - 1))->data_file_name,
            std::string(kLongestLogName - 1, 'x'));
}

// Lines in forms the program does not write read as the general number rules read them.
TEST(ReviewLog, LinesInOtherFormsReadByTheGeneralRules) {
  // For a line that is not valid, the values after the flag are not looked at.
  struct Case {
    const char* line;
    bool valid;
    Milliseconds time;
    int grade;
    double difficulty;
  };
  // Accepted are a negative time, a leading zero as in "03", an exponent and a bare decimal point
  // as in "2."; refused are a second point, an empty field and a tab too many at the end.
  for (const Case& c : std::vector<Case>{
           {"1767225600000\t0123456789abcdef\ta b.dat\t4\t12\t10.000000\t0.001\t2026-12-31", true,
            1767225600000, 4, 10},
           {"-5\t0123456789abcdef\td\t03\t0\t1.5e0\t2\t2026-01-01", true, -5, 3, 1.5},
           {"1\t0123456789abcdef\td\t3\t0\t7\t2.\t2026-01-01", true, 1, 3, 7},
           {"1234567890123456789\t0123456789abcdef\td\t1\t0\t1\t2\t2026-01-01", true,
            1234567890123456789, 1, 1},
           {"1\t0123456789abcdef\td\t3\t0\t1..5\t2\t2026-01-01", false, 0, 0, 0},
           {"1\t0123456789abcdef\td\t3\t0\t1.5\t2\t2026-01-01\t", false, 0, 0, 0},
           {"1\t0123456789abcdef\td\t3\t\t1.5\t2\t2026-01-01", false, 0, 0, 0},
           {"1\t0123456789abcdef\td\tundo\t", false, 0, 0, 0},
       }) {
    SCOPED_TRACE(c.line);
    std::optional<LogEntry> entry = parse_log_line(c.line);
    ASSERT_EQ(entry.has_value(), c.valid);
    if (!entry) continue;
    EXPECT_EQ(entry->time, c.time);
    EXPECT_EQ(entry->grade, c.grade);
    EXPECT_EQ(entry->difficulty, c.difficulty);
  }
}

TEST(ReviewLog, MalformedLinesAreReportedAndATornLastLineIgnored) {
  CollectionFolder folder;
  std::string good = log_line(review(1000, 3));
  folder.write("log", log_header() + good + "garbage line\n" + good + good.substr(0, 20));
  Read read = read_all("log");
  EXPECT_EQ(read.entries.size(), 2u);
  ASSERT_EQ(read.warnings.size(), 2u);
  EXPECT_NE(read.warnings[0].find("log:5: not a review line"), std::string::npos);
  EXPECT_NE(read.warnings[1].find("log:7: an unfinished last line"), std::string::npos);

  // A session cuts the torn line off before it appends, so the next review starts a line.
  std::vector<std::string> warnings;
  {
    // The constructor does the cutting and adds the warning; the block then closes the writer
    // before the log is read again.
    LogWriter writer("log", warnings);
    writer.append(good);
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("removed an unfinished last line of 20 bytes"), std::string::npos);
  Read again = read_all("log");
  // Two reviews from before and the one appended. Had the torn bytes stayed, the new line would
  // have been joined to them and lost.
  EXPECT_EQ(again.entries.size(), 3u);
  EXPECT_EQ(again.warnings.size(), 1u);  // the malformed line stays, reported
}

// A session reads the log again under its lock only when it is no longer what was read: grown
// by another session's review, or another file.
TEST(ReviewLog, ASessionKnowsWhetherTheLogIsStillTheOneRead) {
  std::string good = log_line(review(1000, 3));
  // An empty before means that no log exists when it is first read; meanwhile plays the other
  // session, between that read and the opening of the writer.
  struct Case {
    const char* what;
    std::string before;
    void (*meanwhile)(CollectionFolder&, const std::string&);
    bool holds;
  };
  for (const Case& c : std::vector<Case>{
           {"unchanged", log_header() + good, [](CollectionFolder&, const std::string&) {}, true},
           {"a torn line cut off", log_header() + good + good.substr(0, 9),
            [](CollectionFolder&, const std::string&) {}, true},
           {"a review added", log_header() + good,
            [](CollectionFolder&folder, const std::string&line) {
              folder.write("log", log_header() + line + line);
            },
            false},
           {"another file", log_header() + good,
            [](CollectionFolder&folder, const std::string&line) {
              folder.write("other", log_header() + line);
              // The new file has the same bytes under the same name, so comparing length or
              // content would not tell them apart; the extent must also know which file was read.
              std::filesystem::rename(folder.path() / "other", folder.path() / "log");
            },
            false},
           {"made meanwhile", "",
            [](CollectionFolder&folder, const std::string&line) {
              folder.write("log", log_header() + line);
            },
            false},
       }) {
    SCOPED_TRACE(c.what);
    CollectionFolder folder;
    if (!c.before.empty()) folder.write("log", c.before);
    Read read;
    LogExtent extent = read_log(
        "log", [](long, const LogEntry&) {}, read.warnings);
    c.meanwhile(folder, good);
    std::vector<std::string> warnings;
    // Opened only after the change, as a session does. Opening also cuts a torn line off, and that
    // must not count as a change, since the whole lines are still those read.
    LogWriter writer("log", warnings);
    EXPECT_EQ(writer.holds_only(extent), c.holds);
  }
}

// The repair cuts only what a write cut short can leave, and only in a review log.
TEST(ReviewLog, TheRepairCutsOnlyATornLineOfAReviewLog) {
  std::string good = log_line(review(1000, 3));
  std::string longest_torn(kLongestLogLine - 1, 'x');
  struct Case {
    const char* what;
    std::string before;
    std::string after;  // empty: refused, the file left as it was
    const char* refusal;
  };
  for (const Case& c : std::vector<Case>{
           {"a torn line", log_header() + good + longest_torn, log_header() + good + good, ""},
           {"a torn line across blocks", log_header() + std::string(5000, '#') + "\n" + good + "x",
            log_header() + std::string(5000, '#') + "\n" + good + good, ""},
           {"another version's log", "# memora-study review log, format 27\n" + good,
            "# memora-study review log, format 27\n" + good + good, ""},
           {"a torn header", log_header().substr(0, 12), log_header() + good, ""},
           {"a longer tail", log_header() + good + longest_torn + "x", "", "without a line end"},
           {"a text file", "notes without a line end", "", "does not begin"},
           {"a text file with lines", "notes\nmore notes\n", "", "does not begin"},
           {"a format line of no version", "# memora-study review log, format \n", "",
            "does not begin"},
       }) {
    SCOPED_TRACE(c.what);
    CollectionFolder folder;
    folder.write("log", c.before);
    std::vector<std::string> warnings;
    if (c.after.empty()) {
      try {
        LogWriter writer("log", warnings);
        ADD_FAILURE() << "not refused";
      } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find(c.refusal), std::string::npos) << failure.what();
      }
      EXPECT_EQ(folder.read("log"), c.before);
      continue;
    }
    LogWriter writer("log", warnings);
    writer.append(good);
    EXPECT_EQ(folder.read("log"), c.after);
  }
}

// A log replaced by rename or removed during a session takes no more lines: a grade would be
// acknowledged in a file that nothing reads.
TEST(ReviewLog, ALogReplacedOrRemovedDuringASessionRefusesTheReview) {
  std::string good = log_line(review(1000, 3));
  for (bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    CollectionFolder folder;
    std::vector<std::string> warnings;
    LogWriter writer("log", warnings);
    writer.append(good);
    std::string synced = log_header() + good + good;
    if (replaced) {
      folder.write("log.new", synced);
      std::filesystem::rename(folder.path() / "log.new", folder.path() / "log");
    } else {
      std::filesystem::remove(folder.path() / "log");
    }
    EXPECT_THROW(writer.append(good), Failure);
    EXPECT_EQ(folder.read("log"), replaced ? synced : "");
  }
}

// The path is checked before it is opened: a FIFO would block the opening.
TEST(ReviewLog, OnlyARegularFileIsALogAndALinkOnlyWhereAllowed) {
  CollectionFolder folder;
  folder.write("real", log_header());
  std::filesystem::create_symlink("real", folder.path() / "link");
  mkfifo("fifo", 0644);
  std::filesystem::create_directory(folder.path() / "directory");
  EXPECT_NO_THROW(check_log_kind("missing", LogLinks::refused));
  EXPECT_NO_THROW(check_log_kind("real", LogLinks::refused));
  EXPECT_NO_THROW(check_log_kind("link", LogLinks::followed));
  EXPECT_THROW(check_log_kind("link", LogLinks::refused), Failure);
  std::vector<std::string> warnings;
  EXPECT_THROW(LogWriter("link", warnings, LogLinks::refused), Failure);
  for (const char* special : {"fifo", "directory"}) {
    EXPECT_THROW(check_log_kind(special, LogLinks::followed), Failure) << special;
    EXPECT_THROW(LogWriter(special, warnings), Failure) << special;
    EXPECT_THROW(read_all(special), Failure) << special;
  }
  EXPECT_EQ(folder.read("real"), log_header());
}

TEST(ReviewLog, ANewLogBeginsWithItsFormatLine) {
  CollectionFolder folder;
  std::vector<std::string> warnings;
  { LogWriter writer("new.log", warnings); }
  // rfind() with position 0 can match only at the start, so a result of 0 means the file begins
  // with the format line.
  EXPECT_EQ(folder.read("new.log").rfind(std::string(kLogFormatLine) + "\n", 0), 0u);
  EXPECT_TRUE(warnings.empty());
}

TEST(ReviewLog, ASecondSessionFindsTheLogLocked) {
  CollectionFolder folder;
  std::vector<std::string> warnings;
  // Both writers belong to this one process, so the lock must also keep out a second opening by
  // its holder. A lock owned by the process, such as an fcntl record lock, would let it through.
  LogWriter first("log", warnings);
  EXPECT_THROW(LogWriter("log", warnings), LogLocked);
}

TEST(ReviewLog, AFullDiskRefusesTheReviewAndLeavesTheLogAsItWas) {
  CollectionFolder folder;
  std::vector<std::string> warnings;
  { LogWriter writer("log", warnings); }
  std::string before = folder.read("log");
  // The child writes under a file size limit a few bytes beyond the log: the write falls short.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    install_termination_handlers();  // SIGXFSZ ignored: the limit shows as a failed write
    // Ten bytes fit beyond the header and a review line is longer, so part of it may reach the
    // file before the write fails. The comparison at the end requires that those bytes are taken
    // back.
    rlimit limit{static_cast<rlim_t>(before.size() + 10), static_cast<rlim_t>(before.size() + 10)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<std::string> child_warnings;
    LogWriter writer("log", child_warnings);
    try {
      writer.append(log_line(review(1000, 3)));
    } catch (const Failure&) {
      // _exit() ends the child without running the destructors and exit handlers it shares with
      // the test process, or flushing its copy of the output buffers. Status 0 reports the
      // expected Failure, status 1 an append that went through.
      _exit(0);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Fails if a signal ended the child, as SIGXFSZ would if it were not ignored.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the append did not fail";
  EXPECT_EQ(folder.read("log"), before);
}

TEST(ReviewLog, AReadOnlyCollectionKeepsItsLogInTheStateDirectory) {
  CollectionFolder folder;
  std::filesystem::create_directories(folder.path() / "cards");
  std::string cards = (folder.path() / "cards").string();
  EXPECT_EQ(default_log_path(cards, "pc"), cards + "/memora-study.pc.log");
  // Root may write anywhere; a collection it cannot write is then one under a missing path.
  if (geteuid() == 0) {
    cards = (folder.path() / "gone" / "cards").string();
  } else {
    chmod(cards.c_str(), 0555);
  }
  std::string state = (folder.path() / "state").string();
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  std::string path = default_log_path(cards, "pc");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(path, state + "/memora/" + state_log_name(cards));
  EXPECT_TRUE(std::filesystem::is_directory(state + "/memora"));
  EXPECT_EQ(state_log_name("/home/a%b/cards"), "home%2Fa%25b%2Fcards.log");
  // A deep path still gives a file name, one of its own.
  std::string deep = "/" + std::string(300, 'd');
  std::string name = state_log_name(deep + "/a");
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.rfind(std::string(200, 'd') + "-", 0), 0u) << name;
  EXPECT_NE(name, state_log_name(deep + "/b"));
  EXPECT_EQ(name, state_log_name(deep + "/a"));
  std::string percent = state_log_name("/" + std::string(198, 'd') + "/" + std::string(99, 'x'));
  EXPECT_EQ(percent.substr(198, 1), "-") << "the %2F is not cut: " << percent;
}

// A machine's log name: the name given, made safe; by default the host name and an id made once
// and kept, so that two machines of one default host name still keep two logs.
TEST(ReviewLog, EachMachineHasALogOfItsOwnName) {
  CollectionFolder folder;
  std::string state = (folder.path() / "state").string();
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  std::string first = device_name(std::nullopt);
  std::string again = device_name(std::nullopt);
  std::filesystem::remove(state + "/memora/device-id");
  std::string other_machine = device_name(std::nullopt);
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other_machine);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(first.rfind(device_name(std::string(host)) + "-", 0), 0u) << first;
  EXPECT_EQ(first.size(), device_name(std::string(host)).size() + 7) << first;
  // A report reads the id kept, and makes none where none is kept.
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  std::string read_only = device_name(std::nullopt, StateUse::read_only);
  setenv("XDG_STATE_HOME", (state + "-none").c_str(), 1);
  std::string without_id = device_name(std::nullopt, StateUse::read_only);
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(read_only, other_machine);
  EXPECT_EQ(without_id, device_name(std::string(host)));
  EXPECT_FALSE(std::filesystem::exists(state + "-none"));
  // A FIFO where the id is kept is no id, and never waited for (else the alarm ends the test).
  std::filesystem::remove(state + "/memora/device-id");
  ASSERT_EQ(::mkfifo((state + "/memora/device-id").c_str(), 0600), 0);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  ::alarm(10);
  std::string fifo_id = device_name(std::nullopt);
  ::alarm(0);
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(fifo_id, device_name(std::string(host)));
  EXPECT_EQ(device_name(std::string("a/b c.d\xe5")), "a-b-c-d-");
  EXPECT_EQ(device_name(std::string(100, 'x')).size(), 64u);
  EXPECT_EQ(device_log_file_name("pc-1a2b3c"), "memora-study.pc-1a2b3c.log");

  for (const char* name : {"memora-study.log", "memora-study.pc.log", "memora-study.pc (copy).log",
                           "memora-study.log.bak", "notes.log", "memora-study.pc.log.new"}) {
    folder.write(name, "");
  }
  std::string dir = folder.path().string();
  EXPECT_EQ(
      collection_log_paths(dir),
      (std::vector<std::string>{dir + "/memora-study.log", dir + "/memora-study.pc (copy).log",
                                dir + "/memora-study.pc.log"}));
  // The collection's log in the state directory, kept while the collection could not be
  // written, is its history too.
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  std::string kept = state_log_path(dir);
  CollectionFolder::write_file(kept, "");
  std::vector<std::string> logs = collection_log_paths(dir);
  unsetenv("XDG_STATE_HOME");
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_EQ(logs.back(), kept);
}

}  // namespace
}  // namespace memora::study
