// The on-line services' own words.
#pragma once

#include <string_view>

namespace tobira::online_words {

// Offline, UpToDate and the help messages each pair with the caption constant that follows them.
inline constexpr std::string_view Offline = "インターネットに接続されていません";
inline constexpr std::string_view UpToDate = "ご使用のプログラムが最新版です";
inline constexpr std::string_view VersionCaption = "バージョンの確認";
inline constexpr std::string_view HelpQuestion =
    "ヘルプの最新版が見つかりました。更新を行いますか。";
inline constexpr std::string_view HelpQuestionCaption = "ヘルプ更新確認";
inline constexpr std::string_view HelpDone = "ヘルプの更新が完了しました(";
inline constexpr std::string_view HelpDoneCaption = "バージョンアップ確認";

// Said before anything goes out on the network, by entry tag 1–3.
inline constexpr std::string_view HomePageStart =
    "ホームページを開くため、開発元のサイトに接続します";
// Shown for entry tag 2, the version check, before the network is reached.
inline constexpr std::string_view VersionStart =
    "新しいバージョンがあるか、開発元のサイトで確かめます";
inline constexpr std::string_view HelpStart = "新しいヘルプがあるか、開発元のサイトで確かめます";
// Starts with a full-width space so it can follow a start message directly.
inline constexpr std::string_view WaitCancelHint = "　中止はEsc";
inline constexpr std::string_view Cancelling = "中止しています";
inline constexpr std::string_view Cancelled = "接続を中止しました";
inline constexpr std::string_view WaitCaption = "接続中";

// The section and key names in this text match zuzad::UpdateAddress in online_settings.h.
inline constexpr std::string_view NoAddress =
    "開発元のアドレスが設定されていません。\r\n"
    "Zuzad.ini の [オンライン] 更新アドレス に設定してください。";
// Names the same section and key as zuzad::UpdateSigningKey.
inline constexpr std::string_view NoSigningKey =
    "更新プログラムを確かめる署名公開鍵が設定されていません。\r\n"
    "Zuzad.ini の [オンライン] 署名公開鍵 に設定してください。";
// The failure messages end in CRLF so further detail can follow on a new line.
inline constexpr std::string_view SetIniFailed = "バージョン情報を読めませんでした。\r\n";
inline constexpr std::string_view UpdateRefused =
    "更新プログラムが開発元のものと確かめられないため、更新を中止しました。\r\n"
    "ダウンロードしたファイルは削除しました。\r\n";
inline constexpr std::string_view UpdateNotStarted = "更新プログラムを起動できませんでした。\r\n";
inline constexpr std::string_view HelpFailed =
    "ヘルプを更新できませんでした。今までのヘルプはそのままです。\r\n";

} // namespace tobira::online_words
