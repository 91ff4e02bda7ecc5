// What the launcher learns about one application folder from its "Shortcut.ini": the licence
// text, where to install, which shortcut places the wizard offers. The three windows of the setup
// program share one set, filled when an application is chosen.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tobira::installer {

inline constexpr std::string_view kShortcutIni = "Shortcut.ini";
inline constexpr std::string_view kProgramFolder = "Program";
inline constexpr std::string_view kExclusionList = "setupteigi.dat";

// The places a shortcut can go, in the order of their sections and check boxes.
enum Place { Desktop = 0, StartMenu = 1, Programs = 2 };
inline constexpr int kPlaceCount = 3;
inline constexpr std::array<std::string_view, kPlaceCount> kPlaceHeaders = {
    "[デスクトップ]", "[スタートメニュー]", "[プログラム]"};

struct InstallSettings {
    std::string applicationName;
    // The licence text, lines joined by CR LF.
    std::string agreementText;
    // The default install target as the file writes it ("C:\tobira", "~/tobira"); may be empty.
    std::string standardFolder;
    // The [AppPh] values joined with "/".
    std::string subPath;
    std::array<bool, kPlaceCount> placeShown{};
    bool customOffered = false;
    // The key "setupteigi.dat" was enciphered with ("[除外一覧] 鍵"); empty: the default key.
    std::string listKey;
    // Set once the user agreed on the licence page.
    bool agreed = false;
};

// The sub-folders of the launcher folder holding a "Shortcut.ini", sorted by name ignoring case.
// Hidden folders are left out. Names are kept whole, spaces, commas and quotes included.
std::vector<std::string> applicationFolders(const std::filesystem::path& launcherFolder);

// Reads "Shortcut.ini" of the application folder (missing: everything stays empty). The file is
// CP932, or UTF-8 when it starts with the byte-order mark or is well-formed UTF-8.
InstallSettings readInstallSettings(const std::filesystem::path& applicationFolder,
                                    std::string applicationName);
// The same from the file's text (UTF-8).
InstallSettings parseInstallSettings(std::string_view text);

// A settings file's bytes as UTF-8 text.
std::string decodeSettingsText(std::string_view bytes);

} // namespace tobira::installer
