/*
 * Looks up the manual heading for a window in a fixed table keyed by class name and caption
 * prefix. Rows are tried in order, and the first match wins.
 */
#include "help/help_topics.h"

namespace tobira {

namespace {

struct HelpTopic {
    std::string_view windowClass;
    // The caption's beginning, where one window class has several places; empty: any caption.
    std::string_view caption;
    // Must equal a major name or minor title of the help text for placeOf to find it.
    std::string_view heading;
};

// A new window adds its row with its chapter in the manual.
constexpr HelpTopic kTopics[] = {
    {"MainMenuWindow", "", "メイン画面"},
    {"SubMenuWindow", "", "サブメニュー"},
    {"PasswordWindow", "", "起動パスワード"},
    {"InitialSettingsWindow", "", "はじめて起動したとき"},
    {"CashBookWindow", "", "現金出納帳"},
    {"EntryFormWindow", "", "入力画面"},
    {"WordListWindow", "", "単語リスト"},
    {"OneFieldInputDialog", "日にち指定ジャンプ", "日付ジャンプ"},
    {"OneFieldInputDialog", "年月日指定ジャンプ", "日付ジャンプ"},
    {"OneFieldInputDialog", "科目設定", "科目設定"},
    {"OneFieldInputDialog", "期首金額", "期首金額設定"},
    {"OneFieldInputDialog", "専従者", "決算書"},
    {"OneFieldInputDialog", "申請日", "決算書"},
    {"AccountItemsWindow", "", "科目設定"},
    {"OpeningBalancesWindow", "", "期首金額設定"},
    {"AggregationListWindow", "", "集計一覧表"},
    {"IncomeStatementWindow", "", "収支計算書"},
    {"BusinessRecordsWindow", "事業所設定", "事業所設定"},
    {"BusinessRecordsWindow", "扶養家族設定", "扶養家族設定"},
    {"BusinessRecordsWindow", "地代家賃設定", "地代家賃設定"},
    {"RecordEntryDialog", "", "扶養家族の入力画面"},
    {"SettlementWindow", "", "決算書"},
    {"YearUpdateWindow", "", "年度更新"},
    {"BackupWindow", "", "バックアップの画面"},
    {"RestoreWindow", "", "復元の画面"},
    {"CopyProgressDialog", "", "バックアップと復元"},
    {"PrintPreviewWindow", "", "印刷とPDF"},
    {"PdfFileDialog", "", "PDFファイルに保存"},
    {"FileChooserDialog", "", "フォルダとファイルを選ぶ画面"},
    {"StatementImportWindow", "", "明細を取り込む"},
    {"ColumnChoiceDialog", "", "明細を取り込む"},
    {"NetworkWaitDialog", "", "接続と待ち時間"},
    {"ContactMailWindow", "", "開発元に問い合わせ"},
    {"MailPasswordDialog", "", "メールの設定"},
    {"LauncherWindow", "", "インストール"},
    {"LicenceWindow", "", "インストールの画面"},
    {"InstallWizard", "", "インストールの画面"},
};

} // namespace

std::string_view helpTopicOf(std::string_view windowClass, std::string_view caption) {
    // Drops everything up to the last "::", so "tobira::CashBookWindow" matches its row; a name
    // without "::" stays as it is.
    if (const auto colons = windowClass.rfind("::"); colons != std::string_view::npos)
        windowClass.remove_prefix(colons + 2);
    for (const HelpTopic& topic : kTopics)
        if (topic.windowClass == windowClass && caption.starts_with(topic.caption)) return topic.heading;
    // Empty for a window with no row; placeOf then opens on row 0, column 0.
    return {};
}

} // namespace tobira
