/*
 * Feeds argument lists to the command-line parser and checks the options it fills in, the files it
 * collects in order, and the UsageError it throws for bad input. The cases show the grammar: a
 * value may follow as the next argument or after an equals sign, options and files may be mixed,
 * and a bare double dash makes what follows it a file.
 */
#include "import/command_line.hpp"

#include <gtest/gtest.h>

namespace memora::import {
namespace {

CommandLine parsed(const std::vector<std::string>& arguments) {
  return parse_command_line(arguments);
}

TEST(CommandLine, OptionsAndFiles) {
  CommandLine command =
      parsed({"--into", "cards", "--title", "単語", "a.csv", "b.md", "--height=30", "--format=tsv",
              "--no-header", "--html", "--strict", "--furigana=drop", "--separator", "pipe",
              "--columns=Meaning,1,Reading", "--replace", "--", "--odd-name"});
  EXPECT_EQ(command.options.directory, "cards");
  EXPECT_EQ(command.options.screen_height, 30);
  EXPECT_EQ(command.options.kind, FileKind::tsv);
  EXPECT_EQ(command.options.delimited.header_row, false);
  EXPECT_EQ(command.options.delimited.html, true);
  EXPECT_TRUE(command.options.strict);
  EXPECT_EQ(command.options.furigana, FuriganaStyle::drop);
  EXPECT_TRUE(command.options.replace);
  EXPECT_EQ(command.options.delimited.separator, U'|');
  // The list is split at commas and kept in the order given, and a column may be named or
  // numbered.
  EXPECT_EQ(command.options.delimited.columns,
            (std::vector<std::string>{"Meaning", "1", "Reading"}));
  ASSERT_EQ(command.files.size(), 3u);
  // A title names the entry of the one file after it.
  EXPECT_EQ(command.files[0].title, "単語");
  EXPECT_EQ(command.files[1].title, std::nullopt);
  EXPECT_EQ(command.files[2].path, "--odd-name");
}

TEST(CommandLine, DirectionsAskedFor) {
  EXPECT_TRUE(parsed({"a.csv"}).options.forward);
  EXPECT_FALSE(parsed({"a.csv"}).options.reverse);
  // --reverse switches the forward deck off, whereas --both leaves it on beside the reversed one.
  EXPECT_FALSE(parsed({"--reverse", "a.csv"}).options.forward);
  EXPECT_TRUE(parsed({"--reverse", "a.csv"}).options.reverse);
  EXPECT_TRUE(parsed({"--both", "a.csv"}).options.forward);
  EXPECT_TRUE(parsed({"--both", "a.csv"}).options.reverse);
  // A plain switch refuses a value, even one that agrees with it.
  EXPECT_THROW(parsed({"--reverse=yes", "a.csv"}), UsageError);
}

TEST(CommandLine, UsageErrors) {
  // Heights of 6 and 100 fall outside the accepted range, and "2x" shows that text after a number
  // is not ignored. A column list needs more than one column and no empty item, and a title needs
  // a file after it. The first two lists fail because they name no file.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"--into", "x"},
                                             {"a.csv", "--into"},
                                             {"--height", "6", "a.csv"},
                                             {"--height", "100", "a.csv"},
                                             {"--height", "2x", "a.csv"},
                                             {"--format", "xml", "a.csv"},
                                             {"--strict=yes", "a.csv"},
                                             {"--furigana", "ruby", "a.csv"},
                                             {"--separator", "ab", "a.csv"},
                                             {"--columns", "1", "a.csv"},
                                             {"--columns", "1,,2", "a.csv"},
                                             {"--frobnicate", "a.csv"},
                                             {"a.csv", "--title", "late"}}) {
    EXPECT_THROW(parsed(arguments), UsageError) << ::testing::PrintToString(arguments);
  }
}

TEST(CommandLine, HelpAndVersionNeedNoFile) {
  // These two are exempt from the rule that a command line without files is an error.
  EXPECT_TRUE(parsed({"--help"}).help);
  EXPECT_TRUE(parsed({"--version"}).version);
}

}  // namespace
}  // namespace memora::import
