/*
 * Prepares what the benchmarks share: generated data directories, a change of working directory,
 * and a program taken through its conversion. Each directory and the converted program is a
 * function-local static, built on the first call and reused until the process ends. The first call
 * of largest_data_set_directory() also moves the whole process there. BenchProgram makes that
 * call, so an InDirectory has to be created after the BenchProgram it serves, or the move could
 * undo it.
 */
#include "bench_support.hpp"

#include <stdlib.h>

#include <functional>
#include <stdexcept>

#include "data/catalogue.hpp"
#include "data/chosen_data_file.hpp"
#include "screens/steps.hpp"

namespace memora::bench {

namespace {

// A fresh directory that write fills; removed when the process ends.
class DataSetDirectory {
 public:
  explicit DataSetDirectory(const std::function<void(const std::filesystem::path&)>& write) {
    // mkdtemp overwrites the X's in place, so it gets the string's own buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "memora-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a benchmark directory");
    path_ = pattern;
    write(path_);
  }
  ~DataSetDirectory() {
    // The error_code overloads keep the destructor from throwing. Stepping out to the parent comes
    // first, so the process does not stand in the directory being removed.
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
  static const DataSetDirectory directory([](const std::filesystem::path& path) {
    write_data_set(path, kLargestDataSet);
    std::filesystem::current_path(path);
  });
  return directory.path();
}

const std::filesystem::path& own_largest_data_set_directory() {
  static const DataSetDirectory directory(
      [](const std::filesystem::path& path) { write_data_set(path, kLargestDataSet); });
  return directory.path();
}

const std::filesystem::path& long_line_data_set_directory() {
  static const DataSetDirectory directory([](const std::filesystem::path& path) {
    write_long_line_data_set(path, kBenchLongLineBytes);
  });
  return directory.path();
}

InDirectory::InDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void remove_work_files(const std::filesystem::path& directory) {
  for (const auto& file : std::filesystem::directory_iterator(directory / "temp")) {
    std::filesystem::remove(file.path());
  }
}

BenchProgram::BenchProgram() : program(console, keyboard) {
  largest_data_set_directory();
  CatalogueEntry entry;
  entry.file_field = kDataFileName;
  // The figure index_file() writes for this shape: 32767 lines, capped at 9999.
  entry.expected_line_count = 9999;
  program.catalogue.screen_height = kScreenHeight;
  program.chosen = choose_data_file(entry);
}

void convert_whole_file(Program& p) {
  if (start_conversion(p) != Step::convert_lines) throw std::logic_error("conversion not started");
  p.screen = Screen::question_list;
  if (convert_lines(p) != Step::write_list_file) throw std::logic_error("conversion stopped early");
}

Program& converted_program() {
  static BenchProgram bench;
  // As part of a static's initialization the conversion runs once; if it throws, the next call
  // tries again on the same bench.
  static const bool converted = (convert_whole_file(bench.program), true);
  (void)converted;
  return bench.program;
}

}  // namespace memora::bench
