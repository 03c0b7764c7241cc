#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/package/package_collection.hpp"
#include "review/card_id.hpp"
#include "review/fsrs.hpp"
#include "review/study_day.hpp"

namespace memora::import {

// A review of a package card that FSRS counts.
struct ImportedReview {
  study::Milliseconds time = 0;
  study::Grade grade = study::Grade::good;
  study::Milliseconds answer_time = 0;
};

// What a card's rows of the review history give.
struct CardHistory {
  std::vector<ImportedReview> reviews;  // in time order
  std::size_t left_out = 0;  // manual changes, cram reviews, reviews before the last reset
  // The rows do not begin with the card's first review (its history was deleted), or there are
  // none for a card that was studied.
  bool incomplete = false;
};

// The reviews of one card from its rows (in time order), as FSRS counts them: a row that is no
// review (ease 0: a manual change, a rescheduling) and a cram review (filtered, factor 0) are
// left out, and the history starts again after the last reset (a manual row that set the card
// back to new). card_type is the card's (0 new).
CardHistory card_history(const std::vector<PackageReview>& rows, int card_type);

// A card to write the history of: the id memora-study gives its question and its DATA file.
struct CardToRecord {
  study::CardId id = 0;
  std::string data_file_name;            // UTF-8
  const CardHistory* history = nullptr;  // none for a card without reviews
  bool suspended = false;
};

// What writing the history did.
struct HistoryWritten {
  std::size_t added = 0;    // review lines appended
  std::size_t present = 0;  // reviews a log of the collection holds already
  std::vector<std::string> warnings;
};

// Appends the cards' reviews to this machine's own review log of the collection, the one a
// memora-study session here appends to (memora-study.NAME.log, else the state directory's), as
// memora-study writes a review: each line with the state, due day and due time the scheduler
// gives after the card's earlier reviews in that log and the ones before it here, scheduled with
// the collection's settings (memora-study.settings) and parameters (memora-study.params, else the
// defaults), and their digest. A review that any log of the collection already holds
// (study::collection_log_paths: the same card and time) is never added again. A suspended card gets
// a suspend line after its reviews, unless a log of the collection holds a suspension or
// unsuspension of it already (an earlier import's, or the learner's since). Lines are written in
// batches, each one write and one sync. Throws study::LogLocked when a study session holds the log,
// Failure when it or a settings or parameter file cannot be read or written.
HistoryWritten write_history(const std::string& collection_directory,
                             const std::vector<CardToRecord>& cards);

}  // namespace memora::import
