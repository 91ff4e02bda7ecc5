// The list of names an install never overwrites ("setupteigi.dat"), kept enciphered on the medium
// with Blowfish in the cipher pack's default mode (ciphertext stealing with a running feedback
// block), so that media made by the original tools and by ours read alike.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira::installer {

// The setting's default key for the list.
inline constexpr std::string_view kDefaultListKey = "qoturnb";
// Only this much of the file is read.
inline constexpr size_t kExclusionListLimit = 100000;

class ExclusionListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key bytes are the key text's own bytes (CP932 for a key beyond ASCII), without hashing.
std::string blowfishEncipher(std::string_view key, std::string_view plain);
std::string blowfishDecipher(std::string_view key, std::string_view cipher);

class ExclusionList {
public:
    ExclusionList() = default;
    // The deciphered text: UTF-16 (either byte order) or UTF-8 by its byte-order mark, else CP932.
    static ExclusionList fromPlainBytes(std::string_view bytes);
    // ExclusionListError naming the file when it cannot be read.
    static ExclusionList read(const std::filesystem::path& file, std::string_view key);

    // True when the name equals an item of the list, ignoring letter case.
    bool excludes(std::string_view name) const;
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

} // namespace tobira::installer
