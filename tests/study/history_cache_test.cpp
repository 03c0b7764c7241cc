/*
 * Compares two ways to one History: read_history, which reads the logs plainly, and
 * read_history_cached, which may take card states from a saved file and apply only the log lines
 * after them. The state tests write a folder, take the plain history as reference, hand the cached
 * reading the futures of read_logs or read_logs_beside, and match the results with expect_same.
 * The saved file's inode, or the StatesSource handed back, tells which way was taken. Further
 * tests check that logs held in memory read like files, and how the readers treat FIFOs,
 * directories and signals.
 */
#include "study/history_cache.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <random>

#include "review/log_location.hpp"
#include "study/content_digest.hpp"
#include "study_fixture.hpp"

namespace memora::study {
namespace {

namespace fs = std::filesystem;
using testing::CollectionFolder;

constexpr Milliseconds kStart = 1767225600000;  // 2026-01-01
constexpr Milliseconds kMinute = 60000;

// The doubles are compared with == and no tolerance: states that went through the file, or were
// continued from it, have to equal those computed in one go. The ASSERT macros leave only this
// function, so a caller that must stop after a mismatch has to ask HasFatalFailure itself.
void expect_same(const History& plain, const History& saved, const std::string& step) {
  ASSERT_EQ(plain.states.size(), saved.states.size()) << step;
  for (std::size_t i = 0; i < plain.states.size(); ++i) {
    const CardState& a = plain.states[i];
    const CardState& b = saved.states[i];
    bool same = a.difficulty == b.difficulty && a.stability == b.stability &&
                a.last_review == b.last_review && a.due == b.due && a.last_day == b.last_day &&
                a.first_day == b.first_day && a.reviews == b.reviews && a.lapses == b.lapses &&
                a.step == b.step && a.phase == b.phase && a.flags == b.flags;
    ASSERT_TRUE(same) << step << ": card " << i;
  }
  EXPECT_EQ(plain.cancelled_lines, saved.cancelled_lines) << step;
  EXPECT_EQ(plain.warnings, saved.warnings) << step;
  EXPECT_EQ(plain.other_cards_introduced_today, saved.other_cards_introduced_today) << step;
  EXPECT_EQ(plain.merged, saved.merged) << step;
  EXPECT_EQ(plain.single_log, saved.single_log) << step;
  EXPECT_EQ(plain.log_extent.exists, saved.log_extent.exists) << step;
  EXPECT_EQ(plain.log_extent.device, saved.log_extent.device) << step;
  EXPECT_EQ(plain.log_extent.inode, saved.log_extent.inode) << step;
  EXPECT_EQ(plain.log_extent.whole_lines_size, saved.log_extent.whole_lines_size) << step;
}

// Gives 0 for a file that is not there. A new file moved into place has another inode, so an equal
// number before and after a reading tells that the saved file was not replaced.
std::uint64_t inode_of(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A collection whose logs, DATA files, settings, parameters, time zone and day are changed at
// random, one thing a step; after each step the states read plainly and those taken through the
// saved file must be the same, and a second reading must come from the file unchanged.
class ChangingCollection {
 public:
  // The seed is fixed, so a failing step comes up again with the same changes before it. The
  // questions are q0 to q5 in deck0.dat and q10 to q15 in deck1.dat, twelve different texts. Both
  // logs start with the header alone.
  ChangingCollection() : random_(20270103) {
    for (int d = 0; d < 2; ++d) {
      std::vector<testing::Question> questions;
      for (int q = 0; q < 6; ++q) questions.push_back({"q" + std::to_string(d * 10 + q), "a"});
      decks_.push_back(questions);
    }
    write_decks();
    folder_.write_index({"deck0.dat", "deck1.dat"});
    logs_ = {"memora-study.a.log", "memora-study.b.log"};
    for (const std::string& log : logs_) folder_.write(log, log_header());
    cache_ = (folder_.path() / "state" / "states").string();
  }

  // Makes everything afresh from the folder and the current settings, as a new start of the
  // program would, so that nothing but the saved file carries over from the step before. Three
  // readings follow in a fixed order: the plain one as reference, one that meets the file left by
  // the previous step, and one that meets the file as the second left it.
  void check(const std::string& step) {
    Collection collection = read_collection({});
    CardIndex index(collection.cards);
    FsrsParameters parameters = fsrs_parameters(settings_);
    // The weights are kept apart from settings_ and put in last, so a change of weights and a
    // change of settings can each happen without the other.
    parameters.w = weights_;
    Scheduler scheduler(parameters, settings_.scheduler, StudyCalendar(settings_.day_start_hour));
    std::vector<std::string> paths = collection_log_paths(folder_.path().string());
    History plain = read_history(collection, index, scheduler, paths, 0, today_);
    // The logs held whole, or from where the saved states end (continued from them when they
    // match, else read again whole).
    bool held = pick(2) == 0;
    History built =
        read_history_cached(collection, index, scheduler, settings_, paths, 0, today_,
                            held ? read_logs(paths) : read_logs_beside(paths, cache_), cache_);
    expect_same(plain, built, step + (held ? ", held" : ", continued"));
    std::uint64_t saved = inode_of(cache_);
    // Without this check a missing file would give 0 here and 0 again below, and the comparison of
    // the inodes would pass although nothing was ever saved.
    ASSERT_NE(saved, 0u) << step << ": nothing saved";
    History again = read_history_cached(collection, index, scheduler, settings_, paths, 0, today_,
                                        read_logs_beside(paths, cache_), cache_);
    expect_same(plain, again, step + ", from the saved file");
    EXPECT_EQ(inode_of(cache_), saved) << step << ": the saved file was not used";
  }

  // One change at random; its name.
  std::string change() {
    // The draw is 0 to 11. Three of the twelve values append lines, so the logs grow more often
    // than anything else changes, and the last label takes the single value left, 11.
    switch (pick(12)) {
      case 0:
      case 1:
      case 2: {
        std::string& log = logs_[pick(logs_.size())];
        int lines = 1 + pick(6);
        for (int i = 0; i < lines; ++i) append_line(log);
        return "appended to " + log;
      }
      case 3: {
        std::string& log = logs_[pick(logs_.size())];
        append(log, action(LogEntry::Kind::undo));
        return "an undo in " + log;
      }
      case 4:
        return edit_in_the_middle();
      case 5: {
        std::string log = logs_[pick(logs_.size())];
        std::string bytes = folder_.read(log);
        // Cuts after the first line end in the second half, so the shorter log still ends with a
        // whole line. It is written under another name and renamed over the log, which gives the
        // path a new inode as well as fewer bytes.
        std::size_t cut = bytes.find('\n', bytes.size() / 2);
        folder_.write(log + ".new", cut == std::string::npos ? bytes : bytes.substr(0, cut + 1));
        fs::rename(folder_.path() / (log + ".new"), folder_.path() / log);
        return "replaced " + log;
      }
      case 6: {
        // The name is numbered by the count of logs, 2 for the first one added. No log is ever
        // taken out of logs_, so a name is not used twice. check() does not use logs_ but looks
        // the paths up in the folder, and so finds the new log by itself.
        std::string log = "memora-study.device" + std::to_string(logs_.size()) + ".log";
        folder_.write(log, log_header());
        logs_.push_back(log);
        append_line(log);
        return "added " + log;
      }
      case 7: {
        // A question added is a card without log lines. A "!" added to a text makes another card
        // of it, and the lines already logged for the old one then name a card outside the
        // collection.
        auto& deck = decks_[pick(decks_.size())];
        if (pick(2) == 0) {
          deck.push_back({"new" + std::to_string(random_()), "a"});
        } else {
          deck[pick(deck.size())].text += "!";
        }
        write_decks();
        return "changed a DATA file";
      }
      case 8:
        return change_setting();
      case 9:
        weights_[pick(weights_.size())] *= 1.01;
        return "changed the parameters";
      case 10:
        // The day can also go back, so saved states may be met on a day before the one they were
        // saved on.
        today_ += pick(2) == 0 ? 1 : -1;
        return "changed the day";
      default: {
        // In these POSIX strings the number is what must be added to local time to reach UTC, so
        // JST-9 is nine hours ahead of it. One zone has summer time and one is off by a quarter of
        // an hour. The C library takes a changed TZ over with tzset.
        const char* zones[] = {"JST-9", "UTC0", "EST5EDT,M3.2.0,M11.1.0", "NPT-5:45"};
        setenv("TZ", zones[pick(4)], 1);
        tzset();
        return std::string("time zone ") + std::getenv("TZ");
      }
    }
  }

 private:
  // The count must not be 0, as the remainder by zero is undefined. The result is 0 to count - 1.
  int pick(std::size_t count) { return static_cast<int>(random_() % count); }

  void write_decks() {
    for (std::size_t d = 0; d < decks_.size(); ++d) {
      folder_.write("deck" + std::to_string(d) + ".dat", testing::data_file(decks_[d]));
    }
  }

  // A card of the collection as it is now, or now and then one no longer in it.
  CardId some_card() {
    // The collection is read again at each call because an earlier change may have altered the
    // DATA files and with them the ids. About one call in ten gives the fixed id instead, which
    // stands for a card that the logs know and the collection does not.
    Collection collection = read_collection({});
    if (pick(10) == 0) return 0x1234567890abcdefULL;
    return collection.cards[pick(collection.cards.size())].id;
  }

  LogEntry action(LogEntry::Kind kind) {
    LogEntry entry;
    entry.kind = kind;
    // The clock is shared by all logs and moves on by 1 to 3000 minutes, at most 50 hours, before
    // each entry. No two entries made here have the same time, and lines appended later are later
    // in time, whichever log they go to.
    clock_ += kMinute * (1 + pick(3000));
    entry.time = clock_;
    entry.card = some_card();
    entry.data_file_name = "deck0.dat";
    return entry;
  }

  void append_line(const std::string& log) {
    // Four of the ten values give an undo, a suspension, an unsuspension or a burial, the other
    // six a review.
    int kind = pick(10);
    if (kind == 0) return append(log, action(LogEntry::Kind::undo));
    if (kind == 1) return append(log, action(LogEntry::Kind::suspend));
    if (kind == 2) return append(log, action(LogEntry::Kind::unsuspend));
    if (kind == 3) return append(log, action(LogEntry::Kind::bury));
    LogEntry entry = action(LogEntry::Kind::review);
    entry.grade = 1 + pick(4);
    entry.answer_time = 1000 * pick(20);
    // Difficulty and stability are drawn, not computed by a scheduler, so stored states will often
    // differ from the replayed ones. That is wanted: the warnings about them are part of what
    // expect_same compares. The digest is that of the default weights about half the time, and
    // otherwise one of other weights.
    entry.difficulty = 1 + pick(9);
    entry.stability = 0.5 * (1 + pick(40));
    entry.due_day = StudyCalendar().day_of(entry.time) + pick(30);
    entry.has_due_time = pick(3) != 0;
    entry.due_time = entry.time + kMinute * pick(20000);
    entry.parameters_digest = pick(2) ? parameters_digest(FsrsParameters{}) : 0x12345678;
    append(log, entry);
    // Only a review moves today_ to the day of its time. The other actions return earlier and
    // leave the day where it was.
    today_ = StudyCalendar().day_of(clock_);
  }

  void append(const std::string& log, const LogEntry& entry) {
    folder_.write(log, folder_.read(log) + log_line(entry));
  }

  // A review's grade changed in place: the log keeps its size.
  std::string edit_in_the_middle() {
    // The search starts a third into the log and finds the tab that ends a deck0.dat field. After
    // it comes the grade of a review or the word of another action. If it is not 1 to 4, or there
    // is no such field, the next log is tried.
    for (const std::string& log : logs_) {
      std::string bytes = folder_.read(log);
      std::size_t tab = bytes.find("\t", bytes.find("deck0.dat\t", bytes.size() / 3));
      if (tab == std::string::npos || bytes[tab + 1] < '1' || bytes[tab + 1] > '4') continue;
      // Adds 1 to 3 modulo 4, so the grade always becomes a different one. With grade 4 and a draw
      // of 2 it is (3 + 1 + 2) % 4 = 2, which is written as 3.
      bytes[tab + 1] = static_cast<char>('1' + (bytes[tab + 1] - '1' + 1 + pick(3)) % 4);
      folder_.write(log, bytes);
      return "a grade edited in " + log;
    }
    return "nothing to edit";
  }

  std::string change_setting() {
    // The steps are drawn and may come out as they already were, while the other cases do change a
    // value. Adding 5 modulo 24 takes the start of the day through all 24 hours before it repeats.
    switch (pick(7)) {
      case 0:
        settings_.retention = settings_.retention == 0.9 ? 0.85 : 0.9;
        return "retention";
      case 1:
        settings_.day_start_hour = (settings_.day_start_hour + 5) % 24;
        return "day start";
      case 2:
        settings_.scheduler.learning_steps = pick(2) ? Steps{} : Steps{1, 10, 60};
        return "learning steps";
      case 3:
        settings_.scheduler.relearning_steps = pick(2) ? Steps{} : Steps{5};
        return "relearning steps";
      case 4:
        settings_.maximum_interval = settings_.maximum_interval == 36500 ? 7 : 36500;
        return "maximum interval";
      case 5:
        settings_.scheduler.fuzz = !settings_.scheduler.fuzz;
        return "fuzz";
      default:
        settings_.leech_lapses = settings_.leech_lapses == 8 ? 2 : 8;
        settings_.new_cards += 1;
        return "leech lapses and new cards";
    }
  }

  CollectionFolder folder_;
  std::mt19937_64 random_;
  std::vector<std::vector<testing::Question>> decks_;
  std::vector<std::string> logs_;
  std::string cache_;
  StudySettings settings_;
  std::array<double, kParameterCount> weights_ = FsrsParameters{}.w;
  Milliseconds clock_ = kStart;
  // Computed when the object is made, with the time zone in force then. A test has to set TZ
  // before it constructs the collection, not after.
  long today_ = StudyCalendar().day_of(kStart);
};

class TimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string because a later setenv may make the pointer from getenv
    // invalid. An empty optional means that TZ was not set, and TearDown then unsets it rather
    // than setting an empty value.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> saved_;
};

using SavedStates = TimeZone;

TEST_F(SavedStates, NeverDisagreeWithTheLogsWhateverChanges) {
  // Set before the collection is built, so the first day does not depend on the zone of the
  // machine that runs the test.
  setenv("TZ", "JST-9", 1);
  tzset();
  ChangingCollection collection;
  collection.check("the empty logs");
  for (int step = 0; step < 400; ++step) {
    std::string changed = collection.change();
    collection.check("step " + std::to_string(step) + ", " + changed);
    // A fatal failure inside check() ends only check(). Without this the loop would go on changing
    // a collection that has already failed, and bury the first message under later ones.
    if (HasFatalFailure()) return;
  }
}

// A deck of two questions and a log of one grade, Good, of the question at `graded` at kStart,
// with the default settings: where the saved states of a single log are tried.
struct OneGradeLog {
  CollectionFolder folder;
  Collection collection;
  CardIndex index;
  LogEntry entry;
  std::vector<std::string> paths;
  StudySettings settings;
  Scheduler scheduler;
  long today;

