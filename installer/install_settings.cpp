/*
 * Reads an application folder's settings file into InstallSettings. decodeSettingsText first turns
 * the file's bytes into UTF-8. parseInstallSettings then takes the options found anywhere in the
 * file through IniFile, and walks the lines in order up to "[END]" for the install path and the
 * place check boxes, remembering the last recognised section header. The licence text is taken
 * separately, from the line after "[lisence]" to the very end of the file. applicationFolders
 * lists the folders that hold such a file, in an order that ignores case.
 */
#include "installer/install_settings.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace tobira::installer {
namespace {

// Section numbers in the order of their headers; the first three are the places.
constexpr std::array<std::string_view, 8> kHeaders = {
    "[デスクトップ]", "[スタートメニュー]", "[プログラム]", "[AppPh]",
    "[lisence]",      "[カスタム]",         "[kihonname]",  "[kihon上書き]"};
// The index of "[AppPh]" in kHeaders; the indices below kPlaceCount are the Place values.
constexpr int kAppPathSection = 3;
constexpr int kNoSection = -1;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return asciiLowered(a) == asciiLowered(b);
}

bool validUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the number of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three; any other lead byte fails.
        const int follow = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a multi-byte sequence, the last continuation byte must lie inside the input; the
        // added 1 keeps this test from ever failing for a single byte.
        if (follow < 0 || i + follow >= bytes.size() + (follow == 0)) return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
        i += follow + 1;
    }
    return true;
}

} // namespace

std::string decodeSettingsText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    // Pure ASCII goes to fromCp932 even though it is valid UTF-8, so CP932 stays the reading for
    // any text without a mark or high bytes.
    const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(),
                                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (beyondAscii && validUtf8(bytes)) return std::string(bytes);
    return fromCp932(bytes);
}

std::vector<std::string> applicationFolders(const fs::path& launcherFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(launcherFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // Hidden folders are skipped, and an error from is_directory counts as not a directory.
        if (name.starts_with(".") || !entry.is_directory(ec)) continue;
        if (fs::is_regular_file(entry.path() / kShortcutIni, ec)) names.push_back(name);
    }
    // Lowered names are compared first and ties are broken by bytes, so "App" always sorts before
    // "app".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = asciiLowered(a), lb = asciiLowered(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

InstallSettings parseInstallSettings(std::string_view text) {
    InstallSettings settings;
    // The system's INI reader finds the key wherever it stands, after "[END]" too.
    const IniFile ini = IniFile::fromBytes(text);
    settings.customOffered = ini.read("カスタム", "SET") == "1";
    // The list key is a setting of the medium, not only the built-in default, so a maker can
    // choose their own; like SET it is found wherever it stands (best after "[END]").
    settings.listKey = ini.read("除外一覧", "鍵");

    const std::vector<std::string> lines = splitLines(text);
    int section = kNoSection;
    for (const std::string& line : lines) {
        // Lines after "[END]" are not read for sections, though IniFile above still sees them.
        if (line == "[END]") break;
        // A bracketed line that matches none of kHeaders leaves the current section unchanged.
        if (line.starts_with("[")) {
            for (size_t n = 0; n < kHeaders.size(); ++n)
                if (sameIgnoringCase(line, kHeaders[n])) section = static_cast<int>(n);
            continue;
        }
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : line.substr(0, equals);
        // A line without '=' has an empty key and is its own value.
        const std::string value = equals == std::string::npos ? line : line.substr(equals + 1);
        if (section == kAppPathSection) {
            // Every [AppPh] value, key "0" included, is appended to subPath: "0=C:\tobira" then
            // "1=data" give standardFolder "C:\tobira" and subPath "C:\tobira/data".
            if (key == "0") settings.standardFolder = value;
            settings.subPath = settings.subPath.empty() ? value : settings.subPath + "/" + value;
        } else if (section >= 0 && section < kPlaceCount) {
            // Only lines containing "ChkBox" count in the place sections, and the last such line
            // of a section decides.
            if (line.find("ChkBox") != std::string::npos) settings.placeShown[section] = value == "1";
        }
    }

    const auto licence = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return sameIgnoringCase(line, "[lisence]");
    });
    // Without the header the whole file becomes the agreement text; with it, the text runs to the
    // end of the file, past "[END]" too.
    auto from = licence == lines.end() ? lines.begin() : licence + 1;
    for (auto line = from; line != lines.end(); ++line) {
        if (!settings.agreementText.empty()) settings.agreementText += "\r\n";
        settings.agreementText += *line;
    }
    return settings;
}

InstallSettings readInstallSettings(const fs::path& applicationFolder, std::string applicationName) {
    InstallSettings settings;
    const fs::path file = applicationFolder / kShortcutIni;
    std::error_code ec;
    // A missing or non-regular file leaves every field at its default; the name is set after
    // parsing, so it is kept in both cases.
    if (fs::is_regular_file(file, ec)) settings = parseInstallSettings(decodeSettingsText(readFileBytes(file)));
    settings.applicationName = std::move(applicationName);
    return settings;
}

} // namespace tobira::installer
