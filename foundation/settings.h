// The program's settings files: every key of "Zuzad.ini" with its default, the window memory of
// "Form.ini" and the grid-width store "suitoGridSize.dat".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tobira {

inline constexpr std::string_view kZuzadIni = "Zuzad.ini";
inline constexpr std::string_view kFormIni = "Form.ini";
inline constexpr std::string_view kGridSizeFile = "suitoGridSize.dat";

// A key of "Zuzad.ini" with the value it reads as when absent.
struct SettingKey {
    std::string_view section;
    std::string_view key;
    std::string_view fallback;
};

namespace zuzad {
inline constexpr SettingKey ColourScheme{"表示設定", "色設定", "2"};
inline constexpr SettingKey ZoomStep{"表示設定", "拡大設定", "1"};
inline constexpr SettingKey ViewKind{"表示設定", "タイプ設定", "1"};
inline constexpr SettingKey PrintColours{"印刷設定", "表示色", ""};
// Empty means the folder "BackUpPh" in the home folder.
inline constexpr SettingKey BackupFolder{"バックアップ設定", "フォルダ", ""};
inline constexpr SettingKey BackupListReading{"バックアップ設定", "リスト読み", "1"};
inline constexpr SettingKey AutoBackup{"自動バックアップ", "AutoBackUp", "する"};
inline constexpr SettingKey SenderName{"発信設定", "Name", ""};
inline constexpr SettingKey SenderMail{"発信設定", "Mail", ""};
inline constexpr SettingKey MailPort{"発信設定", "ポート", "587"};
inline constexpr SettingKey MailOs{"発信設定", "OS", "0"};
// The password the year tables are encrypted with. Tables written with another password open
// only when this holds that password.
inline constexpr SettingKey TablePassword{"データベース", "テーブルパスワード", "kqxwnpl"};
// Folder of the patient-chart database; empty means "kartedat" in the home folder.
inline constexpr SettingKey ChartFolder{"カルテ連携", "フォルダ", ""};
// The password of the patient-chart tables; empty means the table password.
inline constexpr SettingKey ChartPassword{"カルテ連携", "パスワード", ""};
// The second speech channel: "する" on, anything else off.
inline constexpr SettingKey SecondSpeech{"音声設定", "第二音声", "しない"};
// Who reads the standard controls: "自動" asks the accessibility bus whether a screen reader runs;
// "あり" and "なし" force either mode.
inline constexpr SettingKey ScreenReader{"音声設定", "スクリーンリーダー", "自動"};
} // namespace zuzad

std::string readSetting(const std::filesystem::path& file, const SettingKey& key);
void writeSetting(const std::filesystem::path& file, const SettingKey& key, std::string_view value);

// Window geometry remembered under one section of "Form.ini".
struct WindowMemory {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    bool maximised = false;
};
// The stored geometry; the current one (not maximised) when any key is missing or unreadable.
WindowMemory readWindowMemory(const std::filesystem::path& formIni, std::string_view section,
                              const WindowMemory& current);
void writeWindowMemory(const std::filesystem::path& formIni, std::string_view section,
                       const WindowMemory& memory);

// Widths of the columns named by keys (a comma list) at zoomStep, as a comma list; empty when the
// store or the grid's section is missing, so the grid keeps its own widths.
std::string readGridWidths(const std::filesystem::path& store, std::string_view name,
                           std::string_view keys, int zoomStep);
// Records widths (a comma list matching keys) for zoomStep; other steps keep their values.
void writeGridWidths(const std::filesystem::path& store, std::string_view name,
                     std::string_view keys, std::string_view widths, int zoomStep);

} // namespace tobira