  // The order of the members matters here. The folder must exist before written() fills it, the
  // cards must be read before the index over them is made, and the settings must be there before
  // the scheduler is built from them. The log is written last because its entry needs a card's id
  // and the day.
  OneGradeLog(const std::vector<testing::Question>& questions, std::size_t graded)
      : collection(written(folder, questions)),
        index(collection.cards),
        paths{(folder.path() / "memora-study.a.log").string()},
        scheduler(fsrs_parameters(settings), settings.scheduler, StudyCalendar()),
        today(StudyCalendar().day_of(kStart)) {
    entry.time = kStart;
    entry.card = collection.cards[graded].id;
    entry.data_file_name = "deck.dat";
    entry.grade = 3;
    entry.difficulty = 5;
    entry.stability = 2;
    entry.due_day = today + 2;
    folder.write("memora-study.a.log", log_header() + log_line(entry));
  }

 private:
  static Collection written(CollectionFolder& folder,
                            const std::vector<testing::Question>& questions) {
    folder.write_index({"deck.dat"});
    folder.write("deck.dat", testing::data_file(questions));
    return read_collection({});
  }
};

// A saved file that is damaged, cut short, another's or not one at all is not used: the states are
// read from the logs and saved anew.
TEST_F(SavedStates, ADamagedOrForeignFileIsReadAgainFromTheLogs) {
  OneGradeLog one({{"one", "a"}, {"two", "b"}}, 1);
  // The names are bound to the members in the order of their declaration, so a member added or
  // moved in OneGradeLog has to be added or moved here and in the next test as well.
  auto& [folder, collection, index, entry, paths, settings, scheduler, today] = one;
  History plain = read_history(collection, index, scheduler, paths, 0, today);
  std::string cache = (folder.path() / "states").string();
  read_history_cached(collection, index, scheduler, settings, paths, 0, today, read_logs(paths),
                      cache);
  // Kept as the pattern for the whole test: the damages are made from these bytes, and the file
  // has to be back to them after each one.
  const std::string good = CollectionFolder::read_file(cache);
  ASSERT_FALSE(good.empty());

  struct Damage {
    const char* name;
    std::function<std::string(std::string)> made;
  };
  // Flips one bit, so the chosen byte is sure to change, and the size stays the same. A position
  // past the end is brought back to the last byte.
  auto flipped = [](std::size_t at) {
    return [at](std::string bytes) {
      bytes[std::min(at, bytes.size() - 1)] ^= 0x10;
      return bytes;
    };
  };
  const std::vector<Damage> damages = {
      {"a byte of the magic", flipped(0)},
      {"a byte of the key", flipped(40)},
      {"a byte of the states", flipped(good.size() / 2)},
      {"a byte of the digest", flipped(good.size() - 1)},
      {"cut short", [](std::string bytes) { return bytes.substr(0, bytes.size() - 9); }},
      {"a byte more", [](std::string bytes) { return bytes + "x"; }},
      {"empty", [](std::string) { return std::string(); }},
      {"another file", [](std::string) { return std::string("# memora-study review log\n"); }},
  };
  // Each round spoils the file, then asks for the right history and for the same bytes on the disk
  // again. The second check also requires that saving the same states twice gives equal files, so
  // nothing that varies from one save to the next may go into the format.
  for (const Damage& damage : damages) {
    CollectionFolder::write_file(cache, damage.made(good));
    History read = read_history_cached(collection, index, scheduler, settings, paths, 0, today,
                                       read_logs(paths), cache);
    expect_same(plain, read, damage.name);
    EXPECT_EQ(CollectionFolder::read_file(cache), good) << damage.name << ": not saved anew";
  }
}

// A log that grows between the reading and the rest of the start: the states are of the bytes
// read, saved under their digest, and the next start, which reads the new line, is not given them.
TEST_F(SavedStates, AreOfTheBytesReadWhenALogGrowsMeanwhile) {
  OneGradeLog one({{"q1", "a"}, {"q2", "a"}}, 0);
  auto& [folder, collection, index, entry, paths, settings, scheduler, today] = one;
  std::string cache = (folder.path() / "states").string();

  History before = read_history(collection, index, scheduler, paths, 0, today);
  LogsRead read = read_logs(paths);
  // Waits until the log has been read to its end. If the line were added sooner, the reading might
  // or might not hold it, and the outcome would depend on timing.
  read.digests.wait();
  entry.time += kMinute;
  entry.card = collection.cards[1].id;
  folder.write("memora-study.a.log", folder.read("memora-study.a.log") + log_line(entry));
  History after = read_history(collection, index, scheduler, paths, 0, today);

  expect_same(before,
              read_history_cached(collection, index, scheduler, settings, paths, 0, today,
                                  std::move(read), cache),
              "the start that read the log before it grew");
  // The start after it goes on from the saved states with the new line, and so does the one after
  // that.
  for (bool second : {false, true}) {
    LogsRead now = read_logs_beside(paths, cache);
    // A future gives its value only once. The snapshots are taken out to be looked at, and a new
    // future with the same value is put in their place, so that read_history_cached still finds
    // something to get.
    std::vector<LogSnapshot> held = now.logs.get();
    ASSERT_EQ(held.size(), 1u);
    // The saved file is left as it is while the lines after it are fewer bytes than it has.
    EXPECT_EQ(held[0].start, log_header().size() + log_line(entry).size());
    std::promise<std::vector<LogSnapshot>> again;
    again.set_value(held);
    now.logs = again.get_future();
    std::uint64_t saved = inode_of(cache);
    expect_same(after,
                read_history_cached(collection, index, scheduler, settings, paths, 0, today,
                                    std::move(now), cache),
                second ? "the second start after it" : "the start after it");
    // Both rounds find the first saved file still in place: the one line after it is too little to
    // make a new one, so the second start continues from the same states as the first.
    EXPECT_EQ(inode_of(cache), saved);
  }
}

// The saved states are taken as they are on any day, and continued with the lines appended after
// them only where a reading of the whole logs would apply those lines on top alike; otherwise the
// logs are read whole. Either way the history is the one of the whole logs.
TEST_F(SavedStates, AreContinuedOnlyWhereTheWholeReadingWouldApplyTheNewLinesOnTop) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  std::vector<testing::Question> questions;
  for (int q = 0; q < 6; ++q) questions.push_back({"q" + std::to_string(q), "a"});
  folder.write("deck.dat", testing::data_file(questions));
  Collection collection = read_collection({});
  CardIndex index(collection.cards);
  StudySettings settings;
  Scheduler scheduler(fsrs_parameters(settings), settings.scheduler, StudyCalendar());
  const long day = StudyCalendar().day_of(kStart);
  // Times are minutes after kStart. A card number past the six questions, such as 6, gives the id
  // of a card outside the collection. A grade is written only for reviews.
  auto line = [&](LogEntry::Kind kind, std::size_t card, Milliseconds minutes, int grade = 3) {
    LogEntry entry;
    entry.kind = kind;
    entry.time = kStart + minutes * kMinute;
    entry.card = card < collection.cards.size() ? collection.cards[card].id : 0x1234567890abcdefULL;
    entry.data_file_name = "deck.dat";
    entry.grade = kind == LogEntry::Kind::review ? grade : 0;
    entry.difficulty = 5;
    entry.stability = 2;
    entry.due_day = day + 2;
    entry.has_due_time = true;
    entry.due_time = entry.time + 10 * kMinute;
    entry.parameters_digest = parameters_digest(FsrsParameters{});
    return log_line(entry);
  };
  using Kind = LogEntry::Kind;
  const std::string review = line(Kind::review, 0, 0);
  struct Case {
    const char* name;
    std::string a, b;            // the logs the states are saved for
    std::string more_a, more_b;  // appended afterwards
    long next_day;               // the day of the start after
    StatesSource expected;
  };
  // Minutes 0 to 5: card 0 graded Good, card 1 Again, card 2 buried, card 3 suspended, and a card
  // outside the collection reviewed and that review undone. The cases below refer back to these
  // times.
  const std::string a = line(Kind::review, 0, 0) + line(Kind::review, 1, 1, 1) +
                        line(Kind::bury, 2, 2) + line(Kind::suspend, 3, 3) +
                        line(Kind::review, 6, 4) + line(Kind::undo, 6, 5);
  // With a second log, what counts is whether a new line comes after what its own card already
  // has. Card 0's latest review is at minute 30, so a review of it at minute 20 belongs in between
  // and forces a whole reading. Card 1 was last reviewed at minute 1, so its review at minute 20
  // can go on top although it is older than the latest line read. An equal time is not taken as
  // later.
  const std::vector<Case> cases = {
      {"the next day, nothing appended", a, "", "", "", day + 1, StatesSource::saved},
      {"the same day, nothing appended", a, "", "", "", day, StatesSource::saved},
      {"reviews appended", a, "", line(Kind::review, 4, 60) + line(Kind::review, 0, 61), "", day,
       StatesSource::continued},
      {"undo lines of lines read before, a review in between", a, "",
       line(Kind::undo, 1, 60) + line(Kind::review, 2, 61) + line(Kind::undo, 3, 62) +
           line(Kind::undo, 2, 63),
       "", day + 1, StatesSource::continued},
      {"a burial's review undone", a, "", line(Kind::review, 2, 60) + line(Kind::undo, 2, 61), "",
       day, StatesSource::continued},
      {"an unfinished line appended", a, "", review.substr(0, 20), "", day,
       StatesSource::continued},
      {"a malformed line and a review", a, "", "garbage\n" + line(Kind::review, 5, 60), "", day,
       StatesSource::continued},
      {"another device's later reviews", a, line(Kind::review, 0, 30), "",
       line(Kind::review, 1, 60) + line(Kind::undo, 1, 61) + line(Kind::review, 5, 62), day,
       StatesSource::continued},
      {"another device's review of a card, before the card's latest", a, line(Kind::review, 0, 30),
       "", line(Kind::review, 0, 20), day, StatesSource::read},
      {"another device's review of a card, before its suspension", a, line(Kind::review, 0, 30), "",
       line(Kind::review, 3, 2), day, StatesSource::read},
      {"another device's review of a card at the time of the card's latest", a,
       line(Kind::review, 0, 30), "", line(Kind::review, 0, 30), day, StatesSource::read},
      {"another device's reviews of other cards, before the latest read", a,
       line(Kind::review, 0, 30), "", line(Kind::review, 1, 20) + line(Kind::review, 4, 10), day,
       StatesSource::continued},
      {"another device's undo of a line read before", a, line(Kind::review, 0, 30), "",
       line(Kind::undo, 0, 60), day, StatesSource::read},
      {"an undo of another card, several devices", a, line(Kind::review, 0, 30),
       line(Kind::undo, 6, 60), "", day, StatesSource::read},
      {"a second log comes to hold lines", a, "", "", line(Kind::review, 1, 60), day,
       StatesSource::read},
      {"more bytes of reviews than the saved file has", a, "",
       [&] {
         std::string lines;
         for (int i = 0; i < 1500; ++i) lines += line(Kind::review, i % 6, 60 + i, 1 + i % 4);
         return lines;
       }(),
       "", day + 3, StatesSource::continued},
  };
  for (const Case& test : cases) {
    folder.write("memora-study.a.log", log_header() + test.a);
    // A second log that is not used is an empty file, without even a header. It gets its header
    // below, together with its first lines.
    folder.write("memora-study.b.log", test.b.empty() ? "" : log_header() + test.b);
    std::vector<std::string> paths = {(folder.path() / "memora-study.a.log").string(),
                                      (folder.path() / "memora-study.b.log").string()};
    std::string cache = (folder.path() / "states").string();
    // Each case must meet the states saved for its own logs. A file left from the case before
    // would otherwise be tried first.
    fs::remove(cache);
    read_history_cached(collection, index, scheduler, settings, paths, 0, day, read_logs(paths),
                        cache);
    folder.write("memora-study.a.log", folder.read("memora-study.a.log") + test.more_a);
    if (!test.more_b.empty()) {
      std::string b = folder.read("memora-study.b.log");
      folder.write("memora-study.b.log", (b.empty() ? log_header() : b) + test.more_b);
    }
    // The reference is read after the lines were added and for the day of the next start, just as
    // the cached reading is, so the two differ only in where the states come from.
    History plain = read_history(collection, index, scheduler, paths, 0, test.next_day);
    StatesSource source;
    History taken =
        read_history_cached(collection, index, scheduler, settings, paths, 0, test.next_day,
                            read_logs_beside(paths, cache), cache, nullptr, &source);
    expect_same(plain, taken, test.name);
    EXPECT_EQ(static_cast<int>(source), static_cast<int>(test.expected)) << test.name;
    // And the start after that takes what it saved.
    History again =
        read_history_cached(collection, index, scheduler, settings, paths, 0, test.next_day,
                            read_logs_beside(paths, cache), cache, nullptr, &source);
    expect_same(plain, again, std::string(test.name) + ", again");
    // A file continued stays as it is until the lines after it are as many bytes as it has.
    bool kept = test.expected == StatesSource::continued && test.more_a.size() < 100000;
    // The size test separates the case with 1500 added lines from those with a few. After the long
    // one the file has been saved anew and the next start takes it as it is; after the short ones
    // the old file is continued a second time. A whole reading saves its states, so the start
    // after it is expected to find them.
    EXPECT_EQ(static_cast<int>(source),
              static_cast<int>(kept ? StatesSource::continued : StatesSource::saved))
        << test.name;
  }
}

// A log of several of the chunks its digest is made of (digested on several threads): a line
// appended is continued, a grade changed in place in a chunk before is told, and read whole.
TEST_F(SavedStates, ALogOfSeveralChunksIsToldChangedAnywhere) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file({{"q1", "a"}, {"q2", "a"}, {"q3", "a"}}));
  Collection collection = read_collection({});
  CardIndex index(collection.cards);
  StudySettings settings;
  Scheduler scheduler(fsrs_parameters(settings), settings.scheduler, StudyCalendar());
  const long day = StudyCalendar().day_of(kStart);
  LogEntry entry;
  entry.card = collection.cards[0].id;
  entry.data_file_name = "deck.dat";
  entry.difficulty = 5;
  entry.stability = 2;
  entry.due_day = day;
  std::string log = log_header();
  // Adds lines until the log has at least 10 MiB, going round the three cards and the four grades,
  // one minute apart.
  for (int i = 0; log.size() < (std::size_t{10} << 20); ++i) {
    entry.time = kStart + i * kMinute;
    entry.card = collection.cards[i % 3].id;
    entry.grade = 1 + i % 4;
    log += log_line(entry);
  }
  folder.write("memora-study.a.log", log);
  std::vector<std::string> paths = {(folder.path() / "memora-study.a.log").string()};
  std::string cache = (folder.path() / "states").string();
  read_history_cached(collection, index, scheduler, settings, paths, 0, day, read_logs(paths),
                      cache);
  // The steps depend on one another, as each start meets the file that the one before left. That
  // is why the last call expects saved states: the whole reading just before it has stored them.
  auto start = [&](StatesSource expected, const std::string& step) {
    StatesSource source;
    History taken = read_history_cached(collection, index, scheduler, settings, paths, 0, day,
                                        read_logs_beside(paths, cache), cache, nullptr, &source);
    expect_same(read_history(collection, index, scheduler, paths, 0, day), taken, step);
    EXPECT_EQ(static_cast<int>(source), static_cast<int>(expected)) << step;
  };
  start(StatesSource::saved, "unchanged");
  entry.time += kMinute;
  log += log_line(entry);
  folder.write("memora-study.a.log", log);
  start(StatesSource::continued, "a line appended");
  // The search begins at 6 MiB, inside the part that the saved states already cover. The pattern
  // is a tab, eight characters and a tab, so 10 bytes on stands the grade.
  std::size_t grade = log.find("\tdeck.dat\t", std::size_t{6} << 20) + 10;
  // One digit replaces another, so the size of the log and the place of each line stay the same,
  // and only the content can show the change.
  log[grade] = log[grade] == '1' ? '2' : '1';
  folder.write("memora-study.a.log", log);
  start(StatesSource::read, "a grade changed in the second chunk");
  start(StatesSource::saved, "after that");
}

