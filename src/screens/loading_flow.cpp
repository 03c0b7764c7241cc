#include "data/list_file.hpp"
#include "screens/layout.hpp"
#include "screens/screen_facts.hpp"
#include "screens/steps.hpp"
#include "terminal/keyboard.hpp"
#include "terminal/termination.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

BesideConversion beside_conversion(const Program& p) {
  return facts_of(p.screen).beside_conversion;
}

int indicator_row(const Program& p) {
  return keys_of(p).status_row(p);
}

[[gnu::noinline]] void show_indicator(Program& p, const LoadingIndicator::Update& update) {
  p.out.locate(indicator_row(p), kIndicatorColumn);
  p.out.print(update.text);
  if (update.line_end) p.out.new_line();
}

// After every converted line; mostly it shows nothing, and that much is inline.
inline void update_indicator(Program& p) {
  const ConversionProgress& progress = p.conversion.progress();
  const LoadingIndicator::Update update = p.indicator.update(
      p.chosen.expected_line_count, progress.lines_at_last_answer, progress.lines_read);
  if (update.locate) show_indicator(p, update);
}

// A key waiting between two lines goes to the screen shown; the conversion waits meanwhile.
Step hand_key_to_screen(Program& p) {
  if (facts_of(p.screen).needs_input_file) lend_input_file(p);
  return Step::key_wait;
}

// The key tests after every line: those the keyboard answers ahead are counted off here, each a
// test that would find no key.
class KeyTests {
 public:
  explicit KeyTests(Keyboard& keyboard) : keyboard_(keyboard) {}
  bool key_waiting() {
    if (ahead_ > 0) {
      --ahead_;
      return false;
    }
    if (keyboard_.key_waiting()) return true;
    ahead_ = keyboard_.take_tests_answered_ahead();
    return false;
  }

 private:
  Keyboard& keyboard_;
  int ahead_ = 0;
};

// After a line of the list file: a key on a screen that takes keys meanwhile stops the writing.
bool key_stops_list_file(Program& p, KeyTests& keys) {
  return keys.key_waiting() && beside_conversion(p) == BesideConversion::takes_keys;
}

Step stop_list_file_for_key(Program& p) {
  p.output.close();
  return read_key_for_screen(p);
}

}  // namespace

Step start_conversion(Program& p) {
  for (CatalogueEntry& entry : p.catalogue.entries) {
    entry.label.clear();
    entry.title.clear();
    entry.file_field.clear();
  }
  p.failure_handler = FailureHandler::error_screen;
  // A question opened from this conversion's own table found its work files rewritten: that
  // conversion is given up first.
  abandon_conversion(p);
  p.out.clear_screen();
  p.out.print_line(texts().data_reading_before_name + p.chosen.data_file_name +
                   texts().data_reading_after_name);
  p.indicator.request_fresh_display();
  p.conversion.start(p.chosen, p.work_file_lock);
  p.loading = LoadingPhase::reading;
  p.screen = Screen::conversion;
  return Step::convert_lines;
}

Step convert_lines(Program& p) {
  const int page_rows = p.page_rows();
  // The screen stays the same while lines are converted: only a step changes it.
  const BesideConversion beside = beside_conversion(p);
  const ConversionProgress& progress = p.conversion.progress();
  Step next = Step::convert_lines;
  KeyTests keys(p.keyboard);
  // After each whole line, in this order: the question list, the indicator, a waiting key, then
  // a termination request, seen before the next line as between the pieces of a long one.
  const auto go_on = [&] {
    if (progress.questions_begun > page_rows && progress.work_file > 1) {
      if (beside == BesideConversion::gives_way) {
        next = Step::show_question_list;
        return false;
      }
      if (beside == BesideConversion::takes_keys) update_indicator(p);
    }
    // On the conversion's own screen a waiting key is left waiting for the question list.
    if (beside == BesideConversion::takes_keys && keys.key_waiting()) {
      next = Step::key_wait;
      return false;
    }
    return termination_requested() == 0;
  };
  for (;;) {
    if (termination_requested()) return Step::terminated;
    const Conversion::Converted converted = p.conversion.convert_lines(go_on);
    if (converted == Conversion::Converted::data_ended) {
      p.conversion.finish();
      p.loading = LoadingPhase::listing;
      return Step::write_list_file;
    }
    // A long line goes in pieces: a termination request is seen between them, while the screens
    // and keys wait for the whole line, since the viewer would close the DATA file in its middle.
    if (converted == Conversion::Converted::piece) continue;
    if (next == Step::key_wait) return hand_key_to_screen(p);
    if (next != Step::convert_lines) return next;
  }
}

// The list file is written under its temporary name, from its header each time, and renamed to
// the list file's name once all of it is written: a list file cut short (by a key, a failure, the
// end of the program, a power cut) never stands under that name.
Step write_list_file(Program& p) {
  static_assert(kListFileQuestionLineBytes <= OutputFile::kLineRoom);
  const std::string temporary_name = list_file_temporary_name(p.chosen.list_file_name);
  p.output.create(temporary_name);
  // The header is read back whole: broken at the width, its second part would be read as a
  // question line.
  p.output.write_whole_line(
      list_file_header(p.chosen.data_file_name, p.conversion.data_identity()));
  KeyTests keys(p.keyboard);
  for (int q = 1; q <= p.table.question_count; ++q) {
    if (termination_requested()) return Step::terminated;
    p.output.end_line_at(write_list_file_question_line(p.output.line_room(), p.table.entry(q)));
    if (key_stops_list_file(p, keys)) return stop_list_file_for_key(p);
  }
  for (int k = 1; k <= p.table.work_file_count; ++k) {
    if (termination_requested()) return Step::terminated;
    p.output.write_line(list_file_line_count_line(k, p.table.work_file_line_count(k)));
    if (key_stops_list_file(p, keys)) return stop_list_file_for_key(p);
  }
  p.output.close();
  p.conversion.seal_list_file(temporary_name);
  p.output.rename(temporary_name, p.chosen.list_file_name);
  // The conversion's listing of TEMP, kept up to date by its own files under its lock, is not
  // kept beyond it.
  p.output.forget_temp_directory();
  p.loading = LoadingPhase::none;
  // Nothing is written any more: other MEMORAs may show the same files.
  p.work_file_lock.take(p.chosen, WorkFileLock::Use::show);
  if (beside_conversion(p) == BesideConversion::gives_way) return Step::show_question_list;
  // With the conversion over, the indicator's field is blank.
  p.out.print_at(
      indicator_row(p), kIndicatorColumn,
      indicator_field(p.loading, p.chosen.expected_line_count, IndicatorWidth::whole_field));
  return Step::key_wait;
}

void abandon_conversion(Program& p) {
  if (p.reuse) return;
  const LoadingPhase phase = p.loading;
  p.loading = LoadingPhase::none;
  if (phase == LoadingPhase::reading) p.conversion.abandon();
  if (phase == LoadingPhase::listing) {
    p.output.forget_temp_directory();
    p.output.discard(list_file_temporary_name(p.chosen.list_file_name));
  }
}

void lend_input_file(Program& p) {
  if (!p.converting() || p.loading != LoadingPhase::reading) return;
  p.conversion.close_data_file();
  p.indicator.request_fresh_display();
}

Step resume_loading(Program& p) {
  if (p.reuse || p.loading == LoadingPhase::none) return Step::key_wait;
  if (p.loading == LoadingPhase::listing) return Step::write_list_file;
  // Whoever had the input file (the viewer, for a work file) has given it back.
  if (!p.conversion.data_file_open()) p.conversion.reopen_data_file();
  return Step::convert_lines;
}

}  // namespace memora
