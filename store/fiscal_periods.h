// Fiscal periods (会期): "SuitouSet.ini" in the data root, the period open now, its date bounds
// with the two extra months of the newest period, and the date range a ledger view shows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tobira {

inline constexpr std::string_view kPeriodFileName = "SuitouSet.ini";
inline constexpr std::string_view kEditable = "可";
inline constexpr std::string_view kClosed = "不可";
// Years a period can name: the date input takes years after 1800, and the newest period's two
// extra months must still be four-digit dates.
inline constexpr int kFirstFiscalYear = 1801;
inline constexpr int kLastFiscalYear = 9998;

struct FiscalPeriod {
    int selected = 0;      // number of the period whose data is open
    int count = 0;         // consecutive sections [1], [2], … in the file
    std::string yearName;  // "データ": the four-digit year and the data folder's name
    bool editable = false; // "更新" is "可"
    int start = 0;         // 1 January of the year
    int end = 0;           // 31 December of the year
    int eraYear = 0;
    bool newest = false;
    // The end of February of the next year for the newest period; otherwise the end.
    int extendedEnd = 0;

    int year() const;
};

// View kinds of the ledger: one day, one month, the whole period.
enum class ViewKind { Day = 1, Month = 2, Year = 3 };

struct DisplayRange {
    int from = 0;
    int to = 0;
    // False while the newest period's year view shows the two extra months.
    bool inYear = true;
};

// One selectable year of the main menu's year list.
struct YearListEntry {
    std::string caption; // year name + "年度"
    int period = 0;
    bool checked = false;
};

std::filesystem::path periodFile(const std::filesystem::path& dataRoot);
// The period named by "会期" of "会計セット" (1 when absent).
int startPeriodNumber(const std::filesystem::path& dataRoot);
// StoreError naming the file and line when "データ" is there but is no year in
// kFirstFiscalYear..kLastFiscalYear.
FiscalPeriod selectPeriod(const std::filesystem::path& dataRoot, int n);
// start ≤ date ≤ extended end.
bool periodContains(const FiscalPeriod& period, int date);
// "期間外になりますので移動できません\r\n期間 " + start + "～" + extended end.
std::string periodCheckMessage(const FiscalPeriod& period);
DisplayRange displayRange(const FiscalPeriod& period, ViewKind kind, int date);
std::vector<YearListEntry> listYears(const std::filesystem::path& dataRoot,
                                     const FiscalPeriod& current);
// The message shown before switching to period n.
std::string switchYearMessage(const std::filesystem::path& dataRoot, const YearListEntry& entry);
// The file a first start writes: one editable period for the year.
void writeFirstPeriodFile(const std::filesystem::path& dataRoot, int year);

} // namespace tobira