// A log held whole reads as the file does: the same entries, line numbers, warnings and extent.
TEST(LogsRead, ReadAsTheFilesDo) {
  LogEntry entry;
  entry.time = kStart;
  entry.card = 0x1234;
  entry.data_file_name = "deck.dat";
  entry.grade = 3;
  std::string line = log_line(entry);
  // The line without its final newline, then CR and LF.
  std::string crlf = line.substr(0, line.size() - 1) + "\r\n";
  const std::vector<std::pair<const char*, std::string>> logs = {
      {"empty", ""},
      {"header only", log_header()},
      {"an unfinished last line", log_header() + line + line.substr(0, 20)},
      {"line ends with CR", log_header() + crlf + crlf},
      {"a malformed line", log_header() + "garbage\n" + line + "\n" + line},
      {"lines across the blocks it is read by",
       [&] {
         std::string bytes = log_header();
         while (bytes.size() < 1200 * 1024) bytes += line;
         return bytes + crlf.substr(0, 30);
       }()},
  };
  for (const auto& [name, bytes] : logs) {
    CollectionFolder folder;
    // The second path is never written, so each round also compares a missing log.
    std::vector<std::string> paths = {(folder.path() / "memora-study.a.log").string(),
                                      (folder.path() / "missing.log").string()};
    folder.write("memora-study.a.log", bytes);
    LogsRead read = read_logs(paths);
    std::vector<LogSnapshot> snapshots = read.logs.get();
    // A missing log still gets a snapshot of its own, so snapshots and paths go together by index.
    ASSERT_EQ(snapshots.size(), paths.size()) << name;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      std::vector<std::string> from_file, from_bytes, file_warnings, bytes_warnings;
      // Keeps the line number and the entry written out again as text, so one comparison of
      // strings covers every field that log_line writes.
      auto into = [](std::vector<std::string>& seen) {
        return [&seen](long number, const LogEntry& entry) {
          seen.push_back(std::to_string(number) + " " + log_line(entry));
        };
      };
      LogExtent file = read_log(paths[i], into(from_file), file_warnings);
      LogExtent held = read_log(snapshots[i], into(from_bytes), bytes_warnings);
      EXPECT_EQ(from_file, from_bytes) << name;
      EXPECT_EQ(file_warnings, bytes_warnings) << name;
      EXPECT_EQ(file.exists, held.exists) << name;
      EXPECT_EQ(file.device, held.device) << name;
      EXPECT_EQ(file.inode, held.inode) << name;
      EXPECT_EQ(file.whole_lines_size, held.whole_lines_size) << name;
      std::vector<std::string> file_lines, held_lines;
      // Compares the raw lines as well, including those that cannot be parsed and so never reach
      // the entries above.
      for_each_log_line(paths[i], [&](long n, std::string_view text) {
        file_lines.push_back(std::to_string(n) + std::string(text));
      });
      for_each_log_line(snapshots[i], [&](long n, std::string_view text) {
        held_lines.push_back(std::to_string(n) + std::string(text));
      });
      EXPECT_EQ(file_lines, held_lines) << name;
    }
    // The same bytes arriving a few at a time, cut within lines and at their ends.
    for (std::size_t step : {1, 7, 71, 4096}) {
      // The callback is told how many bytes are known and answers with the bytes from the start up
      // to step more. With 20 bytes and a step of 7 the answers are 7, 14 and 20 long, then 20
      // again, and an answer that does not grow means the end. The log's bytes are captured
      // through a new name because C++17 does not let a lambda capture a structured binding
      // directly.
      LogSnapshot pieces = snapshots[0];
      pieces.arrived = [&bytes = bytes, step](std::size_t known) {
        return std::string_view(bytes).substr(0, std::min(bytes.size(), known + step));
      };
      std::vector<std::string> from_file, from_pieces, file_warnings, pieces_warnings;
      auto into = [](std::vector<std::string>& seen) {
        return [&seen](long number, const LogEntry& entry) {
          seen.push_back(std::to_string(number) + " " + log_line(entry));
        };
      };
      LogExtent file = read_log(paths[0], into(from_file), file_warnings);
      LogExtent held = read_log(pieces, into(from_pieces), pieces_warnings);
      EXPECT_EQ(from_file, from_pieces) << name << ", by " << step;
      EXPECT_EQ(file_warnings, pieces_warnings) << name << ", by " << step;
      EXPECT_EQ(file.whole_lines_size, held.whole_lines_size) << name << ", by " << step;
    }
  }
}

