#include "review/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "study_fixture.hpp"
#include "textfile/failure.hpp"

namespace memora::study {
namespace {

TEST(Settings, Steps) {
  EXPECT_EQ(parse_steps("1m 10m"), (Steps{1, 10}));
  EXPECT_EQ(parse_steps(" 1h,2d "), (Steps{60, 2880}));
  EXPECT_EQ(parse_steps("5"), (Steps{5}));
  EXPECT_EQ(parse_steps("0"), Steps{});
  EXPECT_EQ(parse_steps(""), Steps{});
  for (const char* bad :
       {"1x", "-1m", "m", "0 10m", "10m 0", "366d", "1.5m", "1m 2m 3m 4m 5m 6m 7m 8m 9m 10m 11m"}) {
    EXPECT_THROW(parse_steps(bad), SettingError) << bad;
  }
}

// The file's settings, a "#" after a blank beginning a comment, an unknown name skipped with a
// warning, and a value out of range refused with its file and line.
TEST(Settings, TheFileAndItsFaults) {
  testing::CollectionFolder folder;
  folder.write(kSettingsFileName,
               "# scheduling of this collection\r\n"
               "learning-steps = 2m 20m\t# two steps\r\n"
               "  retention=0.85\n"
               "\n"
               "maximum-interval = 365\n"
               "leech-lapses = 4\n"
               "leech-action = suspend # not flag = x\n"
               "new = 5 # five\n"
               "day-start = 0\n"
               "colour = blue\n"
               "relearning-steps = 0\n");
  StudySettings settings;
  std::vector<std::string> warnings;
  read_settings_file(kSettingsFileName, settings, warnings);
  EXPECT_EQ(settings.scheduler.learning_steps, (Steps{2, 20}));
  EXPECT_EQ(settings.scheduler.relearning_steps, Steps{});
  EXPECT_EQ(settings.retention, 0.85);
  EXPECT_EQ(settings.maximum_interval, 365);
  EXPECT_EQ(settings.leech_lapses, 4);
  EXPECT_TRUE(settings.leech_suspend);
  EXPECT_EQ(settings.new_cards, 5);
  EXPECT_EQ(settings.day_start_hour, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(":10: no setting is named \"colour\""), std::string::npos)
      << warnings[0];
  FsrsParameters parameters = fsrs_parameters(settings);
  EXPECT_EQ(parameters.desired_retention, 0.85);
  EXPECT_EQ(parameters.maximum_interval, 365);

  for (const char* bad :
       {"retention = 0.5\n", "day-start\n", "leech-action = delete\n", "maximum-interval = 0\n",
        "new = 5#five\n", "new = # none\n", "day-start # = 1\n"}) {
    folder.write(kSettingsFileName, std::string("# x\n") + bad);
    StudySettings unchanged;
    try {
      read_settings_file(kSettingsFileName, unchanged, warnings);
      ADD_FAILURE() << bad;
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find("memora-study.settings:2: "), std::string::npos)
          << failure.what();
    }
  }
  // No file: the defaults.
  std::filesystem::remove(kSettingsFileName);
  StudySettings defaults;
  read_settings_file(kSettingsFileName, defaults, warnings);
  EXPECT_EQ(defaults.scheduler.learning_steps, (Steps{1, 10}));
  EXPECT_EQ(defaults.new_cards, 20);
  // One that cannot be read is no collection's settings: refused, not taken as the defaults.
  std::filesystem::create_directory(kSettingsFileName);
  try {
    read_settings_file(kSettingsFileName, defaults, warnings);
    ADD_FAILURE() << "a directory read as settings";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "cannot read memora-study.settings: Is a directory");
  }
  // Nor a FIFO, which is refused before it is opened: opening it would wait for a writer.
  std::filesystem::remove(kSettingsFileName);
  ASSERT_EQ(::mkfifo(kSettingsFileName, 0600), 0);
  try {
    read_settings_file(kSettingsFileName, defaults, warnings);
    ADD_FAILURE() << "a FIFO read as settings";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "cannot open memora-study.settings: not a regular file");
  }
}

}  // namespace
}  // namespace memora::study
