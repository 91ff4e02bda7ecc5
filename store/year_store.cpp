/*
 * Holds the open year and replaces its parts only with ones built completely aside.
 * openSelectedYear constructs the new YearDatabase before releasing the old one. switchToYear also
 * reads the control row and loads the caches into locals, and assigns its members only after every
 * read has succeeded. selectPeriod changes period_ alone, so a caller that selects a period and
 * then fails to open it keeps the new period with the old database.
 */
#include "store/year_store.h"

#include "store/default_chart.h"

#include <stdexcept>

namespace tobira {

YearStore::YearStore(ProgramPaths paths, std::string tablePassword)
    : paths_(std::move(paths)), password_(std::move(tablePassword)) {}

void YearStore::selectPeriod(int n) { period_ = tobira::selectPeriod(dataRoot(), n); }

void YearStore::openSelectedYear() {
    // A year of 0 is how the period read reports that the period file has no year for that period.
    if (period_.year() == 0)
        throw StoreError("会計期間の設定「" + periodFile(dataRoot()).string() + "」に期間 " +
                         std::to_string(period_.selected) + " の年度がありません。");
    // The old year stays open until the new one opened cleanly.
    auto opened = std::make_unique<YearDatabase>(yearFolder(), password_, period_.year(),
                                                 paths_.shipped(kChartFileName));
    // The old YearDatabase is destroyed only here, after the constructor above has returned
    // without throwing.
    database_ = std::move(opened);
}

Connection& YearStore::db() {
    // Every query path goes through db(), so using the store before a year is opened raises
    // StoreError instead of dereferencing a null database.
    if (!database_) throw StoreError("帳簿のデータが開かれていません。");
    return database_->connection();
}

void YearStore::readControlRow() { control_ = tobira::readControlRow(db()); }

void YearStore::loadCaches() { accounts_.load(db()); }

void YearStore::requireWritable() const {
    if (readOnly()) throw ReadOnlyYearError(std::string(kReadOnlyYearMessage));
}

void YearStore::switchToYear(int n) {
    // Everything of the new year is made aside and taken over only when all of it is there.
    const FiscalPeriod period = tobira::selectPeriod(dataRoot(), n);
    if (period.year() == 0)
        throw StoreError("会計期間の設定「" + periodFile(dataRoot()).string() + "」に期間 " +
                         std::to_string(n) + " の年度がありません。");
    auto opened = std::make_unique<YearDatabase>(dataRoot() / period.yearName, password_,
                                                 period.year(), paths_.shipped(kChartFileName));
    // The control row and caches are read from the new connection into locals. A throw here leaves
    // period_, database_, control_ and accounts_ as they were.
    ControlValues control = tobira::readControlRow(opened->connection());
    // The load works on a copy of the current caches, so a load that fails partway cannot leave
    // accounts_ half filled.
    AccountCache accounts = accounts_;
    accounts.load(opened->connection());
    period_ = period;
    database_ = std::move(opened);
    control_ = std::move(control);
    accounts_ = std::move(accounts);
}

} // namespace tobira
