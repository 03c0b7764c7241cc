#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace memora::bench {

// memora-study's large case: 100 DATA files of 1,000 questions and 1,000,000 reviews of them, one
// in 200 undone at once (as a learner pressing u), every line storing a state that differs from
// the computed one (the check's worst case). The reviews go into `one_log` (a path, or empty for
// none) and, the same reviews with the devices taking turns every 50, into each of `device_logs`
// (memora-study.NAME.log beside the collection when they are to be read with it).
inline constexpr int kStudyDecks = 100;
inline constexpr int kStudyCardsPerDeck = 1000;
inline constexpr long kStudyReviews = 1000000;
inline constexpr std::int64_t kStudyStart = 1767225600000;  // 2026-01-01, in milliseconds
inline constexpr std::int64_t kStudyReviewSpacing = 20000;  // one review every 20 s: 230 days

void write_study_collection(const std::filesystem::path& directory);
void write_study_logs(const std::filesystem::path& collection, const std::string& one_log,
                      const std::vector<std::string>& device_logs);

}  // namespace memora::bench
