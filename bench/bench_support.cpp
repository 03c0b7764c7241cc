#include "bench_support.hpp"

#include <stdlib.h>

#include <stdexcept>

#include "data/catalogue.hpp"
#include "data/chosen_data_file.hpp"
#include "screens/steps.hpp"

namespace memora::bench {

namespace {

// Removes the directory when the process ends.
class DataSetDirectory {
 public:
  DataSetDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "memora-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a benchmark directory");
    path_ = pattern;
    write_data_set(path_, kLargestDataSet);
    std::filesystem::current_path(path_);
  }
  ~DataSetDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(path_.parent_path(), ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  DataSetDirectory(const DataSetDirectory&) = delete;
  DataSetDirectory& operator=(const DataSetDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& largest_data_set_directory() {
  static const DataSetDirectory directory;
  return directory.path();
}

BenchProgram::BenchProgram() : program(console, keyboard) {
  largest_data_set_directory();
  CatalogueEntry entry;
  entry.file_field = kDataFileName;
  entry.expected_line_count = 9999;
  program.catalogue.screen_height = kScreenHeight;
  program.chosen = choose_data_file(entry);
}

void convert_whole_file(Program& p) {
  if (start_conversion(p) != Step::convert_lines) throw std::logic_error("conversion not started");
  p.screen_state = 2;
  if (convert_lines(p) != Step::write_list_file) throw std::logic_error("conversion stopped early");
}

Program& converted_program() {
  static BenchProgram bench;
  static const bool converted = (convert_whole_file(bench.program), true);
  (void)converted;
  return bench.program;
}

}  // namespace memora::bench
