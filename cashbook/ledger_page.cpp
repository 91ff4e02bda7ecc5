/*
 * Builds and serves one cash-book page. loadLedgerPage reads the carried-forward amount and the
 * item's entries, adding each as a compact Row whose description goes into a block-based
 * TextStore. It then calls computeBalances, which sets the totals, the largest magnitude and a
 * balance checkpoint every kBalanceStep rows. Cell texts, records and balances are derived on
 * request: a row's balance is its checkpoint plus the movements after it, cached so that reading
 * rows in order costs one step each. setMarked only keeps the counts current, while replaceEntry
 * rewrites a row and recomputes every balance.
 */
#include "cashbook/ledger_page.h"

#include "foundation/dates.h"
#include "foundation/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace tobira {

namespace {

// kKeyNames is indexed by the enum's value, so it must keep ColumnKey's order.
constexpr std::array<const char*, 8> kKeyNames{"no", "tukihi", "aite", "kari", "kasi", "tekiyo",
                                               "kingaku", "zan"};
// kKeys and kHeaders are parallel comma lists. columnHeader finds a key's position in kKeys and
// takes the item at the same position in kHeaders.
constexpr const char* kKeys = "no,tukihi,aite,kari,kasi,tekiyo,kingaku,zan";
constexpr const char* kHeaders = "No,月日,相手科目,入金,出金,摘要,金額,残高";

// For these classes the totals row shows only the final balance, spread over the last two columns,
// instead of in, out and net.
bool totalledLikeIncome(int classNumber) {
    return classNumber == 9 || classNumber == 13 || classNumber == 14;
}

} // namespace

std::string columnKeyName(ColumnKey key) { return kKeyNames[static_cast<size_t>(key)]; }

std::string columnHeader(ColumnKey key) {
    return item(kHeaders, itemPosition(columnKeyName(key), kKeys));
}

bool singleAmountColumn(int classNumber) { return classNumber == 9 || classNumber == 13; }

// A Day page drops 月日. For example, class 9 in a month view gets No, 月日, 相手科目, 摘要, 金額, 残高, while
// another class in a day view gets No, 相手科目, 摘要, 入金, 出金, 残高.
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

// For a debit-side item 5, an entry with debit 5 and credit 7 gives side 0, and debit 7 with
// credit 5 gives side 1. An entry with the item on both sides gives 0.
int sideOf(int debitItem, int creditItem, const LedgerItem& item) {
    const bool rise = item.debitSide ? debitItem == item.id : creditItem == item.id;
    return rise ? 0 : 1;
}

EntryRowRecord familyData(const EntryRecord& entry, const LedgerItem& item) {
    EntryRowRecord record;
    record.entryId = entry.id;
    record.debitItem = entry.debitItem;
    record.creditItem = entry.creditItem;
    // The counter item is whichever side is not the page's item. When both sides are the item, it
    // is the item itself.
    record.counterItem = entry.debitItem != item.id ? entry.debitItem : entry.creditItem;
    record.amount = entry.amount;
    record.description = entry.description;
    record.date = entry.date;
    record.side = sideOf(entry.debitItem, entry.creditItem, item);
    return record;
}

std::pair<int, int> debitAndCredit(int side, const LedgerItem& item, int counterItem) {
    // 入金 raises the item: a debit for a debit-side item, a credit otherwise.
    const bool currentIsDebit = (side == 0) == item.debitSide;
    return currentIsDebit ? std::make_pair(item.id, counterItem) : std::make_pair(counterItem, item.id);
}

std::pair<std::uint32_t, std::uint16_t> LedgerPage::TextStore::add(std::string_view text) {
    // An empty text returns (0, 0) and touches no block. at() returns an empty view for size 0, so
    // that position is never read.
    if (text.empty()) return {0, 0};
    // Never reached by a description the program writes (100 bytes of CP932); a longer text
    // from elsewhere is cut at a character boundary.
    size_t size = std::min<size_t>(text.size(), std::min<size_t>(kBlockSize, UINT16_MAX));
    while (size < text.size() && size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    // Texts never span blocks, which at() relies on. A text that does not fit the rest of the
    // current block starts a new one, and the old block's tail stays unused. Because used_ starts
    // at kBlockSize, the first add always allocates.
    if (used_ + size > kBlockSize) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        used_ = 0;
    }
    // The position packs the block index above the low 16 bits and the offset below them. For
    // example, block 2 at offset 100 is 2 × 65536 + 100 = 131172.
    const std::uint32_t where = static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits) + used_;
    std::memcpy(blocks_.back().get() + used_, text.data(), size);
    used_ += static_cast<std::uint32_t>(size);
    return {where, static_cast<std::uint16_t>(size)};
}

std::string_view LedgerPage::TextStore::at(std::uint32_t where, std::uint16_t size) const {
    if (size == 0) return {};
    return {blocks_[where >> kBlockBits].get() + (where & (kBlockSize - 1)), size};
}

