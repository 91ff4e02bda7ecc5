/*
 * Makes an enciphered copy of a file and reads one back. The copy is a 44-byte header followed by
 * the body XORed block by block with the key. The header holds 8 fixed bytes, 4 bytes taken from
 * the file's modification time and a 32-byte area of masked key bytes. encipherFile builds the
 * copy in a unique temporary file and renames it over the source. readEncipheredCopy checks the
 * fixed bytes and the stored key, then undoes the XOR with the same xorBlocks.
 */
#include "store/enciphered_copy.h"

#include "foundation/files.h"
#include "foundation/text.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace tobira {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {23, 0, 'L', 'O', 'C', 'K', 'E', 'D'};
constexpr size_t kKeyArea = 32;

// The file's time as a packed DOS date and time: date in the high word, time in the low one.
std::uint32_t packedFileTime(const fs::path& path) {
    const auto stamp = fs::last_write_time(path);
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
    std::tm local{};
    localtime_r(&t, &local);
    // Years before 1980 are clamped to 0, and seconds are kept in two-second steps; a year offset
    // of 44, month 3 and day 15 pack to 22528 + 96 + 15 = 22639.
    const int year = std::max(0, local.tm_year + 1900 - 1980);
    const std::uint32_t date = static_cast<std::uint32_t>((year << 9) | ((local.tm_mon + 1) << 5) |
                                                          local.tm_mday);
    const std::uint32_t time = static_cast<std::uint32_t>((local.tm_hour << 11) |
                                                          (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

std::string header(std::uint32_t stamp, std::string_view key) {
    std::string out(kMagic, sizeof kMagic);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((stamp >> (8 * i)) & 0x0F);
    // Keys longer than 32 bytes are cut; a shorter key is padded with zero bytes, where the reader
    // stops.
    for (size_t i = 0; i < kKeyArea; ++i)
        out += i < key.size() ? static_cast<char>(static_cast<std::uint8_t>(key[i]) ^ kEncipherKeyMask)
                              : '\0';
    return out;
}

fs::path withExtension(const fs::path& path, const char* extension) {
    fs::path out = path;
    out.replace_extension(extension);
    return out;
}

} // namespace

std::string xorBlocks(std::string_view bytes, std::string_view key) {
    std::string out(bytes);
    if (key.empty()) return out;
    for (size_t i = 0; i < out.size(); ++i) {
        // The key position restarts at every block.
        const size_t inBlock = i % kEncipherBlockSize;
        out[i] = static_cast<char>(out[i] ^ key[inBlock % key.size()]);
    }
    return out;
}

bool encipherFile(const fs::path& path, std::string_view key, bool keepSource) {
    if (key.empty()) return false;
    std::string body;
    std::uint32_t stamp = 0;
    try {
        body = readFileBytes(path);
        stamp = packedFileTime(path);
    } catch (const std::exception&) {
        return false;
    }
    // A name of our own beside the file: never the source itself, never someone else's file.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string pattern = (folder / concat({".", path.filename().string(), ".XXXXXX"})).string();
    // mkostemp creates the file exclusively under a fresh name; it is closed and reopened below as
    // a stream.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    const fs::path temporary = pattern;
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string head = header(stamp, key);
        const std::string enciphered = xorBlocks(body, key);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        out.write(enciphered.data(), static_cast<std::streamsize>(enciphered.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    if (keepSource) {
        // The original goes to path.org, which must be another name and not taken: a link
        // fails rather than replace an existing file.
        const fs::path kept = withExtension(path, ".org");
        // The hard link gives path.org the source's contents; the rename below replaces only the
        // name path, so the link keeps the original bytes.
        if (kept == path || ::link(path.c_str(), kept.c_str()) != 0) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    // The copy takes the source's place in one step.
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        // The link made above is undone, so a failed call leaves no path.org behind.
        if (keepSource) fs::remove(withExtension(path, ".org"), ignored);
        return false;
    }
    return true;
}

std::string readEncipheredCopy(const fs::path& path, std::string_view expectedKey) {
    const std::string bytes = readFileBytes(path);
    if (bytes.size() < kEncipherHeaderSize || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
        throw EncipherError("暗号化されたファイルではありません: " + path.string());
    std::string key;
    for (size_t i = 0; i < kKeyArea; ++i) {
        const char stored = bytes[12 + i];
        if (stored == '\0') break;
        key += static_cast<char>(static_cast<std::uint8_t>(stored) ^ kEncipherKeyMask);
    }
    // The header stores at most 32 key bytes, so only that many bytes of the expected key are
    // compared.
    const std::string_view expectedStored = expectedKey.substr(0, kKeyArea);
    if (key != expectedStored) throw EncipherError("鍵が違います: " + path.string());
    return xorBlocks(std::string_view(bytes).substr(kEncipherHeaderSize), expectedKey);
}

} // namespace tobira
