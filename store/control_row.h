// The control row of SiwakeTable: the per-year settings stored beside the entries and excluded
// from every list and sum.
#pragma once

#include "store/sqlite.h"

#include <string>
#include <string_view>

namespace tobira {

// The most rounds a stored password digest may ask for; more would hang the start. A stored
// digest outside 1..this makes the control row damaged.
inline constexpr int kMaxPasswordIterations = 10000000;
// How a stored digest begins.
inline constexpr std::string_view kPasswordDigestScheme = "pbkdf2-sha256$";

struct ControlValues {
    // The fiscal year the data were made for.
    int dataYear = 0;
    bool chartLink = false;
    // The start-up password in its stored form; empty when none is set.
    std::string storedPassword;
    // True when storedPassword is the older plain form found in `etc`.
    bool plainPassword = false;
};

// StoreError when the stored password is a digest whose round count is no number in
// 1..kMaxPasswordIterations (a damaged control row).
ControlValues readControlRow(Connection& db);
void writeChartLink(Connection& db, bool on);
// Stores the digest form in Tekiyou and empties the older plain form.
void writeStoredPassword(Connection& db, std::string_view storedForm);
void clearStoredPassword(Connection& db);

} // namespace tobira
