#include "chartlink/treatment_import.h"

#include "foundation/text.h"
#include "store/control_row.h"
#include "store/entries.h"

namespace tobira {

namespace {

constexpr const char* kDeleteChartSalesSql =
    "DELETE FROM SiwakeTable WHERE kasikata=? AND PASSWORDCHK=0";
// The takings wait in memory (never in a file on disk) and go into the entries with one
// statement: the entries' triggers then keep one statement journal for all of them instead of
// one per row, six times less work for a year of a busy practice.
constexpr const char* kTakingsTableSql =
    "DROP TABLE IF EXISTS temp.ChartTakings;"
    "CREATE TEMP TABLE ChartTakings (Hizuke INTEGER, Kingaku INTEGER, Tekiyou TEXT)";
constexpr const char* kAddTakingsSql = "INSERT INTO temp.ChartTakings VALUES (?, ?, ?)";
constexpr const char* kInsertTakingsSql =
    "INSERT INTO SiwakeTable (Hizuke, karikata, kasikata, Kingaku, Tekiyou, Tourokubi, Kousinbi,"
    " PASSWORDCHK) SELECT Hizuke, ?, ?, Kingaku, Tekiyou, ?, ?, 0 FROM temp.ChartTakings"
    " ORDER BY rowid";
constexpr const char* kDropTakingsSql = "DROP TABLE temp.ChartTakings";

std::string joined(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

} // namespace

ImportSummary importTreatmentSales(YearStore& year, ChartDatabase& chart, int today) {
    const int chartSales = year.accounts().chartSalesItemId();
    // Entries with credit item 0 would be deleted at the next start: nothing is imported.
    if (chartSales == 0) throw StoreError(std::string(chartlink_words::NoChartSalesItem));
    const FiscalPeriod& period = year.period();
    // Everything is read from the chart before the year is touched.
    const std::vector<DailyTakings> takings = chart.dailyTakings(period.start, period.extendedEnd);

    Connection& db = year.db();
    ImportSummary summary;
    Transaction transaction(db);
    db.run(kDeleteChartSalesSql, {chartSales});
    db.exec(kTakingsTableSql);
    {
        Statement add = db.prepare(kAddTakingsSql);
        for (const DailyTakings& day : takings) {
            add.bindAll({day.date, static_cast<long long>(day.total),
                         cutToBytes(day.patientName, kDescriptionBytes)});
            add.step();
            add.reset();
            if (__builtin_add_overflow(summary.total, day.total, &summary.total))
                throw StoreError(std::string(kAmountOutOfRangeMessage));
            ++summary.entries;
        }
    }
    db.run(kInsertTakingsSql, {kChartTakingsDebitItem, chartSales, today, today});
    db.exec(kDropTakingsSql);
    transaction.commit();
    return summary;
}

ChartLinkStart startChartLink(YearStore& year, const ChartSettings& settings, int today) {
    ChartLinkStart result;
    result.entryShown = ChartDatabase::presentIn(settings.folder);
    ControlValues& control = year.control();
    if (!control.chartLink) return result;
    // A closed year or one that can only be viewed is neither imported into nor written.
    const bool writable = year.period().editable && !year.readOnly();
    if (result.entryShown) {
        if (!writable) {
            result.readOnlySkipped = year.period().editable;
            return result;
        }
        try {
            ChartDatabase chart(settings.folder, settings.password);
            result.summary = importTreatmentSales(year, chart, today);
            result.imported = true;
        } catch (const StoreError& error) {
            result.failure = joined({chartlink_words::ImportFailed, error.what(),
                                     chartlink_words::PreviousEntriesKept});
        } catch (const ChartReadError& error) {
            result.failure = joined({chartlink_words::ImportFailed, error.what(),
                                     chartlink_words::PreviousEntriesKept});
        } catch (const DatabaseError& error) {
            result.failure = joined({chartlink_words::ImportFailed, error.what(),
                                     chartlink_words::PreviousEntriesKept});
        }
        return result;
    }
    if (!writable) return result;
    control.chartLink = false;
    result.switchedOff = true;
    try {
        writeChartLink(year.db(), false);
    } catch (const DatabaseError& error) {
        // Off for this run all the same; the next start tries again.
        result.failure = joined({"カルテ連携の解除を保存できませんでした。", error.what()});
    }
    return result;
}

void requireLinkSwitchable(const YearStore& year) {
    year.requireWritable();
    if (!year.period().editable)
        throw StoreError(std::string(chartlink_words::ClosedYearNotSwitched));
}

} // namespace tobira