// No cards and no reviews: nothing to copy either way (the tables have no storage).
TEST_F(SavedStates, ACollectionWithoutCardsIsSavedAndReadBackWithoutWritingThroughALink) {
  CollectionFolder folder;
  folder.write_index({});
  Collection collection = read_collection({});
  CardIndex index(collection.cards);
  StudySettings settings;
  Scheduler scheduler(fsrs_parameters(settings), settings.scheduler, StudyCalendar());
  std::vector<std::string> paths = {(folder.path() / "memora-study.log").string()};
  std::string cache = (folder.path() / "states").string();
  History plain = read_history(collection, index, scheduler, paths, 0, 20000);
  // The first pass finds no file and saves one, the second meets that file.
  for (int pass = 0; pass < 2; ++pass) {
    History saved = read_history_cached(collection, index, scheduler, settings, paths, 0, 20000,
                                        read_logs(paths), cache);
    expect_same(plain, saved, "pass " + std::to_string(pass));
  }
  EXPECT_TRUE(fs::exists(cache));

  // A link where the new file is written beside the saved one is replaced, never written through.
  fs::remove(cache);
  CollectionFolder::write_file(folder.path() / "other", "another file\n");
  // The name has to be the one that saving uses for its new file, with this process's id. If that
  // name changes in the code, it must change here too, or the test passes without trying anything.
  // A hard link shares its content with the other file, so writing into it would show there.
  fs::create_hard_link(folder.path() / "other", cache + ".new-" + std::to_string(::getpid()));
  read_history_cached(collection, index, scheduler, settings, paths, 0, 20000, read_logs(paths),
                      cache);
  EXPECT_EQ(CollectionFolder::read_file(folder.path() / "other"), "another file\n");
  EXPECT_TRUE(fs::exists(cache));
}

