#include "study_process.hpp"

#include <unistd.h>

#include "support/child_process.hpp"

namespace memora::study::testing {

ProcessResult run_study(const std::string& directory, const std::vector<std::string>& arguments,
                        const std::string& keys, const std::string& lang, bool as_nobody) {
  // A run that hangs ends: timeout stops it after 20 seconds.
  std::vector<std::string> command = {"timeout", "20"};
  if (as_nobody && geteuid() == 0) {
    command.insert(command.end(),
                   {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  // The device named, so that the tests know the log's name and leave the state directory be.
  command.insert(command.end(), {MEMORA_STUDY_BINARY, "--device", "test"});
  command.insert(command.end(), arguments.begin(), arguments.end());
  memora::testing::ChildResult result =
      memora::testing::run_child(command, {.directory = directory,
                                           .input = keys,
                                           .environment = {{"TZ", "JST-9"}, {"LANG", lang}},
                                           .unset = {"LC_ALL", "LC_MESSAGES"}});
  return {result.status, std::move(result.out), std::move(result.err)};
}

}  // namespace memora::study::testing
