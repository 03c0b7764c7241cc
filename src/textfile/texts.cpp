#include "textfile/texts.hpp"

#include "encoding/cp932.hpp"

namespace memora {

namespace {

SystemTexts make_texts() {
  auto t = [](const char* utf8) { return utf8_to_cp932(utf8); };
  SystemTexts s;
  s.index_reading = t("   INDEX ファイルを読み込んでいます。");
  s.index_missing_1 = t("INDEXファイルが見つかりません。メモラ手帖MEMORAを終了します。");
  s.index_missing_2 = t("(memora.exe と同じディレクトリに index.dat が必要です。)");
  s.index_malformed_1 = t("INDEXファイルの書式に誤りがあります。");
  s.index_malformed_2 = t("メモラ手帖MEMORAを終了します。");
  s.press_any_key = t("何かキーを押して下さい。");

  s.data_reading_before_name = t("   DATAファイル(");
  s.data_reading_after_name = t(")を読み込んでいます。");
  s.list_header_before_name = t("作業ファイル,問題文開始,解答文開始,問題番号,問題文 (DATAfile=");
  s.list_header_after_name = t(")");
  s.line_count_before_number = t("    ←第");
  s.line_count_after_number = t("番目の作業ファイルの行数");

  s.list_reading = t("   一覧ファイルを読み込んでいます。");
  s.list_rejected_before_name = t("既存の一覧ファイル(");
  s.list_rejected_after_name = t(")が、");
  s.list_rejected_2 = t("存在しないか、書式に誤りがあります。");
  s.list_rejected_3 =
      t("既存の一覧ファイル･作業ファイルを使用せず、DATAファイルから読み込みます。");

  s.indicator_plain_padded = t("(DATA ファイル読込中)          ");
  s.indicator_percent_room = t("(DATA ファイル読込中          )");
  s.indicator_short = t("(DATA ファイル読込中)");
  s.indicator_20 = t("(DATA ファイル読込中  20% 完了)");
  s.indicator_40 = t("(DATA ファイル読込中  40% 完了)");
  s.indicator_60 = t("(DATA ファイル読込中  60% 完了)");
  s.indicator_80 = t("(DATA ファイル読込中  80% 完了)");

  s.exit_question = t("メモラ手帖 MEMORA を終了します。よろしいですか？");
  s.exit_choices = t("     Esc/Y=終了する   N=終了しない");
  s.error_message = t("  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。  ");
  s.error_press_any_key = t("  何かキーを押して下さい。                                    ");

  s.selection_header =
      t("*************** データファイルを選択して、番号を入力して下さい。 ***************");
  s.selection_invalid_number =
      t("********************* データファイル番号の入力が不正です。 *********************");
  s.selection_backward_hint = t(" ←/V=前の頁へ **↑/B=前の行へ ");
  s.selection_forward_hint = t("↓/N=次の行へ ** →/M=次の頁へ ");
  s.selection_prompt = t("* ファイル番号 ＝ ");
  s.selection_bottom =
      t("**************************************************** Esc/E=終了 ****************");

  s.reuse_question = t("既存の一覧ファイル･作業ファイルを使用しますか？ 選択して下さい。");
  s.reuse_choice_yes = t("Y/Enter/↑ : 既存のファイルを使用する。");
  s.reuse_choice_no = t("N/Space/↓ : 既存のファイルを使用せず、新規に作成する。");
  s.reuse_choice_back = t("F          : DATAファイル選択画面に戻る。");
  s.reuse_choice_exit = t("E/Esc      : MEMORA を終了する。");

  s.list_screen_header =
      t("?????????????????? 問題を選択して、Enter/Space を押して下さい。?????????????????");
  s.list_screen_invalid_input =
      t("???????????? 入力が不正です。問題を選択して、Enter を押して下さい。?????????????");
  s.list_screen_help =
      t("???????????????????????? Enter=選択 ?? F=DATAﾌｧｲﾙ選択に戻る ?? Esc/E=終了 ??????");
  s.list_screen_prompt = t("処理を入力して下さい。＝ ");
  s.current_mark_open = t("?#★");
  s.current_mark_close = t("★#? ");
  s.other_mark_open = t("?#  ");
  s.other_mark_close = t("  #? ");
  s.star = t("★");
  s.hint_previous_question = t(" ↑=前の問題へ ");
  s.hint_next_question = t(" ↓=次の問題へ ");
  s.hint_previous_page = t(" ←=前の頁へ ");
  s.hint_next_page = t(" →=次の頁へ ");

  s.question_header =
      t("+--+ 問題文 +------------------------------------------------------------------+");
  s.question_header_tab =
      t("+--+ 問題文 +---------------------------------+ Tab=問題文移動モードに変更 +---+");
  s.answer_header_hidden =
      t("+------------------------------------------------------------------------------+");
  s.answer_header =
      t("+--+ 解答文 +------------------------------------------------------------------+");
  s.answer_header_tab =
      t("+--+ 解答文 +---------------------------------+ Tab=解答文移動モードに変更 +---+");
  s.pane_backward_hint = t("+ ←=前頁に +--+↑=1行上に +");
  s.pane_forward_hint = t("+ ↓=1行下に +--+ →=次頁に +");
  s.command_bar =
      t("+-------------------------------------+ J=問題選択画面 +--+ F=DATAﾌｧｲﾙ選択 +---+");
  s.enter_label_show = t("+ Enter=解答文を表示 +");
  s.enter_label_hide = t("+ Enter=解答文を不表示 +");
  s.title_bar =
      t("+----+ メモラ手帖 MEMORA Ver.3.00 ------------------- +-------+ Esc/E=終了 +---+");
  s.viewer_prompt = t("| 次の処理を入力して下さい。=             ");
  s.viewer_invalid_input = t("| 入力が不正です。正しく入力して下さい。= ");
  return s;
}

}  // namespace

const SystemTexts& texts() {
  static const SystemTexts instance = make_texts();
  return instance;
}

}  // namespace memora
