#include "cashbook/ledger_page.h"

#include "foundation/dates.h"
#include "foundation/text.h"

#include <array>

namespace tobira {

namespace {

constexpr std::array<const char*, 8> kKeyNames{"no", "tukihi", "aite", "kari", "kasi", "tekiyo",
                                               "kingaku", "zan"};
constexpr const char* kKeys = "no,tukihi,aite,kari,kasi,tekiyo,kingaku,zan";
constexpr const char* kHeaders = "No,月日,相手科目,入金,出金,摘要,金額,残高";

bool totalledLikeIncome(int classNumber) {
    return classNumber == 9 || classNumber == 13 || classNumber == 14;
}

} // namespace

std::string columnKeyName(ColumnKey key) { return kKeyNames[static_cast<size_t>(key)]; }

std::string columnHeader(ColumnKey key) {
    return item(kHeaders, itemPosition(columnKeyName(key), kKeys));
}

bool singleAmountColumn(int classNumber) { return classNumber == 9 || classNumber == 13; }

std::vector<ColumnKey> ledgerLayout(int classNumber, ViewKind kind) {
    std::vector<ColumnKey> columns{ColumnKey::No};
    if (kind != ViewKind::Day) columns.push_back(ColumnKey::Tukihi);
    if (singleAmountColumn(classNumber))
        columns.insert(columns.end(), {ColumnKey::Aite, ColumnKey::Tekiyo, ColumnKey::Kingaku, ColumnKey::Zan});
    else
        columns.insert(columns.end(),
                       {ColumnKey::Aite, ColumnKey::Tekiyo, ColumnKey::Kari, ColumnKey::Kasi, ColumnKey::Zan});
    return columns;
}

std::string columnKeyList(const std::vector<ColumnKey>& columns) {
    std::vector<std::string> names;
    for (ColumnKey key : columns) names.push_back(columnKeyName(key));
    return joinItems(names);
}

EntryRowRecord familyData(const EntryRecord& entry, const LedgerItem& item) {
    EntryRowRecord record;
    record.entryId = entry.id;
    record.debitItem = entry.debitItem;
    record.creditItem = entry.creditItem;
    record.counterItem = entry.debitItem != item.id ? entry.debitItem : entry.creditItem;
    record.amount = entry.amount;
    record.description = entry.description;
    record.date = entry.date;
    const bool rise = item.debitSide ? entry.debitItem == item.id : entry.creditItem == item.id;
    record.side = rise ? 0 : 1;
    return record;
}

std::pair<int, int> debitAndCredit(int side, const LedgerItem& item, int counterItem) {
    // 入金 raises the item: a debit for a debit-side item, a credit otherwise.
    const bool currentIsDebit = (side == 0) == item.debitSide;
    return currentIsDebit ? std::make_pair(item.id, counterItem) : std::make_pair(counterItem, item.id);
}

LedgerPage::LedgerPage(const LedgerItem& item, ViewKind kind, const DisplayRange& range,
                       std::int64_t carriedForward, std::vector<EntryRecord> entries,
                       const AccountCache& accounts)
    : item_(item), kind_(kind), range_(range), columns_(ledgerLayout(item.classNumber, kind)),
      carriedForward_(carriedForward), accounts_(&accounts) {
    entries_.reserve(entries.size());
    const int chartSales = accounts.chartSalesItemId();
    for (const EntryRecord& entry : entries) {
        entries_.push_back({familyData(entry, item), 0, false});
        if (entries_.back().record.counterItem != chartSales) ++markableCount_;
    }
    computeBalances();
}

void LedgerPage::setMarked(int row, bool marked) {
    bool& mark = entries_[static_cast<size_t>(row - 2)].marked;
    if (mark != marked) markCount_ += marked ? 1 : -1;
    mark = marked;
}

int LedgerPage::columnOf(ColumnKey key) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columns_[static_cast<size_t>(c)] == key) return c;
    return -1;
}

std::string LedgerPage::header(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    return columnHeader(columns_[static_cast<size_t>(column)]);
}

std::int64_t LedgerPage::signedAmount(const EntryRowRecord& record) const {
    return record.side == 0 ? record.amount : -record.amount;
}

