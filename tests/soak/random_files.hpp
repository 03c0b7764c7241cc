#pragma once

#include <random>
#include <string>
#include <vector>

namespace memora::testing {

// Random inputs for long runs, all drawn from one seeded generator so that a run can be repeated.

// A DATA file of about line_count lines: questions with and without answer markers, preamble,
// near-markers, empty and over-long lines, Shift-JIS text, CR LF, LF and CR line ends, and now and
// then an unfinished last line.
std::string random_data_file(std::mt19937& random, int line_count);

// A DATA file of question_count questions, each with its answer marker and lines of under 120
// bytes, so that its list file is one a reuse accepts: question numbers.
std::string random_well_formed_data_file(std::mt19937& random, int question_count);

// An index.dat listing the given DATA file names (in random order, some twice, as "#" and "L"
// entries with random expected line counts) with comment lines, and a screen height the screens
// can lay out.
std::string random_index_file(std::mt19937& random, const std::vector<std::string>& data_names);

// Key bytes as a user would hit them, mostly keys the screens act on, some not, some extended
// keys (a NUL byte and a scan code). Never ESC, "Y" or "y", which end the program on the exit
// confirmation; "E" still reaches it, and the next key declines.
std::string random_keys(std::mt19937& random, std::size_t count);

}  // namespace memora::testing