LedgerPage::LedgerPage(const LedgerItem& item, ViewKind kind, const DisplayRange& range,
                       std::int64_t carriedForward, const AccountCache& accounts)
    : item_(item), kind_(kind), range_(range), columns_(ledgerLayout(item.classNumber, kind)),
      carriedForward_(carriedForward), accounts_(&accounts) {}

void LedgerPage::add(const EntryView& entry) {
    static_assert(sizeof(Row) <= 40, "a year of the cash item is most of a million rows");
    Row& row = rows_.emplace_back();
    row.id = entry.id;
    row.date = entry.date;
    row.debitItem = entry.debitItem;
    row.creditItem = entry.creditItem;
    row.amount = entry.amount;
    row.side = static_cast<std::uint8_t>(sideOf(entry.debitItem, entry.creditItem, item_));
    std::tie(row.text, row.textSize) = texts_.add(entry.description);
    // Rows whose counter item is the chart-sales item are never counted as markable.
    if (counterOf(row) != accounts_->chartSalesItemId()) ++markableCount_;
}

LedgerPage::RowView LedgerPage::view(int row) const {
    const Row& stored = at(row);
    return {stored.id,   stored.debitItem, stored.creditItem, counterOf(stored), stored.amount,
            description(stored), stored.date, stored.side, balance(row), stored.marked};
}

std::int64_t LedgerPage::balanceAfter(size_t index) const {
    // Asking for the cached index again costs nothing. The next index within the same step adds
    // one movement. Any other index restarts from its step's checkpoint and sums through the
    // index. For example, index 130 takes balances_[2], the balance before row 128, and adds rows
    // 128, 129 and 130. Index 128 always takes the checkpoint path.
    if (index != lastIndex_) {
        if (lastIndex_ != SIZE_MAX && index == lastIndex_ + 1 && index % kBalanceStep != 0) {
            lastBalance_ += movement(rows_[index]);
        } else {
            const size_t step = index / kBalanceStep;
            lastBalance_ = balances_[step];
            for (size_t i = step * kBalanceStep; i <= index; ++i) lastBalance_ += movement(rows_[i]);
        }
        lastIndex_ = index;
    }
    return lastBalance_;
}

EntryRowRecord LedgerPage::record(int row) const {
    const RowView stored = view(row);
    EntryRowRecord record;
    record.entryId = stored.entryId;
    record.debitItem = stored.debitItem;
    record.creditItem = stored.creditItem;
    record.counterItem = stored.counterItem;
    record.amount = stored.amount;
    record.description = std::string(stored.description);
    record.date = stored.date;
    record.side = stored.side;
    return record;
}

int LedgerPage::counterItem(int row) const { return counterOf(at(row)); }

void LedgerPage::setMarked(int row, bool marked) {
    bool& mark = at(row).marked;
    // The count changes only when the mark flips, so setting the same mark twice never counts it
    // twice.
    if (mark != marked) markCount_ += marked ? 1 : -1;
    mark = marked;
}

int LedgerPage::columnOf(ColumnKey key) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columns_[static_cast<size_t>(c)] == key) return c;
    // Returns -1 when this page's layout has no such column.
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
    auto magnitude = [](std::int64_t amount) {
        // Negating INT64_MIN would overflow, so its magnitude is capped at INT64_MAX.
        return amount == INT64_MIN ? INT64_MAX : (amount < 0 ? -amount : amount);
    };
    std::int64_t balance = carriedForward_;
    std::int64_t largest = magnitude(balance);
    totalIn_ = totalOut_ = 0;
    // The checkpoints are rebuilt below, so the cached balance from the old ones is dropped.
    lastIndex_ = SIZE_MAX;
    balances_.clear();
    balances_.reserve(rows_.size() / kBalanceStep + 1);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        // The checkpoint is pushed before the row's movement is added, so balances_[k] is the
        // balance before row k × kBalanceStep.
        if (i % kBalanceStep == 0) balances_.push_back(balance);
        // Every row moves the balance the way it is shown, so the next page's carried-forward
        // amount always equals this page's last balance. An entry with the item on both sides
        // moves nothing, as in the carried-forward amount.
        if (row.debitItem != row.creditItem) {
            if (row.side == 0) totalIn_ += row.amount;
            else totalOut_ += row.amount;
        }
        balance += movement(row);
        largest = std::max({largest, magnitude(row.amount), magnitude(balance)});
    }
    // Single-column classes keep no in or out totals. Their totals row shows the final balance
    // instead.
    if (singleAmountColumn(item_.classNumber)) totalIn_ = totalOut_ = 0;
    finalBalance_ = balance;
    largest_ = std::max({largest, magnitude(totalIn_), magnitude(totalOut_)});
}

// The widest amount is negated so the column leaves room for the minus sign.
std::string LedgerPage::widestAmountText() const { return formatAmount(-largest_, true); }

int LedgerPage::totalsWidth() const { return totalledLikeIncome(item_.classNumber) ? 2 : 3; }

