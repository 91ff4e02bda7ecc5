// The check that the downloaded update program is the maker's: an Ed25519 signature over the
// whole file, published beside it, against the public key of the settings.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tobira {

// The public key setting cannot be used (empty, not base64, not 32 bytes).
class SigningKeyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Standard base64, padding optional and white space ignored; SigningKeyError for a character
// outside the alphabet.
std::string decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);

// True when signature (64 raw bytes, as `openssl pkeyutl -sign -rawin` writes it) is the
// signature of the file's bytes under the key (base64 of the 32-byte Ed25519 public key).
// SigningKeyError for an unusable key; false for any other mismatch.
bool signatureVerifies(const std::filesystem::path& file, std::string_view signature,
                       std::string_view base64Key);

} // namespace tobira
