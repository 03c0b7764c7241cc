// The parameter file: what is refused and how it says so, which parameters a run takes, and the
// write beside and rename.
#include "review/parameter_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "study/optimizer/optimizer.hpp"
#include "study_fixture.hpp"
#include "textfile/failure.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;

// The cases below cut this text by character count: the first number, "0.212", is 5 characters and
// the last, "0.1542", is 6. Changing either to another length breaks the substr calls. The 21
// values must also equal default_parameter_list(), which a later test compares them with.
const std::string kDefaults =
    "0.212 1.2931 2.3065 8.2956 6.4133 0.8334 3.0194 0.001 1.8722 0.1666 0.796 1.4835 0.0614 "
    "0.2629 1.6483 0.6014 1.8729 0.5425 0.0912 0.0658 0.1542";

// Gives the message with which the reader refuses the text, or an empty string if it accepts it.
// An accepted text therefore fails the caller's search for the expected message.
std::string refusal(const std::string& text) {
  CollectionFolder folder;
  folder.write(kParameterFileName, text);
  try {
    read_parameter_file(kParameterFileName);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

TEST(ParameterFileTest, RefusesAFaultyFileNamingTheLineAndTheFault) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Comment lines and blank lines count in the line number: the text with "0.1x42" has its numbers
  // after "# fitted" and an empty line, so the message says 3. A fault of the whole file, such as
  // no numbers at all, has no line number.
  const std::vector<Case> cases = {
      {"# fitted\n0.212 1.2931\n", ":2: 2 numbers where 21 are needed"},
      {"# fitted\n" + kDefaults + " 0.5\n", ":2: 22 numbers where 21 are needed"},
      {"# fitted\n\n" + kDefaults.substr(0, kDefaults.size() - 6) + " 0.1x42\n",
       ":3: \"0.1x42\" is not a number"},
      {"# fitted\n" + kDefaults.substr(0, kDefaults.size() - 6) + " nan\n",
       ":2: \"nan\" is not a number"},
      {"# fitted\n" + kDefaults.substr(0, kDefaults.size() - 6) + " 0.9\n",
       ":2: w20 is 0.9, outside its bounds 0.1 to 0.8"},
      {"# fitted\n-0.5" + kDefaults.substr(5) + "\n",
       ":2: w0 is -0.5, outside its bounds 0.001 to 100"},
      {"# fitted\n" + kDefaults + "\n" + kDefaults + "\n",
       ":3: a second line of numbers, where the file has one"},
      {"# fitted, then nothing\n", ": no line of 21 numbers"},
      {"", ": no line of 21 numbers"},
  };
  for (const Case& c : cases) {
    std::string message = refusal(c.text);
    // Joining the file name and the expected text requires the position to follow the name
    // directly.
    EXPECT_NE(message.find(std::string(kParameterFileName) + c.message), std::string::npos)
        << message;
    EXPECT_NE(message.find("nothing is scheduled with these parameters"), std::string::npos);
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
  // A FIFO of that name is refused before it is opened, where opening it would wait for good.
  CollectionFolder folder;
  ASSERT_EQ(::mkfifo(kParameterFileName, 0600), 0);
  try {
    read_parameter_file(kParameterFileName);
    ADD_FAILURE() << "a FIFO read as parameters";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "cannot open memora-study.params: not a regular file");
  }
}

TEST(ParameterFileTest, WrittenFileIsReadBackAndReplacesTheOldOne) {
  CollectionFolder folder;
  folder.write(kParameterFileName, "# old\n" + kDefaults + "\n");
  ParameterList w = default_parameter_list();
  // Both values differ from the defaults, so reading back the old file would not pass, and w20
  // stays inside its bounds of 0.1 to 0.8.
  w[2] = 3.5, w[20] = 0.25;
  write_parameter_file(kParameterFileName, parameter_file_text(w, "fitted to 100 reviews"));
  std::string text = folder.read(kParameterFileName);
  // The 24 characters are the note, its "# " and the line end.
  EXPECT_EQ(text.substr(0, 24), "# fitted to 100 reviews\n");
  // The comparison is exact, so the text must carry enough digits to give back the same doubles.
  EXPECT_EQ(read_parameter_file(kParameterFileName), w);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / (std::string(kParameterFileName) + ".new")));
  // Line ends of another system are taken as well.
  folder.write("other.params", "# fitted\r\n" + kDefaults + "\r\n");
  EXPECT_EQ(read_parameter_file("other.params"), default_parameter_list());
}

TEST(ParameterFileTest, WhichParametersARunTakes) {
  CollectionFolder folder;
  EXPECT_TRUE(parameters_in_use(std::nullopt, false).defaults);  // no file: the defaults
  ParameterList w = default_parameter_list();
  w[0] = 0.5;
  write_parameter_file(kParameterFileName, parameter_file_text(w, "fitted"));
  ParametersInUse in_use = parameters_in_use(std::nullopt, false);
  EXPECT_FALSE(in_use.defaults);
  EXPECT_EQ(in_use.w, w);
  EXPECT_EQ(in_use.source, kParameterFileName);
  // The second argument set to true takes the defaults even though a valid file with w0 at 0.5 is
  // present.
  EXPECT_EQ(parameters_in_use(std::nullopt, true).w, default_parameter_list());
  folder.write("faulty.params", "1 2 3\n");
  // A file named explicitly must be readable and valid: unlike the absent file at the start, a
  // missing one throws instead of giving the defaults.
  EXPECT_THROW(parameters_in_use(std::string("faulty.params"), false), Failure);
  EXPECT_THROW(parameters_in_use(std::string("missing.params"), false), Failure);
}

}  // namespace
}  // namespace memora::study
