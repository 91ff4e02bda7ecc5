// The year's books out to other tools: a plain-text journal that ledger and hledger read, and
// every entry as a table.
#pragma once

#include "cli/report_table.h"
#include "store/year_store.h"

#include <functional>
#include <string>
#include <string_view>

namespace tobira::report {

// The account name of an item in the journal, "分類:科目": a colon or a run of blanks inside a
// name would split it or end it early, so they become "：" and one blank.
std::string journalAccount(std::string_view className, std::string_view itemName);

// The open year as a journal: the opening balances first, on the period's first day (balanced
// by "期首残高:差額" when they do not balance by themselves), then every entry by date and
// number, debits positive, credits negative, in JPY. Entries the program leaves out of its
// own sums (the chart takings while the link is off) are left out here too.
void writeJournal(YearStore& store, const std::function<void(std::string_view)>& sink);

// Every entry of the open year by date and number: 番号, 日付, 借方分類, 借方科目, 貸方分類,
// 貸方科目, 金額, 摘要.
void writeEntries(YearStore& store, Format format,
                  const std::function<void(std::string_view)>& sink);

} // namespace tobira::report
