// The chart link: the treatment-fee takings of the patient-chart database become the year's
// chart-sales entries, one per day and patient name, replaced at every start while the link is on.
#pragma once

#include "chartlink/chart_database.h"
#include "store/year_store.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tobira {

// Imported takings are paid into this item: the first item of every chart of accounts, cash.
inline constexpr int kChartTakingsDebitItem = 2;

namespace chartlink_words {
inline constexpr std::string_view ChartMissing =
    "連携先のとびらのカルテが見つからないので連携を解除します";
inline constexpr std::string_view SwitchedOn = "カルテ連携機能を開始します。\r\n取り込み機能が有効"
                                               "になり\r\n次回起動時に治療費売上が転記されます";
inline constexpr std::string_view SwitchedOff =
    "カルテ連携機能を停止します。\r\n売上に反映しなくなります";
// Said when the import takes longer than a moment.
inline constexpr std::string_view Importing = "とびらのカルテから治療費売上を取り込んでいます";
inline constexpr std::string_view ImportFailed =
    "とびらのカルテから治療費売上を取り込めませんでした。";
inline constexpr std::string_view PreviousEntriesKept =
    "治療費売上は、前回取り込んだときのままです。";
inline constexpr std::string_view NoChartSalesItem =
    "治療費売上の科目がないため、取り込む先がありません。";
inline constexpr std::string_view ReadOnlyYearNotImported =
    "この年度のデータは読み取り専用のため、とびらのカルテから治療費売上を取り込みませんでした。";
inline constexpr std::string_view ClosedYearNotSwitched =
    "この年度は編集ができないため、カルテ連携を切り替えられません。";
} // namespace chartlink_words

struct ImportSummary {
    int entries = 0;
    std::int64_t total = 0;
};

// Replaces every chart-sales entry of the open year by the chart's takings from the period's
// start to its extended end, registered today, all in one transaction: when reading the chart
// or writing the year fails, the year keeps the entries it had. ChartReadError when the chart
// cannot be read; StoreError when the year has no chart-sales item; the engine's error when the
// year cannot be written.
ImportSummary importTreatmentSales(YearStore& year, ChartDatabase& chart, int today);

// What the start did with the chart link (the window says it).
struct ChartLinkStart {
    // The chart database exists: the "カルテ連携" menu entry is shown.
    bool entryShown = false;
    // The link was on with no chart database: it is now off, in memory and stored.
    bool switchedOff = false;
    bool imported = false;
    ImportSummary summary;
    // The link is on, the chart is there, but the year can only be viewed: nothing imported.
    bool readOnlySkipped = false;
    // Why the import (or storing the link off) failed, in the user's words; empty when it did not.
    std::string failure;
};

// The chart link at start. With the chart database present and the link on, an editable year
// that can be written gets the takings; a closed or read-only year gets nothing and is not
// written. With the chart database missing and the link on, a year that can be written has the
// link switched off; a closed or read-only one keeps it as stored. Never throws for the chart:
// a failure is in the result and the start goes on.
ChartLinkStart startChartLink(YearStore& year, const ChartSettings& chart, int today);

// StoreError with the words why the link cannot be switched in the open year (read-only, or a
// closed period); nothing when it can.
void requireLinkSwitchable(const YearStore& year);

} // namespace tobira
