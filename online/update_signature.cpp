/*
 * Checks that an update file carries the maker's Ed25519 signature, with the base64 coding the key
 * setting needs. The base64 key is decoded first. It must come to exactly 32 bytes, and OpenSSL
 * must accept it as a raw public key; otherwise SigningKeyError is thrown. Only then are the
 * signature length and the file's bytes checked, so a bad key setting is reported even when the
 * signature is also wrong.
 */
#include "online/update_signature.h"

#include "foundation/files.h"

#include <openssl/evp.h>

#include <memory>

namespace tobira {

namespace {

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

// Each character adds 6 bits to buffer, and a byte is emitted whenever 8 or more are pending. A
// 44-character key with one '=' has 43 data characters: 258 bits give 32 bytes, and the 2 spare
// bits are dropped.
std::string decodeBase64(std::string_view text) {
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // An '=' only sets the flag; any alphabet character after it is rejected below, while more
        // '=' and white space are still skipped.
        if (c == '=') {
            padding = true;
            continue;
        }
        const int value = base64Value(c);
        if (value < 0 || padding) throw SigningKeyError("base64 ではない文字があります");
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
}

// Whole 3-byte groups become 4 characters; a tail of 1 or 2 bytes gets "==" or "=". For example,
// 32 bytes are 10 groups plus a 2-byte tail: 40 + 3 characters and one '=', 44 in all.
std::string encodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0})
            text += kAlphabet[(n >> shift) & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += kAlphabet[(n >> 6) & 63];
        text += '=';
    }
    return text;
}

bool signatureVerifies(const std::filesystem::path& file, std::string_view signature,
                       std::string_view base64Key) {
    const std::string key = decodeBase64(base64Key);
    // Raw Ed25519 public keys are always 32 bytes, so any other length cannot be a key.
    if (key.size() != 32) throw SigningKeyError("署名公開鍵の長さが違います");
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.data()), key.size()),
        &EVP_PKEY_free);
    if (!publicKey) throw SigningKeyError("署名公開鍵を読めません");
    // A wrong-length signature fails as a mismatch, not as a key error.
    if (signature.size() != 64) return false;
    const std::string bytes = readFileBytes(file);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // Ed25519 signs the message itself, so no digest is named and the whole file is passed to one
    // EVP_DigestVerify call.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size()) == 1;
}

} // namespace tobira
