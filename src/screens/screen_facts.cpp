/*
 * Holds one constant record for each screen and picks the record by the screen showing. The step
 * functions in it tell the shared key wait where a key, a give-up or a redraw goes, and the small
 * lambdas work out the status row from the program state at the time of the call.
 */
#include "screens/screen_facts.hpp"

namespace memora {

namespace {

using Unrecognised = KeyReader::Unrecognised;

// On the first two screens an invalid key is answered at once; on the question list and the
// viewer only while a conversion runs, since otherwise there is nothing to go on with meanwhile.
const ScreenFacts kFileSelection{
    ScreenKeys{Step::file_selection_key, Step::file_selection_invalid_input,
               Step::show_file_selection, [](const Program& p) { return p.selection.status_row(); },
               18, Unrecognised::give_up_on_a_key, Unrecognised::give_up_on_a_key},
    BesideConversion::never_shown, false};

// Giving up leads back to the key wait, so an unusable key leaves the prompt as it is.
const ScreenFacts kReusePrompt{
    ScreenKeys{Step::reuse_prompt_key, Step::key_wait, Step::show_reuse_prompt,
               [](const Program&) { return 0; }, 66, Unrecognised::give_up_on_a_key,
               Unrecognised::give_up_on_a_key},
    BesideConversion::never_shown, false};

const ScreenFacts kConversion{std::nullopt, BesideConversion::gives_way, false};

// The two rules are in the order idle, then converting: an unrecognised key is ignored when idle
// but ends the read during a conversion.
const ScreenFacts kQuestionList{
    ScreenKeys{Step::question_list_key, Step::question_list_invalid_input, Step::show_question_list,
               [](const Program& p) { return p.list.status_row(); }, 29, Unrecognised::ignore,
               Unrecognised::give_up},
    BesideConversion::takes_keys, false};

const ScreenFacts kViewer{
    ScreenKeys{Step::viewer_key, Step::viewer_invalid_input, Step::show_viewer_cleared,
               [](const Program& p) { return p.viewer_status_row(); }, 31, Unrecognised::ignore,
               Unrecognised::give_up},
    BesideConversion::takes_keys, true};

}  // namespace

const ScreenFacts& facts_of(Screen screen) {
  switch (screen) {
    case Screen::file_selection:
      return kFileSelection;
    case Screen::reuse_prompt:
      return kReusePrompt;
    case Screen::conversion:
      return kConversion;
    case Screen::question_list:
      return kQuestionList;
    case Screen::viewer:
      return kViewer;
  }
  return kFileSelection;
}

const ScreenKeys& keys_of(const Program& p) {
  // Throws std::bad_optional_access on the conversion screen, which has no keys.
  return facts_of(p.screen).keys.value();
}

}  // namespace memora
