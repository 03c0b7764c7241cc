#include "study_process.hpp"

#include "support/child_process.hpp"

namespace memora::study::testing {

ProcessResult run_study(const std::string& directory, const std::vector<std::string>& arguments,
                        const std::string& keys, const std::string& lang) {
  std::vector<std::string> command = {MEMORA_STUDY_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  memora::testing::ChildResult result =
      memora::testing::run_child(command, {.directory = directory,
                                           .input = keys,
                                           .environment = {{"TZ", "JST-9"}, {"LANG", lang}},
                                           .unset = {"LC_ALL", "LC_MESSAGES"}});
  return {result.status, std::move(result.out), std::move(result.err)};
}

}  // namespace memora::study::testing
