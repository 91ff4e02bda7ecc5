// The default chart of accounts: classes and items read from "kamokudat.txt" into new tables.
#pragma once

#include "store/sqlite.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tobira {

inline constexpr std::string_view kChartFileName = "kamokudat.txt";
inline constexpr std::string_view kChartSalesItemName = "治療費売上";
inline constexpr std::string_view kSecondRentItemName = "地代家賃2";

// The chart file has a row that cannot be imported; the message names the file and the line.
class ChartFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each inserts the rows of its section; a missing file imports nothing. Callers run them inside
// the transaction that creates the table, so a failed import leaves no half-filled table.
void importChartClasses(Connection& db, const std::filesystem::path& chartFile);
void importChartItems(Connection& db, const std::filesystem::path& chartFile);

} // namespace tobira
