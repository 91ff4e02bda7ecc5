/*
 * Reads or makes 16-byte salts for the encrypted table files and derives raw keys from a password
 * and salt with PBKDF2-HMAC-SHA1. Each derived key is stored in a process-wide map and counted.
 * One mutex guards both the map and the counter, so keys are derived one at a time and each
 * password and salt pair is derived only once.
 */
#include "store/table_key.h"

#include <fstream>
#include <map>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace tobira {

namespace {

// SQLCipher 3's defaults: PBKDF2-HMAC-SHA1, 64,000 rounds, a 256-bit key.
constexpr int kKdfIterations = 64000;
// 32 bytes gives a 256-bit key.
constexpr int kKeyBytes = 32;

// Writes two uppercase hex digits per byte, high nibble first.
std::string hex(const std::uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

} // namespace

// A file that cannot be opened or holds fewer than 16 bytes gives no salt.
std::optional<TableSalt> readTableSalt(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    TableSalt salt{};
    if (!in.read(reinterpret_cast<char*>(salt.data()), salt.size())) return std::nullopt;
    return salt;
}

TableSalt newTableSalt() {
    TableSalt salt{};
    // RAND_bytes returns 1 only on success.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("乱数を作れません");
    return salt;
}

namespace {

std::mutex derivationMutex;
int derivations = 0;

} // namespace

int tableKeyDerivations() {
    const std::lock_guard lock(derivationMutex);
    return derivations;
}

// Lookup and derivation both run under the lock, so a second caller with the same pair waits and
// then gets the cached key.
std::string rawTableKey(const std::string& password, const TableSalt& salt) {
    static std::map<std::pair<std::string, TableSalt>, std::string> cache;
    const std::lock_guard lock(derivationMutex);
    const auto key = std::make_pair(password, salt);
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    std::uint8_t derived[kKeyBytes];
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                               static_cast<int>(salt.size()), kKdfIterations, kKeyBytes,
                               derived) != 1)
        throw std::runtime_error("鍵を作れません");
    // Counts only real derivations, never cache hits.
    ++derivations;
    // 32 key bytes and 16 salt bytes give 96 hex digits inside x'…'.
    const std::string raw = "x'" + hex(derived, sizeof derived) + hex(salt.data(), salt.size()) + "'";
    cache.emplace(key, raw);
    return raw;
}

} // namespace tobira
