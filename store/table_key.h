// Keys for the encrypted table files. The engine would derive the key from the password for
// every file it attaches, a quarter of a second each here; we do the same derivation once per
// password and salt and hand the engine the raw key with its salt. The files stay exactly as if
// keyed by the password, so any SQLCipher 3 tool opens them with the password alone.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tobira {

using TableSalt = std::array<std::uint8_t, 16>;

// The salt stored in the first 16 bytes of an encrypted file; none for a shorter file.
std::optional<TableSalt> readTableSalt(const std::filesystem::path& file);
TableSalt newTableSalt();
// "x'<key><salt>'" in hex: the engine's raw-key form with an explicit salt. Derived once per
// password and salt for the life of the process.
std::string rawTableKey(const std::string& password, const TableSalt& salt);
// How many keys this process has derived: each costs tens of milliseconds, the largest part of
// a start.
int tableKeyDerivations();

} // namespace tobira
