// The opening-balance sheet (期首金額設定): the balance-sheet items with their opening balances
// by debit side, the totals, the cursor guidance, the read-outs, and the register that writes the
// changed amounts in one transaction.
#pragma once

#include "store/account_cache.h"
#include "store/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

namespace opening_balance_words {
inline constexpr std::string_view Caption = "期首金額設定";
inline constexpr std::string_view Assets = "資産";
inline constexpr std::string_view Liabilities = "負債";
inline constexpr std::string_view Capital = "資本";
inline constexpr std::string_view Total = "合計";
inline constexpr std::string_view AssetTotal = "資産合計";
inline constexpr std::string_view LiabilityTotal = "負債合計";
inline constexpr std::string_view ChangeMark = "変更";
inline constexpr std::string_view GroupHeader = "科目分類";
inline constexpr std::string_view NameHeader = "科目名";
inline constexpr std::string_view RegisterQuestion = "期首金額を更新しますか";
inline constexpr std::string_view CloseQuestion = "変更を破棄して閉じますか";
inline constexpr std::string_view ChangeCommand = "期首金額訂正            F3";
inline constexpr std::string_view RegisterCommand = "期首金額登録            F5";
// The opening-balance mode of the one-field input dialog.
inline constexpr std::string_view InputMode = "期首金額";
} // namespace opening_balance_words

// Grid columns; the last three are hidden.
enum OpeningBalanceColumn { kBalanceGroup, kBalanceName, kBalanceDebit, kBalanceCredit, kBalanceMark, kBalanceSide, kBalanceId };
inline constexpr int kBalanceColumnCount = 7;
inline constexpr int kBalanceLastVisibleColumn = kBalanceCredit;
inline constexpr std::string_view kBalanceHeaders = "科目分類,科目名,期首残高,期首残高";
inline constexpr std::string_view kBalanceColumnKeys = "bun,namae,kingaku,kingaku";
inline constexpr std::string_view kBalanceGridStoreName = "kisyukingaku";
// The largest opening balance taken, as many digits as an entry's amount.
inline constexpr std::int64_t kLargestOpeningBalance = 9'999'999'999'999;

// "資産" for classes 1–5, "負債" for 6 and 7, "資本" for 8.
std::string_view groupWord(int classNumber);

struct BalanceRow {
    int classNumber = 0;
    int id = 0;
    std::string name;
    bool debitSide = true;
    // Empty when the user cleared the cell; stored as 0.
    std::optional<std::int64_t> amount;
    bool changed = false;
};

// Grid rows: 0 the header, 1 … n the items, n + 1 the total row.
class OpeningBalanceSheet {
public:
    // The items of classes 1 to 8 that are in use, in cache order.
    explicit OpeningBalanceSheet(const AccountCache& accounts);

    int itemCount() const { return static_cast<int>(rows_.size()); }
    int rowCount() const { return itemCount() + 2; }
    int totalRow() const { return itemCount() + 1; }
    bool isItemRow(int row) const { return row >= 1 && row <= itemCount(); }
    bool isTotalRow(int row) const { return row == totalRow(); }
    const BalanceRow& item(int row) const { return rows_[static_cast<size_t>(row - 1)]; }
    // The amount column that applies to an item row: 2 for a debit-side item, 3 otherwise.
    int amountColumn(int row) const;

    std::string header(int column) const;
    std::string cell(int row, int column) const;
    std::int64_t debitTotal() const;
    std::int64_t creditTotal() const;
    // At least one amount was changed.
    bool dirty() const;
    // The widest text an amount column can show now: the largest amount a cell takes or a
    // total, negative. The amount columns are made to fit it.
    std::string widestAmountText() const;

    // The text the input dialog starts with: the cell's digits and minus sign, "0" when empty.
    std::string inputText(int row) const;
    // Takes the dialog's answer into the row: an empty text empties the cell. Returns the refusal
    // for a text that is not a whole number of yen; the cell then keeps its value.
    std::string takeAnswer(int row, std::string_view text);

    // Writes the changed rows in one transaction: all or nothing. Returns the names of rows whose
    // item no longer exists in the table; they are not written.
    std::vector<std::string> registerChanges(Connection& db);

private:
    std::vector<BalanceRow> rows_;
};

// The refusal for a text that is not a whole number of yen; empty when it is one (or empty).
std::string amountRefusal(std::string_view text);
// The message naming the items registering skipped.
std::string balanceRegisterReport(const std::vector<std::string>& missing);

// The cursor never rests on the amount column that does not apply to the row's item.
int guidedColumn(const OpeningBalanceSheet& sheet, int previousRow, int previousColumn, int row, int column);

// The reading after an up or down move or a change: by the cursor column, the total row with
// its labels.
std::string balancePositionReading(const OpeningBalanceSheet& sheet, int row, int column);
// The reading after a left or right move.
std::string balanceColumnReading(const OpeningBalanceSheet& sheet, int row, int column);

struct BalanceMove {
    int row = 1;
    int column = 0;
    std::string text;
};
// A key move with the guidance applied; a move the guidance undoes counts as an edge.
BalanceMove balanceUpDown(const OpeningBalanceSheet& sheet, int row, int column, bool up);
BalanceMove balanceLeftRight(const OpeningBalanceSheet& sheet, int row, int column, bool left);

} // namespace tobira
