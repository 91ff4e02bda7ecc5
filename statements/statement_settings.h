// What the import keeps in the home folder between runs: the column mapping of each source
// (offered again next time), the user's keyword rules and the counter items chosen before.
#pragma once

#include "statements/statement_file.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tobira {

// Profiles and rules: an INI file in CP932 like the program's other settings.
inline constexpr const char* kStatementSettingsFile = "StatementImport.ini";
// The counter item confirmed for each normalised description: one line each, TAB-separated,
// UTF-8 (a bank's text may hold characters CP932 lacks).
inline constexpr const char* kStatementChoicesFile = "StatementChoices.txt";

// The mapping saved for a source (the item the statement belongs to), with the header row it
// was made for.
struct StatementProfile {
    std::vector<std::string> header;
    ColumnMapping mapping;
};
std::optional<StatementProfile> loadProfile(const std::filesystem::path& home,
                                            std::string_view source);
void saveProfile(const std::filesystem::path& home, std::string_view source,
                 const StatementProfile& profile);

// Reads a statement with the source's saved profile when its header row is the one the profile
// was made for, or when the header names alone give no usable mapping; else by the names.
BankStatement readStatementFor(const std::filesystem::path& home, std::string_view source,
                               std::string_view bytes);

// A keyword rule: a line whose description holds `words` gets the item named "分類:科目".
struct KeywordRule {
    std::string words;
    std::string item;
    friend bool operator==(const KeywordRule&, const KeywordRule&) = default;
};
std::vector<KeywordRule> loadRules(const std::filesystem::path& home);
void saveRules(const std::filesystem::path& home, const std::vector<KeywordRule>& rules);

// Normalised description → "分類:科目".
using RememberedChoices = std::map<std::string, std::string>;
RememberedChoices loadChoices(const std::filesystem::path& home);
void saveChoices(const std::filesystem::path& home, const RememberedChoices& choices);

} // namespace tobira