// The logs' thread takes none of the program's signals, which must interrupt the main thread's
// waits: while it reads a log, every thread but the main one blocks SIGINT. The log is a sparse
// file of 64 MiB, whose reading lasts long enough to be seen and takes no room on the disk.
TEST_F(SavedStates, TheLogsThreadBlocksTheSignals) {
  CollectionFolder folder;
  fs::path log = folder.path() / "memora-study.a.log";
  CollectionFolder::write_file(log, "");
  fs::resize_file(log, std::uintmax_t{1} << 26);
  auto reading = read_logs({log.string()});
  int threads_seen = 0;
  // Looks again about every millisecond until another thread is seen or the reading is over. If
  // the reading ends first, the count stays 0 and the check after the loop fails, so the test
  // cannot pass without having looked at a thread.
  while (threads_seen == 0 &&
         reading.digests.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
      // On Linux the first thread's id is the process id, so this leaves out the main thread,
      // which has to go on receiving the signals.
      if (task.path().filename() == std::to_string(::getpid())) continue;
      std::string status = CollectionFolder::read_file(task.path() / "status");
      std::size_t blocked = status.find("SigBlk:\t");
      ASSERT_NE(blocked, std::string::npos);
      // The mask follows the eight characters of the label as 16 hexadecimal digits. Signal n is
      // bit n - 1, so SIGINT, which is 2, is bit 1 with the value 2.
      std::uint64_t mask = std::stoull(status.substr(blocked + 8, 16), nullptr, 16);
      EXPECT_NE(mask & (std::uint64_t{1} << (SIGINT - 1)), 0u) << status;
      ++threads_seen;
    }
  }
  EXPECT_GT(threads_seen, 0);
  reading.digests.get();
}

