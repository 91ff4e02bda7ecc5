/*
 * Keeps the import's settings in the home folder: column profiles and keyword rules in one INI
 * file, and remembered counter items in a separate TAB-separated text file. Each source's profile
 * lives in its own section, holding the header cells joined by TAB and each role's column as a
 * 1-based number, left blank for none. readStatementFor reads by header names first and switches
 * to the saved profile when the names give no usable mapping or the header matches the saved one.
 * Every save loads the whole INI file, changes its own keys and writes it back, so other sections
 * survive.
 */
#include "statements/statement_settings.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"

#include <array>

namespace tobira {

namespace {

constexpr const char* kRulesSection = "振り分け規則";
constexpr const char* kRuleCountKey = "件数";
// Each key names the ColumnMapping member it stores; loadProfile and saveProfile both walk this
// list.
constexpr std::array<std::pair<const char*, int ColumnMapping::*>, 5> kMappingKeys{{
    {"日付", &ColumnMapping::date},
    {"摘要", &ColumnMapping::description},
    {"入金", &ColumnMapping::in},
    {"出金", &ColumnMapping::out},
    {"残高", &ColumnMapping::balance},
}};

std::filesystem::path settingsFile(const std::filesystem::path& home) {
    return home / kStatementSettingsFile;
}

// A section name that cannot close early or span lines.
std::string profileSection(std::string_view source) {
    // Brackets become their full-width forms and line breaks are dropped, so a source such as
    // "銀行[A]" gives the section "明細:銀行［A］".
    std::string name = replaceAll(replaceAll(source, "]", "］"), "[", "［");
    name = replaceAll(replaceAll(name, "\r", ""), "\n", "");
    return "明細:" + name;
}

// Header cells kept in one value: TAB between them, none inside.
std::string joinedHeader(const std::vector<std::string>& header) {
    std::string text;
    for (size_t i = 0; i < header.size(); ++i) {
        if (i) text += '\t';
        // Tabs inside a cell become spaces and line breaks are dropped, so splitTabs gives back
        // one part per cell.
        text += replaceAll(replaceAll(replaceAll(header[i], "\t", " "), "\r", ""), "\n", "");
    }
    return text;
}

// The text without the characters CP932 lacks, as the settings file can hold it.
std::string cp932Safe(std::string_view text) {
    std::string kept;
    for (char32_t c : toUtf32(text)) {
        const std::string one = toUtf8(c);
        // Each code point is tested on its own: one that toCp932 rejects with EncodingError is
        // dropped, and the rest are kept in order.
        try {
            toCp932(one);
            kept += one;
        } catch (const EncodingError&) {
        }
    }
    return kept;
}

std::vector<std::string> splitTabs(std::string_view text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '\t') {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part is always pushed, so an empty text gives one empty part and n tabs give n+1
    // parts.
    parts.push_back(std::move(part));
    return parts;
}

} // namespace

std::optional<StatementProfile> loadProfile(const std::filesystem::path& home,
                                            std::string_view source) {
    const IniFile ini = IniFile::load(settingsFile(home));
    const std::string section = profileSection(source);
    if (!ini.hasSection(section)) return std::nullopt;
    StatementProfile profile;
    profile.header = splitTabs(ini.read(section, "見出し"));
    for (const auto& [key, member] : kMappingKeys) {
        const std::string value = ini.read(section, key);
        // An empty, non-numeric or longer-than-four-digit value means no column, which also keeps
        // stoi in range. Otherwise the stored 1-based number becomes 0-based: "3" becomes 2, and
        // "0" becomes -1.
        profile.mapping.*member = value.empty() || !allDigits(value) || value.size() > 4
                                      ? -1
                                      : std::stoi(value) - 1;
    }
    // A profile whose mapping is not usable is treated as absent.
    if (!profile.mapping.usable()) return std::nullopt;
    return profile;
}

void saveProfile(const std::filesystem::path& home, std::string_view source,
                 const StatementProfile& profile) {
    IniFile ini = IniFile::load(settingsFile(home));
    const std::string section = profileSection(source);
    // A header the settings file cannot hold in CP932 is kept without those characters.
    ini.write(section, "見出し", cp932Safe(joinedHeader(profile.header)));
    for (const auto& [key, member] : kMappingKeys) {
        const int column = profile.mapping.*member;
        // Columns are stored 1-based, and no column (-1) is written as an empty value, which
        // loadProfile reads back as -1.
        ini.write(section, key, column < 0 ? std::string() : std::to_string(column + 1));
    }
    ini.save(settingsFile(home));
}

BankStatement readStatementFor(const std::filesystem::path& home, std::string_view source,
                               std::string_view bytes) {
    BankStatement byNames = readStatement(bytes);
    const std::optional<StatementProfile> profile = loadProfile(home, source);
    if (!profile) return byNames;
    // The new header goes through cp932Safe before the comparison because the saved header was
    // stripped the same way when it was written.
    if (!byNames.mapping.usable() ||
        cp932Safe(joinedHeader(byNames.header)) == joinedHeader(profile->header))
        return readStatement(bytes, profile->mapping);
    return byNames;
}

std::vector<KeywordRule> loadRules(const std::filesystem::path& home) {
    const IniFile ini = IniFile::load(settingsFile(home));
    std::vector<KeywordRule> rules;
    const std::string count = ini.read(kRulesSection, kRuleCountKey, "0");
    // A count that is not all digits, or that has six or more digits, is taken as zero, which
    // keeps stoi in range.
    const int n = allDigits(count) && count.size() < 6 ? std::stoi(count) : 0;
    for (int i = 1; i <= n; ++i) {
        const std::vector<std::string> parts = splitTabs(ini.read(kRulesSection, std::to_string(i)));
        // Only values that split into exactly two parts with non-blank words become rules; other
        // lines are skipped.
        if (parts.size() == 2 && !trim(parts[0]).empty()) rules.push_back({parts[0], parts[1]});
    }
    return rules;
}

void saveRules(const std::filesystem::path& home, const std::vector<KeywordRule>& rules) {
    IniFile ini = IniFile::load(settingsFile(home));
    const std::string old = ini.read(kRulesSection, kRuleCountKey, "0");
    const int oldCount = allDigits(old) && old.size() < 6 ? std::stoi(old) : 0;
    for (size_t i = 0; i < rules.size(); ++i)
        ini.write(kRulesSection, std::to_string(i + 1),
                  replaceAll(rules[i].words, "\t", " ") + "\t" + rules[i].item);
    // Rules taken out leave no stale lines behind that a later count could bring back.
    for (int i = static_cast<int>(rules.size()) + 1; i <= oldCount; ++i)
        ini.write(kRulesSection, std::to_string(i), "");
    ini.write(kRulesSection, kRuleCountKey, std::to_string(rules.size()));
    ini.save(settingsFile(home));
}

RememberedChoices loadChoices(const std::filesystem::path& home) {
    RememberedChoices choices;
    std::error_code ec;
    const std::filesystem::path file = home / kStatementChoicesFile;
    // A missing choices file gives an empty map; existence errors are caught through ec rather
    // than thrown.
    if (!std::filesystem::exists(file, ec)) return choices;
    for (const std::string& line : splitLines(readFileBytes(file))) {
        const std::vector<std::string> parts = splitTabs(line);
        // Lines without exactly one TAB or with an empty description are skipped; a repeated
        // description keeps its last item.
        if (parts.size() == 2 && !parts[0].empty()) choices[parts[0]] = parts[1];
    }
    return choices;
}

void saveChoices(const std::filesystem::path& home, const RememberedChoices& choices) {
    std::string text;
    for (const auto& [description, item] : choices)
        text += replaceAll(description, "\t", " ") + "\t" + item + "\r\n";
    atomicWriteFile(home / kStatementChoicesFile, text);
}

} // namespace tobira
