/*
 * Holds the study program's wording as two fixed tables, one per language, and picks between them
 * from the environment. Both tables fill the same struct, so a caller takes one reference and
 * reads its fields without knowing the language. The choice is worked out afresh on each call of
 * the selector, while the tables live until the program ends.
 */
#include "study/study_texts.hpp"

#include <cstdlib>
#include <string_view>

namespace memora::study {

const StudyTexts& english_texts() {
  // The strings are matched to the fields of StudyTexts by position alone. Nearly all are plain
  // const char*, so two swapped lines would still compile and show the wrong text; a new field
  // needs its string at the same place in both tables.
  static const StudyTexts texts{
      "-- answer --",
      "Space/Enter show the answer   s suspend  b bury  u undo  ? keys  q quit",
      {"Again", "Hard", "Good", "Easy"},
      "Keys",
      {"Space, Enter   show the answer", "1 Again        forgotten: the card comes back today",
       "2 Hard         recalled with difficulty", "3 Good         recalled",
       "4 Easy         recalled at once", "Up, Down, j, k scroll a long card",
       "PgUp, PgDn     scroll a page", "s              suspend the card (--unsuspend ID)",
       "b              bury the card until the next study day",
       "u              undo the last grade, suspension or burial",
       "q, Esc         end (every grade is already saved)"},
      "Any key goes back to the card.",
      "due",
      "new",
      "learning",
      "Today's cards are done.",
      "Nothing is due now.",
      "The next card falls due on ",
      "No card has been studied yet.",
      "New cards left for later days (the day's limit is reached): ",
      "u undo   q quit",
      "Nothing to undo.",
      "The last grade is undone.",
      "The suspension is undone.",
      "The burial is undone.",
      "The card is suspended.",
      "The card is buried until the next study day.",
      "[leech]",
      "The card is a leech and is suspended (--unsuspend ID lets it back).",
      "A card in its learning steps comes back in ",
      " min (any key looks again).",
      "Reviewed ",
      ", again ",
      ", time ",
      "A question changed in its DATA file since the session began: it is skipped.",
  };
  return texts;
}

const StudyTexts& japanese_texts() {
  // Texts that a number follows keep their trailing space, and the minutes stand between two
  // pieces: with 5 they read "学習ステップのカードがあと 5 分で戻ります".
  static const StudyTexts texts{
      "-- 解答 --",
      "Space/Enter 解答を表示  s 保留  b 延期  u 取り消し  ? キー一覧  q 終了",
      {"もう一度", "難しい", "正解", "簡単"},
      "キー一覧",
      {"Space, Enter   解答を表示", "1 もう一度     忘れた: 今日もう一度出ます",
       "2 難しい       やっと思い出した", "3 正解         思い出した",
       "4 簡単         すぐ思い出した", "↑ ↓ j k        長いカードをスクロール",
       "PgUp, PgDn     1画面スクロール", "s              カードを保留 (--unsuspend ID で戻す)",
       "b              次の学習日まで延期", "u              最後の評価・保留・延期を取り消す",
       "q, Esc         終了 (評価はすべて保存済み)"},
      "何かキーを押すとカードに戻ります。",
      "復習",
      "新規",
      "学習中",
      "今日のカードは終わりました。",
      "今は復習するカードがありません。",
      "次のカードの期日: ",
      "まだ学習したカードがありません。",
      "今日の新規カードの上限に達しました。残りの新規カード: ",
      "u 取り消し   q 終了",
      "取り消す評価がありません。",
      "最後の評価を取り消しました。",
      "保留を取り消しました。",
      "延期を取り消しました。",
      "カードを保留しました。",
      "カードを次の学習日まで延期しました。",
      "[苦手カード]",
      "苦手カードになったので保留しました (--unsuspend ID で戻す)。",
      "学習ステップのカードがあと ",
      " 分で戻ります (何かキーを押すと確認します)。",
      "復習 ",
      "、もう一度 ",
      "、時間 ",
      "学習中に DATA ファイルの問題が変更されたため、その問題を飛ばしました。",
  };
  return texts;
}

bool locale_is_japanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so the next one is asked.
    if (!value || !*value) continue;
    std::string_view locale = value;
    // The first non-empty variable decides even when it is not Japanese: LC_ALL=C with
    // LANG=ja_JP.UTF-8 gives false. The separator after "ja" keeps out longer names that merely
    // begin with those letters.
    return locale == "ja" || locale.rfind("ja_", 0) == 0 || locale.rfind("ja.", 0) == 0;
  }
  return false;
}

const StudyTexts& texts_for_locale() {
  return locale_is_japanese() ? japanese_texts() : english_texts();
}

}  // namespace memora::study
