// The open fiscal year: its period, its database, the account caches and the control values.
// Switching year re-points all of them at another year folder, in this one place.
#pragma once

#include "foundation/home.h"
#include "store/account_cache.h"
#include "store/control_row.h"
#include "store/fiscal_periods.h"
#include "store/year_database.h"

#include <memory>
#include <string>

namespace tobira {

class YearStore {
public:
    YearStore(ProgramPaths paths, std::string tablePassword);

    const ProgramPaths& paths() const { return paths_; }
    std::filesystem::path dataRoot() const { return paths_.dataRoot(); }

    // Reads the period from "SuitouSet.ini"; the open database stays as it is.
    void selectPeriod(int n);
    const FiscalPeriod& period() const { return period_; }
    std::filesystem::path yearFolder() const { return dataRoot() / period_.yearName; }

    // Opens the selected period's year folder, creating missing tables from the shipped chart.
    void openSelectedYear();
    bool isOpen() const { return database_ != nullptr; }
    Connection& db();
    // The open year can only be viewed (its files or folder cannot be written).
    bool readOnly() const { return database_ != nullptr && database_->readOnly(); }
    // ReadOnlyYearError with kReadOnlyYearMessage when the open year can only be viewed.
    void requireWritable() const;

    void readControlRow();
    const ControlValues& control() const { return control_; }
    ControlValues& control() { return control_; }

    void loadCaches();
    AccountCache& accounts() { return accounts_; }
    const AccountCache& accounts() const { return accounts_; }

    // Entries of the chart-sales item stay out of lists and sums while the chart link is off.
    int excludedItem() const { return control_.chartLink ? 0 : accounts_.chartSalesItemId(); }

    // The store side of switching year: select, open, read the control row and load the caches,
    // all or nothing: on any failure the year that was open stays open with its period, control
    // values and caches. The caller then asks for the year's password.
    void switchToYear(int n);

private:
    ProgramPaths paths_;
    std::string password_;
    FiscalPeriod period_;
    std::unique_ptr<YearDatabase> database_;
    ControlValues control_;
    AccountCache accounts_;
};

} // namespace tobira
