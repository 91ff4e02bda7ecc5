// One page of the cash book: the entries of one item over a day, a month or the year, with the
// carried-forward amount, the running balances and the totals. The grid only shows this.
#pragma once

#include "store/entries.h"
#include "store/fiscal_periods.h"
#include "store/year_store.h"
#include "ui/print_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tobira {

enum class ColumnKey { No, Tukihi, Aite, Kari, Kasi, Tekiyo, Kingaku, Zan };

// "no", "tukihi" …: the keys the column widths are stored under.
std::string columnKeyName(ColumnKey key);
// "No", "月日", "相手科目", "入金", "出金", "摘要", "金額", "残高".
std::string columnHeader(ColumnKey key);
// Classes 9 and 13 show one signed amount column; every other class 入金 and 出金.
bool singleAmountColumn(int classNumber);
std::vector<ColumnKey> ledgerLayout(int classNumber, ViewKind kind);
std::string columnKeyList(const std::vector<ColumnKey>& columns);

// The record behind an entry row; editing works from it, never from the cell texts.
struct EntryRowRecord {
    std::int64_t entryId = 0;
    int debitItem = 0;
    int creditItem = 0;
    int counterItem = 0;
    std::int64_t amount = 0;
    std::string description;
    int date = 0;
    // 0: under 入金 or a positive 金額; 1: under 出金 or a negative 金額.
    int side = 0;
};

// The item whose entries a page shows.
struct LedgerItem {
    int classNumber = 0;
    int id = 0;
    std::string name;
    bool debitSide = true;
};

inline constexpr std::string_view kCarriedForwardLabel = "繰越金額";
inline constexpr std::string_view kTotalsLabel = "集計金額";

class LedgerPage {
public:
    LedgerPage() = default;

    const LedgerItem& item() const { return item_; }
    ViewKind kind() const { return kind_; }
    const DisplayRange& range() const { return range_; }
    const std::vector<ColumnKey>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int columnOf(ColumnKey key) const;
    std::int64_t carriedForward() const { return carriedForward_; }
    int entryCount() const { return static_cast<int>(rows_.size()); }

    // Grid rows: 0 headers, 1 carried forward, 2 … n+1 entries, n+2 totals (only with entries).
    int rowCount() const { return rows_.empty() ? 2 : entryCount() + 3; }
    int lastRow() const { return rowCount() - 1; }
    bool isCarriedForwardRow(int row) const { return row == 1; }
    bool isEntryRow(int row) const { return row >= 2 && row <= entryCount() + 1; }
    bool isTotalsRow(int row) const { return !rows_.empty() && row == entryCount() + 2; }
    // An entry row as it is stored, its description valid as long as the page.
    struct RowView {
        std::int64_t entryId = 0;
        int debitItem = 0;
        int creditItem = 0;
        int counterItem = 0;
        std::int64_t amount = 0;
        std::string_view description;
        int date = 0;
        int side = 0;
        std::int64_t balance = 0;
        bool marked = false;
    };
    RowView view(int row) const;
    // The record of an entry row, made when asked for.
    EntryRowRecord record(int row) const;
    int counterItem(int row) const;
    // The balance after an entry row.
    std::int64_t balance(int row) const { return balanceAfter(static_cast<size_t>(row - 2)); }

    std::string header(int column) const;
    std::string cell(int row, int column) const;
    // Number of trailing columns the totals row reads: 2 for classes 9, 13 and 14, else 3.
    int totalsWidth() const;
    std::int64_t totalIn() const { return totalIn_; }
    std::int64_t totalOut() const { return totalOut_; }
    // The balance after the last row.
    std::int64_t finalBalance() const { return finalBalance_; }
    // The widest text an amount column of this page can show: the largest amount, balance or
    // total, negative; column widths are made to fit it.
    std::string widestAmountText() const;

    // Marks: a marked row shows "C" after its number. The counts are kept as marks change, so a
    // cursor move never scans the page.
    bool isMarked(int row) const { return at(row).marked; }
    void setMarked(int row, bool marked);
    int markCount() const { return markCount_; }
    // Rows that may carry a mark: all but those of the chart-sales item.
    int markableCount() const { return markableCount_; }
    // A saved correction: the row takes the new values and every balance after it follows.
    void replaceEntry(int row, const EntryRowRecord& record);

    // The amount as the row shows it: signed in the single-column layout.
    std::int64_t signedAmount(const EntryRowRecord& record) const;

private:
    friend LedgerPage loadLedgerPage(YearStore&, const LedgerItem&, ViewKind, const DisplayRange&);