void LedgerPage::computeBalances() {
    std::int64_t balance = carriedForward_;
    totalIn_ = totalOut_ = 0;
    for (EntryRow& row : entries_) {
        // Every row moves the balance the way it is shown, so the next page's carried-forward
        // amount always equals this page's last balance. An entry with the item on both sides
        // moves nothing, as in the carried-forward amount.
        const bool selfEntry = row.record.debitItem == row.record.creditItem;
        if (!selfEntry) {
            if (row.record.side == 0) totalIn_ += row.record.amount;
            else totalOut_ += row.record.amount;
            balance += signedAmount(row.record);
        }
        row.balance = balance;
    }
    if (singleAmountColumn(item_.classNumber)) totalIn_ = totalOut_ = 0;
    finalBalance_ = balance;
}

std::string LedgerPage::widestAmountText() const {
    std::int64_t largest = 0;
    auto take = [&largest](std::int64_t amount) {
        largest = std::max(largest, amount == INT64_MIN ? INT64_MAX : (amount < 0 ? -amount : amount));
    };
    take(carriedForward_);
    take(totalIn_);
    take(totalOut_);
    take(finalBalance_);
    for (const EntryRow& row : entries_) {
        take(row.record.amount);
        take(row.balance);
    }
    return formatAmount(-largest, true);
}

int LedgerPage::totalsWidth() const { return totalledLikeIncome(item_.classNumber) ? 2 : 3; }

void LedgerPage::replaceEntry(int row, const EntryRowRecord& record) {
    EntryRowRecord& stored = entries_[static_cast<size_t>(row - 2)].record;
    const int chartSales = accounts_ != nullptr ? accounts_->chartSalesItemId() : 0;
    markableCount_ += (record.counterItem != chartSales) - (stored.counterItem != chartSales);
    stored = record;
    computeBalances();
}

std::string LedgerPage::cell(int row, int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const int last = columnCount() - 1;
    if (isCarriedForwardRow(row)) {
        if (column == 0) return std::string(kCarriedForwardLabel);
        return column == last ? formatAmount(carriedForward_, true) : std::string();
    }
    if (isTotalsRow(row)) {
        if (column == 0) return std::string(kTotalsLabel);
        if (totalledLikeIncome(item_.classNumber)) {
            if (column >= last - 1) return formatAmount(finalBalance_, true);
            return {};
        }
        if (column == last - 2) return formatAmount(totalIn_, true);
        if (column == last - 1) return formatAmount(totalOut_, true);
        if (column == last) return formatAmount(totalIn_ - totalOut_, true);
        return {};
    }
    if (!isEntryRow(row)) return {};
    const EntryRow& entry = entryAt(row);
    const EntryRowRecord& record = entry.record;
    switch (columns_[static_cast<size_t>(column)]) {
    case ColumnKey::No: return std::to_string(row - 1) + (entry.marked ? "C" : "");
    case ColumnKey::Tukihi: return formatMonthDayShort(record.date);
    case ColumnKey::Aite: return accounts_->itemCaption(record.counterItem);
    case ColumnKey::Kari: return record.side == 0 ? formatAmount(record.amount, false) : std::string();
    case ColumnKey::Kasi: return record.side == 1 ? formatAmount(record.amount, false) : std::string();
    case ColumnKey::Tekiyo: return record.description;
    case ColumnKey::Kingaku: return formatAmount(signedAmount(record), false);
    case ColumnKey::Zan: return formatAmount(entry.balance, true);
    }
    return {};
}

LedgerPage loadLedgerPage(YearStore& store, const LedgerItem& item, ViewKind kind,
                          const DisplayRange& range) {
    const int excluded = store.excludedItem();
    std::vector<EntryRecord> entries =
        item.id == 0 ? std::vector<EntryRecord>{}
                     : entriesOfItem(store.db(), range.from, range.to, item.id, excluded);
    const std::int64_t carried =
        item.id == 0 ? 0
                     : balanceBefore(store.db(), store.accounts(), range.from,
                                     {item.classNumber, item.id, item.debitSide,
                                      store.period().start, excluded});
    return LedgerPage(item, kind, range, carried, std::move(entries), store.accounts());
}

} // namespace tobira