void LedgerPage::replaceEntry(int row, const EntryRowRecord& record) {
    Row& stored = at(row);
    // A default-constructed page has no accounts. Its chart-sales id is then 0.
    const int chartSales = accounts_ != nullptr ? accounts_->chartSalesItemId() : 0;
    // The bools subtract to -1, 0 or +1, so the count follows a counter item moving onto or off
    // the chart-sales item.
    markableCount_ += (record.counterItem != chartSales) - (counterOf(stored) != chartSales);
    stored.id = record.entryId;
    stored.debitItem = record.debitItem;
    stored.creditItem = record.creditItem;
    stored.amount = record.amount;
    stored.date = record.date;
    stored.side = static_cast<std::uint8_t>(record.side);
    // The new description is appended to the store. The old bytes stay there, unreferenced.
    std::tie(stored.text, stored.textSize) = texts_.add(record.description);
    // Every checkpoint and total after the row may change, so the whole page is recomputed in one
    // pass.
    computeBalances();
}

std::string LedgerPage::cell(int row, int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const int last = columnCount() - 1;
    if (isCarriedForwardRow(row)) {
        if (column == 0) return std::string(kCarriedForwardLabel);
        // On the carried-forward row only the label and the last column are filled.
        return column == last ? formatAmount(carriedForward_, true) : std::string();
    }
    if (isTotalsRow(row)) {
        if (column == 0) return std::string(kTotalsLabel);
        if (totalledLikeIncome(item_.classNumber)) {
            // With a six-column layout, last is 5, so columns 4 and 5 both show the final balance.
            if (column >= last - 1) return formatAmount(finalBalance_, true);
            return {};
        }
        // In the two-amount layout the last three columns are 入金, 出金 and 残高. The last shows net
        // movement, in minus out, without the carried-forward amount.
        if (column == last - 2) return formatAmount(totalIn_, true);
        if (column == last - 1) return formatAmount(totalOut_, true);
        if (column == last) return formatAmount(totalIn_ - totalOut_, true);
        return {};
    }
    if (!isEntryRow(row)) return {};
    const Row& entry = at(row);
    switch (columns_[static_cast<size_t>(column)]) {
    // The first entry, grid row 2, is numbered 1. A marked row gets "C" after its number.
    case ColumnKey::No: return std::to_string(row - 1) + (entry.marked ? "C" : "");
    case ColumnKey::Tukihi: return formatMonthDayShort(entry.date);
    case ColumnKey::Aite: return accounts_->itemCaption(counterOf(entry));
    case ColumnKey::Kari: return entry.side == 0 ? formatAmount(entry.amount, false) : std::string();
    case ColumnKey::Kasi: return entry.side == 1 ? formatAmount(entry.amount, false) : std::string();
    case ColumnKey::Tekiyo: return std::string(description(entry));
    case ColumnKey::Kingaku: return formatAmount(signedAmount(entry), false);
    case ColumnKey::Zan: return formatAmount(balance(row), true);
    }
    return {};
}

namespace {

class LedgerPrintTable : public PrintTable {
  public:
    explicit LedgerPrintTable(const LedgerPage& page) : page_(page) {}
    int rowCount() const override { return page_.rowCount(); }
    int columnCount() const override { return page_.columnCount(); }
    std::string cell(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
        if (row == 0) return page_.header(column);
        // The number column is rebuilt without the mark. Every other cell is taken from the page
        // unchanged.
        if (page_.isEntryRow(row) && page_.columns()[static_cast<size_t>(column)] == ColumnKey::No)
            return std::to_string(row - 1);
        return page_.cell(row, column);
    }

  private:
    const LedgerPage& page_;
};

} // namespace

std::shared_ptr<const PrintTable> ledgerPrintTable(const LedgerPage& page) {
    return std::make_shared<LedgerPrintTable>(page);
}

LedgerPage loadLedgerPage(YearStore& store, const LedgerItem& item, ViewKind kind,
                          const DisplayRange& range) {
    const int excluded = store.excludedItem();
    // Item id 0 gets no carried-forward amount and no rows, only the empty page's layout.
    const std::int64_t carried =
        item.id == 0 ? 0
                     : balanceBefore(store.db(), store.accounts(), range.from,
                                     {item.classNumber, item.id, item.debitSide,
                                      store.period().start, excluded});
    LedgerPage page(item, kind, range, carried, store.accounts());
    if (item.id != 0) {
        // Whole months: the monthly totals count the rows, so the rows are placed once. A day
        // would be given its month's room.
        if (dayOf(range.from) == 1 && range.to == monthEnd(range.to))
            page.rows_.reserve(static_cast<size_t>(entryCountBound(store.db(), range.from, range.to, item.id)));
        readEntriesOfItem(store.db(), range.from, range.to, item.id, excluded,
                          [&page](const EntryView& entry) { page.add(entry); });
    }
    // Runs after every row is added, because the checkpoints and totals depend on all of them.
    page.computeBalances();
    return page;
}

} // namespace tobira
