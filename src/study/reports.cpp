#include "study/reports.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "review/review_log.hpp"
#include "terminal/visible_text.hpp"

namespace memora::study {

namespace {

constexpr long kChartDays = 30;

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
  if (history.merged) {
    LogEntry entry;
    for (const History::Kept& kept : history.kept_reviews) {
      entry.time = kept.time;
      entry.card = kept.card;
      entry.grade = kept.grade;
      entry.answer_time = kept.answer_time;
      visit(entry);
    }
    return;
  }
  std::vector<std::string> reported;  // read_history has reported them
  read_log(
      log_path,
      [&](long line_number, const LogEntry& entry) {
        if (entry.kind != LogEntry::Kind::review || index.find(entry.card) < 0) return;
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
    long width = most == 0 ? 0 : (count * 50 + most - 1) / most;
    out << "  " << civil_date_text(first_day + i) << ' ' << std::string(std::size_t(width), '#');
    if (count > 0) out << ' ' << count;
    out << '\n';
  }
}

}  // namespace

void write_card_list(std::ostream& out, const Collection& collection, const History& history,
                     const Fsrs& fsrs, long today) {
  for (std::size_t i = 0; i < collection.cards.size(); ++i) {
    const Card& card = collection.cards[i];
    const CardState& state = history.states[i];
    out << card_id_text(card.id) << '\t' << visible_text(collection.decks[card.deck].data_file_name)
        << '\t' << card.number << '\t' << phase_name(state.phase) << '\t';
    if (state.is_new()) {
      out << fixed(0, 6) << '\t' << fixed(0, 6) << "\t-\t-\t" << fixed(0, 4) << '\n';
      continue;
    }
    out << fixed(state.difficulty, 6) << '\t' << fixed(state.stability, 6) << '\t'
        << utc_time_text(state.last_review) << '\t' << civil_date_text(due_day(state, fsrs)) << '\t'
        << fixed(fsrs.retrievability(double(today - state.last_day), state.stability), 4) << '\n';
  }
}

void write_statistics(std::ostream& out, const Collection& collection, const History& history,
                      const Fsrs& fsrs, const StudyCalendar& calendar, const std::string& log_path,
                      long today) {
  long fresh = 0, due_today = 0, due_week = 0, learned = 0;
  std::array<long, kChartDays> due_ahead{};
  for (const CardState& state : history.states) {
    if (state.is_new()) {
      ++fresh;
      continue;
    }
    ++learned;
    long due = due_day(state, fsrs);
    if (due <= today) ++due_today;
    if (due <= today + 7) ++due_week;
    long ahead = std::max(due - today, 0L);
    if (ahead < kChartDays) ++due_ahead[static_cast<std::size_t>(ahead)];
  }

  CardIndex index(collection.cards);
  std::array<long, kChartDays> reviews_by_day{};
  long recalled = 0, reviewed = 0;
  std::unordered_map<CardId, long> last_day;  // of each card's review before, while reading
  long first_chart_day = today - kChartDays + 1;
  for_each_kept_review(index, history, log_path, [&](const LogEntry& entry) {
    long day = calendar.day_of(entry.time);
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
}

long export_review_log(std::ostream& out, const CardIndex& index, const History& history,
                       const std::string& log_path) {
  out << "card_id,review_time,review_rating,review_state,review_duration\n";
  std::unordered_map<CardId, Phase> phases;
  long written = 0;
  for_each_kept_review(index, history, log_path, [&](const LogEntry& entry) {
    Phase& phase = phases.try_emplace(entry.card, Phase::fresh).first->second;
    out << static_cast<long long>(entry.card) << ',' << entry.time << ',' << entry.grade << ','
        << static_cast<int>(phase) << ',' << entry.answer_time << '\n';
    phase = phase_after(phase, static_cast<Grade>(entry.grade));
    ++written;
  });
  return written;
}

}  // namespace memora::study
