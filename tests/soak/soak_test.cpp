#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "soak/live_memory.hpp"
#include "soak/random_files.hpp"
#include "support/list_agreement.hpp"
#include "support/scenario.hpp"
#include "support/text_difference.hpp"
#include "support/workspace.hpp"

namespace memora::testing {
namespace {

// Fixed, so that a failing run can be repeated exactly.
constexpr unsigned kSeed = 20261220;
constexpr int kRounds = 4;
constexpr std::size_t kKeysPerRound = 25'000;
// Whatever the keys did, the waits happen at the same few depths of the one control loop.
constexpr std::uintptr_t kMostStackSpread = 16 * 1024;
// The DATA text is never held in memory; the question table, a question's lines and the file
// blocks are all the program keeps.
constexpr std::size_t kMostPeakHeap = 16 * 1024 * 1024;
// Ends the run on any screen: ESC names Esc, and ESC ends the program on the exit confirmation.
// Four of them, since a screen that waits for any key takes one.
const std::string kEnding = "\x1b\x1b\x1b\x1b";

struct InputFile {
  std::string name;  // in the working directory
  std::string bytes;
};

// The DATA files of a round and the names index.dat gives them: a subdirectory written both ways,
// a name without extension, and two DATA files of one base name whose list files a reuse accepts:
// they share their work files and list file, so that a conversion of one cut short lies beside
// the list file of the other.
std::vector<InputFile> random_inputs(std::mt19937& random) {
  std::vector<InputFile> inputs = {{"deck1.dat", random_data_file(random, 3000)},
                                   {"DECK2.DAT", random_data_file(random, 200)},
                                   {"sub/deck3.dat", random_data_file(random, 5000)},
                                   {"sub/deck4.dat", random_data_file(random, 900)},
                                   {"deck5.dat", random_data_file(random, 0)},
                                   {"deck6.dat", random_well_formed_data_file(random, 300)},
                                   {"other/deck6.dat", random_well_formed_data_file(random, 250)}};
  inputs.push_back(
      {"index.dat",
       random_index_file(random, {"deck1.dat", "DECK2.DAT", "sub/deck3.dat", "sub\\deck4.dat",
                                  "deck5", "deck6.dat", "other/deck6.dat"})});
  return inputs;
}

// The names, sizes and modification times of temp/'s files: what changes whenever a file there is
// written, created or removed.
std::string temp_state(const std::filesystem::path& temp) {
  std::string state;
  for (const auto& entry : std::filesystem::directory_iterator(temp)) {
    state += entry.path().filename().string() + " " + std::to_string(entry.file_size()) + " " +
             std::to_string(entry.last_write_time().time_since_epoch().count()) + "\n";
  }
  return state;
}

// Types keys in chunks of random size, each when the program next waits for a key.
void type_in_chunks(ScriptedKeyboard& keyboard, std::mt19937& random, const std::string& keys) {
  std::size_t at = 0;
  while (at < keys.size()) {
    std::size_t size = std::uniform_int_distribution<std::size_t>(1, 40)(random);
    keyboard.type_at_wait(keys.substr(at, size));
    at += size;
  }
  keyboard.type_at_wait(kEnding);
}

TEST(Soak, RandomKeysOverRandomFilesEndCleanlyAndTouchOnlyTemp) {
  std::mt19937 random(kSeed);
  std::size_t keys_soaked = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    reset_peak_heap_bytes();
    const std::size_t heap_before = live_heap_bytes();
    {
      Scenario s;
      s.keys().keep_screens_at_waits(false);
      std::vector<InputFile> inputs = random_inputs(random);
      for (const InputFile& input : inputs) s.write_bytes(input.name, input.bytes);
      std::string keys = random_keys(random, kKeysPerRound);
      type_in_chunks(s.keys(), random, keys);
      // Conversions are cut short at random by F and by failures; whenever the reuse prompt could
      // next read a list file, every list file must agree with the work files beside it.
      int agreement_checks = 0;
      std::string disagreement;
      std::string checked_state;
      s.keys().on_wait([&](int) {
        if (s.program().screen != Screen::reuse_prompt || !disagreement.empty()) return;
        std::string state = temp_state(s.directory() / "temp");
        if (state == checked_state) return;
        checked_state = state;
        ++agreement_checks;
        disagreement = list_file_disagreement(s.directory() / "temp");
      });

      ProgramOutcome outcome = s.run();

      EXPECT_EQ(disagreement, "");
      EXPECT_EQ(list_file_disagreement(s.directory() / "temp"), "");

      EXPECT_EQ(outcome.exit_status, 0) << "the program ended before the closing keys";
      EXPECT_GE(s.keys().keys_taken(), keys.size());
      keys_soaked += s.keys().keys_taken();
      EXPECT_LT(s.keys().stack_spread(), kMostStackSpread);
      std::vector<std::string> expected_outside;
      for (const InputFile& input : inputs) {
        EXPECT_SAME_TEXT(s.read_bytes(input.name), input.bytes) << input.name << " was changed";
        expected_outside.push_back(input.name);
      }
      std::sort(expected_outside.begin(), expected_outside.end());
      EXPECT_EQ(files_outside_temp(s.directory()), expected_outside);
      std::cout << "round " << round << ": " << s.keys().keys_taken() << " keys, "
                << s.keys().waits() << " waits, stack spread " << s.keys().stack_spread()
                << " bytes, peak heap " << (peak_heap_bytes() - heap_before) / 1024 << " KiB, "
                << agreement_checks << " list file agreement checks\n";
    }
    EXPECT_LT(peak_heap_bytes() - heap_before, kMostPeakHeap);
    // The first round also makes the texts that live for the whole process.
    if (round > 1) {
      EXPECT_EQ(live_heap_bytes(), heap_before) << "the run left memory behind";
    }
  }
  std::cout << "keys soaked: " << keys_soaked << "\n";
}

}  // namespace
}  // namespace memora::testing
