// The two reports of tobira-report, made from the open year with the cash book's own figures:
// the register is the item's ledger page, a balance the next day's carried-forward amount.
#pragma once

#include "cashbook/ledger_page.h"
#include "cli/report_table.h"
#include "store/year_store.h"

#include <stdexcept>
#include <string_view>

namespace tobira::report {

// A report these books cannot give (an unknown item, a day outside the year); the message says
// why.
class ReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The item named by "name" or "class:item"; ReportError when there is none, or when the name
// alone fits items of several classes (the message lists them as "class:item").
LedgerItem findItem(const AccountCache& accounts, std::string_view name);

// The days the year's books hold: from the period's start to its end, with the two extra
// months for the newest period.
DisplayRange booksRange(const FiscalPeriod& period);

// The item's entries from..to (0: the books' bounds), the carried-forward amount first and the
// running balance on every row, as its ledger shows them; columns 日付, 相手分類, 相手科目,
// 入金 and 出金 (or 金額 for classes 9 and 13), 残高, 摘要. ReportError for days outside the
// books.
void writeRegister(YearStore& store, const LedgerItem& item, int from, int to, Format format,
                   const std::function<void(std::string_view)>& sink);

// Every item whose balance at the end of the day (0: the year's last day) is not zero,
// class by class in the program's order, each counted the way its ledger counts it.
void writeBalances(YearStore& store, int date, Format format,
                   const std::function<void(std::string_view)>& sink);

} // namespace tobira::report
