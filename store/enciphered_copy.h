// The enciphered copy of a file that goes out as a mail attachment, and its reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tobira {

// Applied to every stored key byte in the header; the reader undoes it. Not a printable ASCII
// value, so no character of a typed key is stored as the zero byte that ends the key.
inline constexpr std::uint8_t kEncipherKeyMask = 0xA5;
inline constexpr size_t kEncipherHeaderSize = 44;
inline constexpr size_t kEncipherBlockSize = 1024;

class EncipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the enciphered copy of the file into a temporary file of a unique name beside it and
// puts it in the file's place in one rename. With keepSource the original is kept as path.org,
// which must not exist yet (nor be the path itself). False on any file error or an empty key;
// the source and every other file are then untouched.
bool encipherFile(const std::filesystem::path& path, std::string_view key, bool keepSource);
// The original bytes of an enciphered copy; EncipherError when the header is not ours or the
// stored key differs from expectedKey.
std::string readEncipheredCopy(const std::filesystem::path& path, std::string_view expectedKey);
// The body transform: byte i of each 1024-byte block XORed with key byte (i mod key length).
std::string xorBlocks(std::string_view bytes, std::string_view key);

} // namespace tobira
