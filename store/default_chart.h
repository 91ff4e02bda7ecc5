// The default chart of accounts: classes and items read from "kamokudat.txt" into new tables.
#pragma once

#include "store/sqlite.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

inline constexpr std::string_view kChartFileName = "kamokudat.txt";
inline constexpr std::string_view kChartSalesItemName = "治療費売上";
inline constexpr std::string_view kSecondRentItemName = "地代家賃2";

// The chart file cannot make a year: a row that cannot be imported (the message names the file
// and the line), or a file that yields no cash item or no sales item (it names the file and why).
class ChartFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A class row, its fields ready for the insert.
struct ChartClassRow {
    SqlParam number = nullptr;
    std::string name;
    SqlParam debitSide = nullptr;
    SqlParam shown = nullptr;
};

// An item row of the white-form section.
struct ChartItemRow {
    SqlParam classNumber = nullptr;
    std::string name;
    SqlParam debitSide = nullptr;
    SqlParam shown = nullptr;
    SqlParam fixed = nullptr;
    SqlParam editable = nullptr;
    SqlParam displayChangeable = nullptr;
    int statementLine = 0;
    SqlParam inUse = nullptr;
    // Field 10: the access key, one letter A–Z, or none.
    SqlParam accessKey = nullptr;
};

struct Chart {
    std::filesystem::path file;
    std::vector<ChartClassRow> classes;
    std::vector<ChartItemRow> items;
};

// Reads both sections, every field checked, before any table is made. A missing file reads as
// empty. A file in UTF-8 (with or without the byte-order mark) is read as UTF-8.
Chart readChart(const std::filesystem::path& chartFile);
// ChartFileError unless the chart makes a usable year: the file exists, class 1 is there, the
// first item row is the cash item (class 1, the item the chart link debits), and one item row
// feeds statement line 1 (sales).
void requireUsableChart(const Chart& chart);

// Each inserts the rows of its section. Callers run them inside the transaction that creates
// the table, so a failed import leaves no half-filled table.
void importChartClasses(Connection& db, const Chart& chart);
void importChartItems(Connection& db, const Chart& chart);

} // namespace tobira
