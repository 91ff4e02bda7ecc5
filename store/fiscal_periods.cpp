/*
 * Reads the period settings file in the data root and turns the section of one period into a
 * FiscalPeriod, from which the date bounds, ledger view ranges, year menu entries and messages are
 * derived. selectPeriod loads the file once, checks the year name and counts consecutive numbered
 * sections; periodContains, periodCheckMessage and displayRange work only on its result. listYears
 * and switchYearMessage read the file again on each call. writeFirstPeriodFile writes a file
 * holding a single period.
 */
#include "store/fiscal_periods.h"

#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "store/store_errors.h"

namespace tobira {

namespace {

namespace fs = std::filesystem;

// Caps the section count in selectPeriod, so count stops at 100 even when more sections follow.
constexpr int kMaxPeriods = 100;
// listYears never returns more than 50 entries.
constexpr int kMaxListedYears = 50;

// Returns the year only for four characters that allDigits accepts and that lie in range,
// otherwise 0, the value callers test for "no year"; "2024" gives 2024, while "24" or "1800" give
// 0.
int yearNumber(const std::string& yearName) {
    if (yearName.size() != 4 || !allDigits(yearName)) return 0;
    const int year = std::stoi(yearName);
    return year >= kFirstFiscalYear && year <= kLastFiscalYear ? year : 0;
}

} // namespace

int FiscalPeriod::year() const { return yearNumber(yearName); }

fs::path periodFile(const fs::path& dataRoot) { return dataRoot / std::string(kPeriodFileName); }

// A value numberFromText rejects falls back to 1, the same as an absent key.
int startPeriodNumber(const fs::path& dataRoot) {
    const std::string text = readSetting(periodFile(dataRoot), "会計セット", "会期", "1");
    try {
        return numberFromText(text);
    } catch (const ConversionError&) {
        return 1;
    }
}

FiscalPeriod selectPeriod(const fs::path& dataRoot, int n) {
    const IniFile ini = IniFile::load(periodFile(dataRoot));
    FiscalPeriod period;
    period.selected = n;
    const std::string section = std::to_string(n);
    period.yearName = ini.read(section, "データ");
    // An empty "データ" is allowed and leaves year() at 0, so start, end and extendedEnd stay 0; only
    // a non-empty non-year throws, naming its line through lineOf.
    if (!period.yearName.empty() && yearNumber(period.yearName) == 0)
        throw StoreError("会計期間の設定「" + periodFile(dataRoot).string() + "」の" +
                         std::to_string(ini.lineOf(section, "データ")) + "行目「データ=" +
                         period.yearName + "」は年度として使えません。\r\n年度は " +
                         std::to_string(kFirstFiscalYear) + " から " +
                         std::to_string(kLastFiscalYear) + " までの 4 桁の西暦で書きます。");
    period.editable = ini.read(section, "更新") == kEditable;
    // Counting stops at the first gap: with sections [1], [2] and [4], count is 2, so period 4 can
    // never be the newest.
    while (period.count < kMaxPeriods && ini.hasSection(std::to_string(period.count + 1)))
        ++period.count;
    const int year = period.year();
    if (year != 0) {
        period.start = makeDate(year, 1, 1);
        period.end = makeDate(year, 12, 31);
        period.eraYear = eraYear(period.start);
    }
    // A number past count, or any n when the file has no sections, is never the newest.
    period.newest = n == period.count;
    // Only the newest period with a real end is extended; any other keeps extendedEnd equal to
    // end, which is 0 without a year.
    period.extendedEnd =
        period.newest && period.end != 0 ? addMonthsLessADay(addDays(period.end, 1), 2) : period.end;
    return period;
}

// The start check rejects every date for a period without a year, whose bounds are all 0.
bool periodContains(const FiscalPeriod& period, int date) {
    return period.start != 0 && date >= period.start && date <= period.extendedEnd;
}

std::string periodCheckMessage(const FiscalPeriod& period) {
    return "期間外になりますので移動できません\r\n期間 " +
           formatDate(period.start, date_form::YearMonthDay) + "～" +
           formatDate(period.extendedEnd, date_form::YearMonthDay);
}

DisplayRange displayRange(const FiscalPeriod& period, ViewKind kind, int date) {
    // With no year, start and limit are both 0, so every date clamps to 0.
    const int limit = period.newest ? period.extendedEnd : period.end;
    const int clamped = std::clamp(date, period.start, limit);
    switch (kind) {
    case ViewKind::Day:
        return {clamped, clamped, true};
    case ViewKind::Month: {
        // Dates are YYYYMMDD integers: 20240315 / 100 * 100 + 1 gives 20240301.
        const int first = clamped / 100 * 100 + 1;
        return {first, addMonthsLessADay(first, 1), true};
    }
    case ViewKind::Year:
        // Tests the unclamped date, so a date after the end of the newest period shows the two
        // months that follow the end, marked as outside the year.
        if (period.newest && date > period.end) {
            const int from = addDays(period.end, 1);
            return {from, addMonthsLessADay(from, 2), false};
        }
        return {period.start, period.end, true};
    }
    // Reached only by a ViewKind value outside its three enumerators.
    return {clamped, clamped, true};
}

std::vector<YearListEntry> listYears(const fs::path& dataRoot, const FiscalPeriod& current) {
    const IniFile ini = IniFile::load(periodFile(dataRoot));
    std::vector<YearListEntry> entries;
    // Listing stops at the first period without a valid year or an existing folder, so valid
    // periods after it are not listed.
    for (int n = 1; n <= kMaxListedYears; ++n) {
        const std::string yearName = ini.read(std::to_string(n), "データ");
        std::error_code ec;
        // A name that is no year never names a folder, inside the data root or out of it.
        if (yearNumber(yearName) == 0 || !fs::is_directory(dataRoot / yearName, ec)) break;
        entries.push_back({yearName + "年度", n, n == current.selected});
    }
    return entries;
}

std::string switchYearMessage(const fs::path& dataRoot, const YearListEntry& entry) {
    const bool editable =
        readSetting(periodFile(dataRoot), std::to_string(entry.period), "更新") == kEditable;
    return entry.caption + (editable ? " この年度は編集ができます。" : " この年度は編集ができません。");
}

// Writes the text with CRLF line ends, converted by toCp932, after makeFolders has made the data
// root.
void writeFirstPeriodFile(const fs::path& dataRoot, int year) {
    const std::string text = "[会計セット]\r\n会期=1\r\n\r\n[1]\r\nデータ=" + std::to_string(year) +
                             "\r\n更新=可\r\n期首金額更新=可\r\n";
    makeFolders(dataRoot);
    atomicWriteFile(periodFile(dataRoot), toCp932(text));
}

} // namespace tobira