// A FIFO put under a log's name after its kind was checked is refused at once, never waited for.
// Should the reading wait, the test opens the FIFO's other end after ten seconds to end it.
TEST_F(SavedStates, AFifoUnderALogsNameIsNotWaitedFor) {
  CollectionFolder folder;
  std::string fifo = (folder.path() / "memora-study.a.log").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reading = read_logs({fifo});
  bool ended = reading.digests.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Opening a FIFO for reading normally waits until some process opens it for writing. Opening and
  // closing the writing end lets such a reader go on, so the get calls below return and the test
  // fails instead of hanging.
  if (!ended) ::close(::open(fifo.c_str(), O_WRONLY));
  EXPECT_TRUE(ended) << "the reading waited for the FIFO's writer";
  // Refusal shows in both futures: no snapshots at all, where a missing log would still have one,
  // and false for the digests.
  EXPECT_TRUE(reading.logs.get().empty());
  EXPECT_FALSE(reading.digests.get());
}

// A file's content for the key: a missing file is one that does not exist, a FIFO (never waited
// for, else the alarm ends the test) or a directory is one that cannot be read.
TEST(FileContent, IsTakenOfARegularFileAlone) {
  CollectionFolder folder;
  CollectionFolder::write_file(folder.path() / "zone", "TZif");
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  ::alarm(10);
  // Two levels of result are told apart below: an empty optional means that the content could not
  // be had, while a value with exists false means that there is no such file. The second is a
  // definite answer, the first is not.
  std::optional<FileContent> zone = file_content((folder.path() / "zone").string());
  std::optional<FileContent> missing = file_content((folder.path() / "missing").string());
  std::optional<FileContent> fifo = file_content((folder.path() / "fifo").string());
  std::optional<FileContent> directory = file_content(folder.path().string());
  ::alarm(0);
  // The expected digest is made from the same four bytes with the same class, so the test holds no
  // fixed number that a change of the digest would make wrong.
  ContentDigest digest;
  digest.add("TZif", 4);
  ASSERT_TRUE(zone && zone->exists);
  EXPECT_EQ(zone->size, 4u);
  EXPECT_EQ(zone->digest, digest.value());
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->exists);
  EXPECT_FALSE(fifo);
  EXPECT_FALSE(directory);
}

}  // namespace
}  // namespace memora::study
