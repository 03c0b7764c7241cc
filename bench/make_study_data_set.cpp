// Writes memora-study's large case for timing the program on it: DIRECTORY/one, the collection
// with its reviews in memora-study.log, and DIRECTORY/four, the same DATA files with the same
// reviews in four devices' logs (memora-study.device0.log to memora-study.device3.log).
#include <iostream>

#include "study_data_set.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: memora_make_study_data_set DIRECTORY\n";
    return 64;
  }
  try {
    std::filesystem::path one = std::filesystem::path(argv[1]) / "one";
    std::filesystem::path four = std::filesystem::path(argv[1]) / "four";
    memora::bench::write_study_collection(one);
    memora::bench::write_study_collection(four);
    std::vector<std::string> devices;
    for (int d = 0; d < 4; ++d) {
      devices.push_back((four / ("memora-study.device" + std::to_string(d) + ".log")).string());
    }
    memora::bench::write_study_logs(one, (one / "memora-study.log").string(), {});
    memora::bench::write_study_logs(four, "", devices);
  } catch (const std::exception& error) {
    std::cerr << "memora_make_study_data_set: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