    // An entry row as the page keeps it: a year of a busy cash item is most of a million rows,
    // so each holds only what it cannot work out. Its description lies in the text store, its
    // balance follows from the balance kept every kBalanceStep rows.
    struct Row {
        std::int64_t id = 0;
        std::int64_t amount = 0;
        std::int32_t date = 0;
        std::int32_t debitItem = 0;
        std::int32_t creditItem = 0;
        std::uint32_t text = 0;
        std::uint16_t textSize = 0;
        std::uint8_t side = 0;
        bool marked = false;
    };

    // Descriptions one after another in blocks that never move once written: a description
    // costs its bytes, not an allocation of its own.
    class TextStore {
    public:
        // Where the text now lies, and its size (cut to a block, far beyond any description).
        std::pair<std::uint32_t, std::uint16_t> add(std::string_view text);
        std::string_view at(std::uint32_t where, std::uint16_t size) const;

    private:
        static constexpr std::uint32_t kBlockBits = 16;
        static constexpr std::uint32_t kBlockSize = 1u << kBlockBits;
        std::vector<std::unique_ptr<char[]>> blocks_;
        std::uint32_t used_ = kBlockSize;
    };

    LedgerPage(const LedgerItem& item, ViewKind kind, const DisplayRange& range,
               std::int64_t carriedForward, const AccountCache& accounts);
    void add(const EntryView& entry);
    void computeBalances();
    const Row& at(int row) const { return rows_[static_cast<size_t>(row - 2)]; }
    Row& at(int row) { return rows_[static_cast<size_t>(row - 2)]; }
    std::string_view description(const Row& row) const { return texts_.at(row.text, row.textSize); }
    int counterOf(const Row& row) const { return row.debitItem != item_.id ? row.debitItem : row.creditItem; }
    std::int64_t signedAmount(const Row& row) const { return row.side == 0 ? row.amount : -row.amount; }
    // What the row does to the balance: an entry with the item on both sides moves nothing.
    std::int64_t movement(const Row& row) const { return row.debitItem == row.creditItem ? 0 : signedAmount(row); }
    std::int64_t balanceAfter(size_t index) const;

    static constexpr size_t kBalanceStep = 64;

    LedgerItem item_;
    ViewKind kind_ = ViewKind::Day;
    DisplayRange range_;
    std::vector<ColumnKey> columns_;
    std::int64_t carriedForward_ = 0;
    std::vector<Row> rows_;
    // The balance before rows 0, kBalanceStep, 2 × kBalanceStep …
    std::vector<std::int64_t> balances_;
    // The balance last asked for: rows read one after another (a register, a repaint) cost
    // one step each.
    mutable size_t lastIndex_ = SIZE_MAX;
    mutable std::int64_t lastBalance_ = 0;
    TextStore texts_;
    // Names the counter items; it lives as long as the open year.
    const AccountCache* accounts_ = nullptr;
    std::int64_t totalIn_ = 0;
    std::int64_t totalOut_ = 0;
    std::int64_t finalBalance_ = 0;
    // The largest amount or balance, as a magnitude.
    std::int64_t largest_ = 0;
    int markCount_ = 0;
    int markableCount_ = 0;
};

// The record of an entry as the item's row shows it. 入金 is always a rise of the item: under
// 入金 when the item is debited for a debit-side item, when it is credited otherwise.
EntryRowRecord familyData(const EntryRecord& entry, const LedgerItem& item);
// The side alone: 0 when the entry raises the item, 1 when it lowers it.
int sideOf(int debitItem, int creditItem, const LedgerItem& item);
// The debit and credit items an entry form saves: 入金 (side 0) raises the current item.
std::pair<int, int> debitAndCredit(int side, const LedgerItem& item, int counterItem);

// The page as it goes to paper or a PDF file: row 0 the headers, then every cell as shown but
// the marks, which say where the user is working on screen and are nothing of the books. Each
// cell is made from the page's rows as it is printed; the page must outlive the table.
std::shared_ptr<const PrintTable> ledgerPrintTable(const LedgerPage& page);

// Loads the page for the item and range: the entries, read once straight into the page, the
// carried-forward amount before the range's first day, the balances and totals.
LedgerPage loadLedgerPage(YearStore& store, const LedgerItem& item, ViewKind kind,
                          const DisplayRange& range);

} // namespace tobira
