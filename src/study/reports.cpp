/*
 * Writes three text outputs to a caller's stream: a tab-separated card list, a statistics page
 * with bar charts, and a comma-separated export of reviews. Card states come ready-made from the
 * history, whose states stand in the same order as the collection's cards, so one index serves
 * both. What depends on single reviews (retention, the reviews-a-day chart, the export) instead
 * goes through for_each_kept_review, which hands each review to a callback. The history must
 * therefore have been read from the same log beforehand, since its cancelled line numbers are
 * matched against that log.
 */
#include "study/reports.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "encoding/cp932.hpp"
#include "review/review_log.hpp"
#include "terminal/control_picture.hpp"
#include "terminal/visible_text.hpp"
#include "textfile/failure.hpp"

namespace memora::study {

namespace {

// Sizes both charts and also sets the window for true retention, whose label and the chart titles
// spell out 30 as text.
constexpr long kChartDays = 30;
constexpr int kPreviewColumns = 40;
constexpr std::size_t kHardest = 10;

// snprintf bounds the text to the buffer, so a number too long for it is cut short instead of
// overrunning.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Reads the log's reviews that were not undone, for cards of the collection, in log order; those
// of several logs in the order they were merged.
template <typename Visit>
void for_each_kept_review(const CardIndex& index, const History& history,
                          const std::string& log_path, Visit visit) {
  // Merged reviews are already filtered, so the log is not opened. One entry is reused for all of
  // them: a visitor must not hold on to the reference, and may rely only on the fields copied
  // here.
  if (history.merged) {
    LogEntry entry;
    for (const History::Kept& kept : history.kept_reviews) {
      entry.time = kept.time;
      entry.card = kept.card;
      entry.grade = kept.grade;
      entry.answer_time = kept.answer_time;
      entry.due_day = kept.due_day;
      entry.has_due_time = kept.has_due_time;
      entry.due_time = kept.due_time;
      entry.parameters_digest = kept.digest;
      visit(entry);
    }
    return;
  }
  std::vector<std::string> reported;  // read_history has reported them
  read_log(
      log_path,
      [&](long line_number, const LogEntry& entry) {
        if (entry.kind != LogEntry::Kind::review || index.find(entry.card) < 0) return;
        // The binary search needs cancelled_lines in ascending order, numbered as read_log numbers
        // its lines.
        if (std::binary_search(history.cancelled_lines.begin(), history.cancelled_lines.end(),
                               line_number)) {
          return;
        }
        visit(entry);
      },
      reported);
}

void bar_chart(std::ostream& out, const std::string& title, long first_day,
               const std::array<long, kChartDays>& counts) {
  long most = *std::max_element(counts.begin(), counts.end());
  out << title << "\n";
  for (long i = 0; i < kChartDays; ++i) {
    long count = counts[static_cast<std::size_t>(i)];
    // Rounds up, so a day with even one review shows a mark: with a most of 200, a count of 1
    // gives (50 + 199) / 200 = 1 and a count of 200 gives the full 50. An all-zero chart would
    // otherwise divide by zero.
    long width = most == 0 ? 0 : (count * 50 + most - 1) / most;
    out << "  " << civil_date_text(first_day + i) << ' ' << std::string(std::size_t(width), '#');
    if (count > 0) out << ' ' << count;
    out << '\n';
  }
}

}  // namespace

namespace {

// The question's first line that holds more than blanks (a question may begin with an empty
// line), as UTF-8, controls as their pictures, cut to 40 columns.
std::string question_preview(const Collection& collection, const Card& card) {
  CardText text;
  try {
    std::optional<CardText> found = read_card_text(collection.decks[card.deck], card);
    if (!found) return "?";  // the file no longer holds the question
    text = std::move(*found);
  } catch (const Failure&) {
    return "?";
  }
  // A view into text.question, so text has to outlive the loop below.
  std::string_view line;
  for (const std::string& each : text.question) {
    if (each.find_first_not_of(" \t") != std::string::npos) {
      line = each;
      break;
    }
  }
  std::string preview;
  int columns = 0;
  for (std::size_t at = 0; at < line.size();) {
    std::size_t length = cp932_character_length(line, at);
    int width = length == 2 ? 2 : 1;
    // Stops before a character that would cross the limit: at 39 columns a two-byte character is
    // left out whole, and the preview ends at 39.
    if (columns + width > kPreviewColumns) break;
    auto byte = static_cast<unsigned char>(line[at]);
    if (is_control_byte(byte)) {
      preview += control_picture(byte);  // as the screens show it
    } else if (std::optional<std::string> character =
                   decode_cp932_character(line.substr(at, length))) {
      preview += *character;
    } else {
      preview += '?';
    }
    columns += width;
    at += length;
  }
  return preview;
}

// Suspension hides burial, and either hides the phase.
const char* state_name(const CardState& state) {
  if (state.suspended()) return "suspended";
  if (state.buried()) return "buried";
  return phase_name(state.phase);
}

}  // namespace

void write_card_list(std::ostream& out, const Collection& collection, const History& history,
                     const Scheduler& scheduler, long today) {
  out << "# card_id\tdata_file\tnumber\tstate\tdifficulty\tstability\tlast_review\tdue"
         "\tretrievability\tlapses\tquestion\n";
  const Fsrs& fsrs = scheduler.fsrs();
  for (std::size_t i = 0; i < collection.cards.size(); ++i) {
    const Card& card = collection.cards[i];
    const CardState& state = history.states[i];
    out << card_id_text(card.id) << '\t' << visible_text(collection.decks[card.deck].data_file_name)
        << '\t' << card.number << '\t' << state_name(state) << '\t';
    // A new card has no review to compute from, but still fills the same five columns, so that
    // every row lines up with the header.
    if (state.is_new()) {
      out << fixed(0, 6) << '\t' << fixed(0, 6) << "\t-\t-\t" << fixed(0, 4);
    } else {
      out << fixed(state.difficulty, 6) << '\t' << fixed(state.stability, 6) << '\t'
          << utc_time_text(state.last_review) << '\t'
          << (state.in_steps() ? utc_time_text(state.due) : civil_date_text(state.due)) << '\t'
          << fixed(fsrs.retrievability(double(today - state.last_day), state.stability), 4);
    }
    out << '\t' << state.lapses << '\t' << question_preview(collection, card) << '\n';
  }
}

void write_statistics(std::ostream& out, const Collection& collection, const History& history,
                      const Scheduler& scheduler, const std::string& log_path, long today,
                      int leech_lapses) {
  const StudyCalendar& calendar = scheduler.calendar();
  long fresh = 0, due_today = 0, due_week = 0, learned = 0;
  std::array<long, kChartDays> due_ahead{};
  for (const CardState& state : history.states) {
    if (state.is_new()) {
      ++fresh;
      continue;
    }
    ++learned;
    long due = scheduler.due_day_of(state);
    // The counts overlap, and overdue cards fall on the chart's first day. Due three days ago
    // counts in both totals and in bar 0; due in 7 days counts in the week and in bar 7; due in 30
    // days gets no bar.
    if (due <= today) ++due_today;
    if (due <= today + 7) ++due_week;
    long ahead = std::max(due - today, 0L);
    if (ahead < kChartDays) ++due_ahead[static_cast<std::size_t>(ahead)];
  }

  CardIndex index(collection.cards);
  std::array<long, kChartDays> reviews_by_day{};
  long recalled = 0, reviewed = 0;
  std::unordered_map<CardId, long> last_day;  // of each card's review before, while reading
  // Today is the last bar: with today at 100 the chart runs from day 71 to 100, indexes 0 to 29.
  long first_chart_day = today - kChartDays + 1;
  for_each_kept_review(index, history, log_path, [&](const LogEntry& entry) {
    long day = calendar.day_of(entry.time);
    // Must come before the window check, so that reviews older than the chart still serve as the
    // one before. With today at 100, a card reviewed on days 60 and 75 has its day 75 review
    // counted for retention.
    auto [previous, first] = last_day.try_emplace(entry.card, day);
    bool later_day = !first && day > previous->second;
    previous->second = day;
    if (day < first_chart_day || day > today) return;
    ++reviews_by_day[static_cast<std::size_t>(day - first_chart_day)];
    // True retention: the reviews on a later day than the card's review before, recalled or not.
    if (later_day) {
      ++reviewed;
      if (entry.grade > 1) ++recalled;
    }
  });

  out << "cards\t" << collection.cards.size() << "\nnew\t" << fresh << "\ndue today\t" << due_today
      << "\ndue within 7 days\t" << due_week << "\nlearned\t" << learned << "\n";
  out << "true retention (30 days)\t";
  if (reviewed == 0) {
    out << '-';
  } else {
    out << fixed(100.0 * double(recalled) / double(reviewed), 1) << "% of " << reviewed;
  }
  out << "\n\n";
  bar_chart(out, "reviews a day, the last 30 days", first_chart_day, reviews_by_day);
  out << "\n";
  bar_chart(out, "cards due, the next 30 days (overdue ones today)", today, due_ahead);

  // The hardest cards: highest difficulty, then most lapses, then file order.
  std::vector<std::uint32_t> reviewed_cards;
  std::vector<std::uint32_t> leeches;
  for (std::size_t i = 0; i < history.states.size(); ++i) {
    const CardState& state = history.states[i];
    if (state.is_new()) continue;
    reviewed_cards.push_back(static_cast<std::uint32_t>(i));
    // A threshold of zero or less leaves the list empty. Leeches are gathered apart from
    // reviewed_cards, so the sort below does not disturb their file order.
    if (leech_lapses > 0 && state.lapses >= leech_lapses) leeches.push_back(reviewed_cards.back());
  }
  auto harder = [&](std::uint32_t a, std::uint32_t b) {
    const CardState& x = history.states[a];
    const CardState& y = history.states[b];
    if (x.difficulty != y.difficulty) return x.difficulty > y.difficulty;
    return x.lapses > y.lapses;
  };
  std::size_t shown = std::min(kHardest, reviewed_cards.size());
  std::partial_sort(reviewed_cards.begin(), reviewed_cards.begin() + static_cast<long>(shown),
                    reviewed_cards.end(), [&](std::uint32_t a, std::uint32_t b) {
                      // partial_sort does not keep equal elements in order, so the index settles
                      // ties and makes the ten chosen the same on every run.
                      return harder(a, b) || (!harder(b, a) && a < b);
                    });
  auto card_line = [&](std::uint32_t i) {
    const Card& card = collection.cards[i];
    const CardState& state = history.states[i];
    out << "  " << card_id_text(card.id) << "  D " << fixed(state.difficulty, 2) << "  lapses "
        << state.lapses << "  " << visible_text(collection.decks[card.deck].data_file_name) << " #"
        << card.number << "  " << question_preview(collection, card) << '\n';
  };
  out << "\nthe hardest cards (highest difficulty, then most lapses)\n";
  for (std::size_t i = 0; i < shown; ++i) card_line(reviewed_cards[i]);
  out << "\nleeches (" << leech_lapses << " lapses or more)\t" << leeches.size() << '\n';
  for (std::uint32_t i : leeches) card_line(i);
}

long export_review_log(std::ostream& out, const CardIndex& index, const History& history,
                       const Scheduler& scheduler, const std::string& log_path) {
  out << "card_id,review_time,review_rating,review_state,review_duration\n";
  std::unordered_map<CardId, CardState> states;  // each card's as its reviews come
  long written = 0;
  for_each_kept_review(index, history, log_path, [&](const LogEntry& entry) {
    // A card's first review creates a default state here; later ones find the state left by the
    // review before.
    CardState& state = states.try_emplace(entry.card).first->second;
    // The row is written before the review is applied, so review_state is the phase the card was
    // in when the review came, not the one it led to.
    out << static_cast<long long>(entry.card) << ',' << entry.time << ',' << entry.grade << ','
        << static_cast<int>(state.phase) << ',' << entry.answer_time << '\n';
    apply_logged(state, scheduler, entry, 0);
    ++written;
  });
  return written;
}

}  // namespace memora::study
