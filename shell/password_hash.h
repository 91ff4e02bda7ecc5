// The start-up password's stored form: a salted PBKDF2-HMAC-SHA256 digest in a self-describing
// text that fits the control row's description column.
#pragma once

#include <string>
#include <string_view>

namespace tobira {

inline constexpr int kPasswordIterations = 600000;
inline constexpr int kPasswordMaxLength = 6;

// "pbkdf2-sha256$<iterations>$<salt>$<digest>", salt and digest in unpadded base64.
std::string hashPassword(std::string_view password, int iterations = kPasswordIterations);
// Compares in constant time. A stored text that is not the digest form is the older plain form
// (at most six characters) and is compared directly.
bool verifyPassword(std::string_view password, std::string_view stored);
bool isDigestForm(std::string_view stored);

} // namespace tobira
