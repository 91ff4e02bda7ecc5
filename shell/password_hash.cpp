/*
 * Makes and checks the stored form of the start-up password with OpenSSL. hashPassword draws a
 * 16-byte random salt, derives a 32-byte PBKDF2-HMAC-SHA256 digest, and joins scheme, round count,
 * salt and digest with '$'. verifyPassword splits that text back, treats any malformed part as a
 * mismatch, derives again with the stored salt and rounds, and compares in constant time. Text
 * without the scheme prefix is compared with the typed password as it stands.
 */
#include "shell/password_hash.h"

#include "foundation/text.h"
#include "store/control_row.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <vector>

namespace tobira {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kDigestBytes = 32;

std::string base64(const unsigned char* bytes, size_t size) {
    // Room for 4 characters per started 3 bytes plus the NUL EVP_EncodeBlock writes: 16 salt bytes
    // take 4×6+1 = 25. The padding is then stripped, leaving 22 characters for the salt and 43 for
    // the 32-byte digest.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes,
                                       static_cast<int>(size));
    out.resize(static_cast<size_t>(length));
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
}

bool fromBase64(std::string text, std::vector<unsigned char>& out, size_t expected) {
    while (text.size() % 4 != 0) text += '=';
    std::vector<unsigned char> buffer(text.size());
    const int length = EVP_DecodeBlock(buffer.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as bytes (24 characters give 18) and returns -1 on bad input,
    // hence "at least expected" and only the first expected bytes kept.
    if (length < static_cast<int>(expected)) return false;
    out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(expected));
    return true;
}

std::vector<unsigned char> derive(std::string_view password, const unsigned char* salt,
                                  size_t saltSize, int iterations) {
    std::vector<unsigned char> digest(kDigestBytes);
    // PKCS5_PBKDF2_HMAC returns 1 on success; anything else throws, and verifyPassword passes that
    // on.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                          static_cast<int>(saltSize), iterations, EVP_sha256(),
                          static_cast<int>(digest.size()), digest.data()) != 1)
        throw std::runtime_error("パスワードの暗号化に失敗しました");
    return digest;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ.
bool sameBytes(const void* a, const void* b, size_t size) { return CRYPTO_memcmp(a, b, size) == 0; }

} // namespace

bool isDigestForm(std::string_view stored) {
    // Requires the scheme followed by '$'. substr on a shorter text just yields less and does not
    // throw.
    return stored.substr(0, kScheme.size() + 1) == std::string(kScheme) + "$";
}

std::string hashPassword(std::string_view password, int iterations) {
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("乱数を作れません");
    const auto digest = derive(password, salt, sizeof salt, iterations);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
           base64(salt, sizeof salt) + "$" + base64(digest.data(), digest.size());
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    if (!isDigestForm(stored)) {
        // The older plain form, compared in constant time.
        if (password.size() != stored.size()) return false;
        return sameBytes(password.data(), stored.data(), password.size());
    }
    // Expected parts are scheme, rounds, salt and digest, in that order.
    const std::vector<std::string> parts = splitItems(replaceAll(stored, "$", ","));
    if (parts.size() != 4) return false;
    int iterations = 0;
    try {
        iterations = numberFromText(parts[1]);
    } catch (const ConversionError&) {
        return false;
    }
    // An absurd round count would hang the start: such a record is no password of ours.
    if (iterations < 1 || iterations > kMaxPasswordIterations || !allDigits(parts[1])) return false;
    std::vector<unsigned char> salt, expected;
    if (!fromBase64(parts[2], salt, kSaltBytes) || !fromBase64(parts[3], expected, kDigestBytes))
        return false;
    const auto digest = derive(password, salt.data(), salt.size(), iterations);
    return sameBytes(digest.data(), expected.data(), kDigestBytes);
}

} // namespace tobira
