#pragma once

namespace memora {

// A conversion closes a work file at the first question marker line once it holds this many
// lines, so a question never spans two work files.
inline constexpr long kWorkFileSplitLines = 400;
// Work files are numbered in three digits, from 001: a 1000th would take the name of the first.
inline constexpr int kMostWorkFiles = 999;
// The list file gives each work file's line count, and a reuse reads it back as an unsigned
// 16-bit number: a work file of more lines makes the list file be rejected at every reuse.
inline constexpr long kMostWorkFileLines = 65535;

}  // namespace memora
