// The program's own words of the backup and restore windows, and the few sentences the program
// adds where a copy fails or is cancelled.
#pragma once

#include <string_view>

namespace tobira::backup_words {

// Backup window.
inline constexpr std::string_view BackupCaption = "バックアップ";
inline constexpr std::string_view SourceLabel = "バックアップ元データ";
inline constexpr std::string_view LocationLabel = "バックアップ先フォルダ";
inline constexpr std::string_view BackupListName = "バックアップ先データ";
// The trailing plain space, after the full-width one, is part of the text, as in
// RestoreLocationFocus, RestoreListFocus and RestoreListChange.
inline constexpr std::string_view SourceEnter = "バックアップ元　データ ";
inline constexpr std::string_view BackupListNone = "バックアップ先データ なし";
// The \r\n pairs break the message into lines. The adjacent literals join at compile time into one
// string.
inline constexpr std::string_view MissingDrive =
    "指定されたフォルダのドライブが見つかりません\r\n接続されていないかも知れませんので確認してくだ"
    "さい";
// This and CreateLocation both name BackUpPh, so a change to one belongs in the other.
inline constexpr std::string_view DefaultLocationMade =
    "プログラムのあるフォルダにBackUpPh\r\nというバックアップ先のフォルダを作成します";
inline constexpr std::string_view ChooseFolder = "フォルダを選択してください。";
inline constexpr std::string_view CreateLocation = "(BackUpPhを作成します)";
// Three lines, split by \r\n, joined from three literals.
inline constexpr std::string_view NoLocation = "バックアップのフォルダが設定されていません\r\nプル"
                                               "ダウンメニューのバックアップ先フォルダ設定で\r\n"
                                               "設定をしてください。";
inline constexpr std::string_view AskBackup = "バックアップを実行しますか";
inline constexpr std::string_view BackupQuestionCaption = "バックアップ確認";
inline constexpr std::string_view UnnecessaryFiles =
    "バックアップ先フォルダに不必要なファイルがありますのでフォルダを作成します";
inline constexpr std::string_view BackupDone = "バックアップが完了しました";

// Restore window.
inline constexpr std::string_view RestoreKinds = "自動,手動";
// Used together with RestoreKinds above, a comma-separated list of two entries.
inline constexpr std::string_view RestoreCaptionEnd = "から復元";
inline constexpr std::string_view RestoreSourceLabel = "復元元データ";
inline constexpr std::string_view NothingToRestore = "復元するデータがありません";
inline constexpr std::string_view RestoreQuestionCaption = "復元確認";
inline constexpr std::string_view RestoreDone = "復元が完了しましたのでとびらの申告を終了します";
inline constexpr std::string_view RestoredTransfer = "復元";
inline constexpr std::string_view RestoreLocationFocus = "復元もとのフォルダ ";
inline constexpr std::string_view RestoreListFocus = "復元元の日付フォルダの 選択 ";
inline constexpr std::string_view RestoreListChange = "復元元のフォルダデータ ";
inline constexpr std::string_view RestoreListNone = "復元元のフォルダデータ なし";

// Both.
inline constexpr std::string_view DateReading = "日付読み";
// Like AutomaticOn and AutomaticOff, these are shared by both windows, so one edit changes the
// text in each.
inline constexpr std::string_view AsListed = "リストのとおり";
inline constexpr std::string_view AutomaticOn = "する";
inline constexpr std::string_view AutomaticOff = "しない";

// Where a copy fails, is refused or is cancelled.
inline constexpr std::string_view NoDataToBackUp = "バックアップするデータがありません";
// This one and AutomaticBackupFailed end in the full stop 。, so a sentence such as
// EarlierBackupsKept can follow them directly.
inline constexpr std::string_view BackupFailed = "バックアップできませんでした。";
inline constexpr std::string_view AutomaticBackupFailed = "自動バックアップができませんでした。";
inline constexpr std::string_view EarlierBackupsKept =
    "これまでのバックアップはそのまま残っています。";
inline constexpr std::string_view RestoreFailed = "復元できませんでした。";
inline constexpr std::string_view CurrentDataKept = "現在のデータはそのままです。";
// Holds one %1 placeholder, which must be filled with a value before the text is shown.
inline constexpr std::string_view SameMinuteQuestion =
    "同じ時刻のバックアップ（%1）がすでにあります。\r\n新しいデータで置き換えますか";
// makeBackup throws this when the location's canonical path starts with the whole data root path,
// e.g. data /a/books with location /a/books/bk. Together with NoDataToBackUp, it is checked before
// any folder is made.
inline constexpr std::string_view LocationInsideData =
    "バックアップ先が帳簿のフォルダの中にあります。帳簿のフォルダの外のフォルダを選んでください。";
inline constexpr std::string_view BackupNotFolder = "選んだバックアップはフォルダではありません。";
// Names the file SuitouSet.ini, so a change to that file's name should be carried here.
inline constexpr std::string_view BackupWithoutPeriods =
    "選んだバックアップには会計期間の設定「SuitouSet."
    "ini」がないため、帳簿のデータとして使えません。";

// The progress of a copy, spoken at its start and end.
inline constexpr std::string_view StartWords = "を開始します。エスケープキーで中止できます";
// The progress window adds these to its title, e.g. バックアップ plus DoneWords gives バックアップが終わりました.
// CancellingWords is the one used alone, as both label and announcement.
inline constexpr std::string_view DoneWords = "が終わりました";
inline constexpr std::string_view CancelledWords = "を中止しました";
inline constexpr std::string_view FailedWords = "ができませんでした";
inline constexpr std::string_view CancellingWords = "中止しています";
// Passed as a progress window title, which becomes the stem of its label (自動バックアップ中), its bar's
// name and its spoken start and end.
inline constexpr std::string_view AutomaticBackupTitle = "自動バックアップ";
inline constexpr std::string_view RestoreTitle = "復元";

} // namespace tobira::backup_words
