// The control row of SiwakeTable: the per-year settings stored beside the entries and excluded
// from every list and sum.
#pragma once

#include "store/sqlite.h"

#include <string>
#include <string_view>

namespace tobira {

struct ControlValues {
    // The fiscal year the data were made for.
    int dataYear = 0;
    bool chartLink = false;
    // The start-up password in its stored form; empty when none is set.
    std::string storedPassword;
    // True when storedPassword is the older plain form found in `etc`.
    bool plainPassword = false;
};

ControlValues readControlRow(Connection& db);
void writeChartLink(Connection& db, bool on);
// Stores the digest form in Tekiyou and empties the older plain form.
void writeStoredPassword(Connection& db, std::string_view storedForm);
void clearStoredPassword(Connection& db);

} // namespace tobira
