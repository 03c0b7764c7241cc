// The cost of finding a file's name in temp/ (exactly, else ignoring ASCII case) against the number
// of work files there: listing temp/ for a name, as every file created in temp/ once did; the
// same from temp/ read once, as a conversion now does; and the viewer opening a question.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "bench_support.hpp"
#include "data/chosen_data_file.hpp"
#include "screens/steps.hpp"
#include "textfile/file_name.hpp"
#include "textfile/numbers.hpp"
#include "textfile/temp_directory.hpp"

namespace memora::bench {

namespace {

namespace fs = std::filesystem;

// Work file 1 of deck.dat: one question of one line and a two-line answer.
const std::string kWorkFile = "Q#0001#\r\nquestion\r\nA#\r\nanswer 1\r\nanswer 2\r\n";

// A working directory whose temp/ holds deck.dat's work files DECK.001 to DECK.nnn, named as the
// program names them, made for the benchmark and removed after it; the benchmark runs inside it.
class WorkFilesDirectory {
 public:
  explicit WorkFilesDirectory(int work_files) : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "memora-names-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a benchmark directory");
    path_ = pattern;
    fs::create_directory(path_ / "temp");
    for (int k = 1; k <= work_files; ++k) {
      std::ofstream(path_ / "temp" / ("DECK." + three_digits(k)), std::ios::binary) << kWorkFile;
    }
    fs::current_path(path_);
  }
  ~WorkFilesDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
  }
  WorkFilesDirectory(const WorkFilesDirectory&) = delete;
  WorkFilesDirectory& operator=(const WorkFilesDirectory&) = delete;

 private:
  fs::path previous_;
  fs::path path_;
};

// A name not yet in temp/, as every new work file's is.
constexpr const char* kNewName = "TEMP\\OTHER.001";

void BM_NameOfANewFileByListingTemp(benchmark::State& state) {
  WorkFilesDirectory directory(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(host_path(kNewName));
}
BENCHMARK(BM_NameOfANewFileByListingTemp)->Arg(1)->Arg(900)->Unit(benchmark::kMicrosecond);

void BM_NameOfANewFileFromTempReadOnce(benchmark::State& state) {
  WorkFilesDirectory directory(static_cast<int>(state.range(0)));
  TempDirectory temp;
  temp.read();
  for (auto _ : state) benchmark::DoNotOptimize(temp.host_path(kNewName));
}
BENCHMARK(BM_NameOfANewFileFromTempReadOnce)->Arg(1)->Arg(900)->Unit(benchmark::kMicrosecond);

// memora-check and memora-study finding each DATA file of an index.dat whose names are in
// capitals and whose files are in lower case, in a directory of that many DATA files last changed
// an hour ago: its listing is read once and kept. (A directory changed within the last seconds is
// listed for each name, as BM_NameOfANewFileByListingTemp shows.)
void BM_NameOfEachDataFileInASettledDirectory(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  WorkFilesDirectory directory(0);
  for (int n = 0; n < files; ++n) std::ofstream("deck" + std::to_string(n) + ".dat");
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  if (::utimensat(AT_FDCWD, ".", times, 0) != 0) throw std::runtime_error("cannot set the times");
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(host_path("DECK" + std::to_string(n) + ".DAT"));
    n = (n + 1) % files;
  }
}
BENCHMARK(BM_NameOfEachDataFileInASettledDirectory)
    ->Arg(1)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);

// The viewer opening question 1 from a reused list file, with that many work files in temp/.
void BM_OpenQuestionAmongWorkFiles(benchmark::State& state) {
  const int work_files = static_cast<int>(state.range(0));
  WorkFilesDirectory directory(work_files);
  CountingSink console;
  IdleKeyboard keyboard;
  Program p(console, keyboard);
  CatalogueEntry entry;
  entry.file_field = "deck.dat";
  p.chosen = choose_data_file(entry);
  p.catalogue.screen_height = kScreenHeight;
  p.reuse = true;
  Question& question = p.table.entry(1);
  question.work_file = 1;
  question.question_start = 2;
  question.answer_start = 4;
  question.number = "0001";
  p.table.question_count = 1;
  for (int k = 1; k <= work_files; ++k) p.table.set_work_file_line_count(k, 5);
  p.table.work_file_count = work_files;
  p.question_to_open = 1;
  for (auto _ : state) {
    if (open_question(p) != Step::show_viewer_cleared) throw std::logic_error("not opened");
  }
  if (p.viewer.answer_line_count() != 2) throw std::logic_error("the answer was not read");
}
BENCHMARK(BM_OpenQuestionAmongWorkFiles)->Arg(1)->Arg(900)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace memora::bench
