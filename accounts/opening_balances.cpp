/*
 * Builds the opening-balance sheet from the in-use items of classes 1 to 8 and gives the grid what
 * it shows: the headers, the cell texts, the debit and credit totals and the width an amount
 * column needs. Edits arrive through takeAnswer, which checks the text with amountRefusal and
 * marks the row changed. registerChanges writes only the changed rows and clears the marks after
 * the commit. The free functions steer and read the cursor: guidedColumn keeps it off the amount
 * column that does not apply, and each key move combines stepWithin, that guidance and a reading
 * of the new cell.
 */
#include "accounts/opening_balances.h"

#include "foundation/text.h"
#include "ui/grid_reading.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace tobira {

namespace words = opening_balance_words;

namespace {

// Classes 1 through this number are the balance-sheet classes; the constructor loads exactly
// these, and groupWord names them.
constexpr int kLastBalanceClass = 8;

// An emptied amount shows as a blank cell, not as 0.
std::string amountText(const std::optional<std::int64_t>& amount) {
    return amount ? formatAmount(*amount, true) : std::string();
}

} // namespace

std::string_view groupWord(int classNumber) {
    if (classNumber >= 1 && classNumber <= 5) return words::Assets;
    if (classNumber == 6 || classNumber == 7) return words::Liabilities;
    if (classNumber == kLastBalanceClass) return words::Capital;
    return {};
}

OpeningBalanceSheet::OpeningBalanceSheet(const AccountCache& accounts) {
    for (int number = 1; number <= kLastBalanceClass; ++number)
        for (const KamokuType& item : accounts.classOf(number).items)
            if (item.inUse)
                rows_.push_back({number, item.id, item.name, item.debitSide, item.openingBalance, false});
}

int OpeningBalanceSheet::amountColumn(int row) const {
    return item(row).debitSide ? kBalanceDebit : kBalanceCredit;
}

std::string OpeningBalanceSheet::header(int column) const {
    if (column < 0 || column > kBalanceLastVisibleColumn) return {};
    // Headers are looked up by position counting from 1, so column 2 takes the third name in
    // kBalanceHeaders; the hidden columns past kBalanceCredit get no header.
    return tobira::item(kBalanceHeaders, column + 1);
}

std::string OpeningBalanceSheet::cell(int row, int column) const {
    if (isTotalRow(row)) {
        switch (column) {
        case kBalanceGroup: return std::string(words::Total);
        case kBalanceDebit: return formatAmount(debitTotal(), true);
        case kBalanceCredit: return formatAmount(creditTotal(), true);
        default: return {};
        }
    }
    if (!isItemRow(row)) return {};
    const BalanceRow& r = item(row);
    switch (column) {
    case kBalanceGroup: return std::string(groupWord(r.classNumber));
    case kBalanceName: return r.name;
    // Each amount appears only in the column for its item's side; the other amount column stays
    // blank.
    case kBalanceDebit: return r.debitSide ? amountText(r.amount) : std::string();
    case kBalanceCredit: return r.debitSide ? std::string() : amountText(r.amount);
    case kBalanceMark: return r.changed ? std::string(words::ChangeMark) : std::string();
    case kBalanceSide: return r.debitSide ? "1" : "0";
    case kBalanceId: return std::to_string(r.id);
    default: return {};
    }
}

std::int64_t OpeningBalanceSheet::debitTotal() const {
    std::int64_t total = 0;
    for (const BalanceRow& r : rows_)
        if (r.debitSide) total += r.amount.value_or(0);
    return total;
}

std::int64_t OpeningBalanceSheet::creditTotal() const {
    std::int64_t total = 0;
    for (const BalanceRow& r : rows_)
        if (!r.debitSide) total += r.amount.value_or(0);
    return total;
}

bool OpeningBalanceSheet::dirty() const {
    for (const BalanceRow& r : rows_)
        if (r.changed) return true;
    return false;
}

std::string OpeningBalanceSheet::widestAmountText() const {
    // Magnitudes as unsigned, so that no total can overflow the comparison.
    auto magnitude = [](std::int64_t amount) {
        return amount < 0 ? 0ULL - static_cast<unsigned long long>(amount) : static_cast<unsigned long long>(amount);
    };
    // Starting from the 13-digit maximum keeps the column at least as wide as any amount a cell
    // can take, even while every amount is small.
    unsigned long long largest = static_cast<unsigned long long>(kLargestOpeningBalance);
    for (const std::int64_t total : {debitTotal(), creditTotal()}) largest = std::max(largest, magnitude(total));
    for (const BalanceRow& r : rows_) largest = std::max(largest, magnitude(r.amount.value_or(0)));
    // The value is clamped to INT64_MAX so the cast back is defined, and the leading minus
    // reserves room for a negative sign.
    const std::string digits = formatAmount(static_cast<std::int64_t>(std::min<unsigned long long>(largest, INT64_MAX)), true);
    return "-" + digits;
}

std::string OpeningBalanceSheet::inputText(int row) const {
    // Takes the cell text as shown in the amount column that applies and passes it to digitsText.
    return digitsText(cell(row, amountColumn(row)));
}

std::string OpeningBalanceSheet::takeAnswer(int row, std::string_view text) {
    // row is a grid row, so its item sits at index row - 1; the caller must pass an item row.
    BalanceRow& r = rows_[static_cast<size_t>(row - 1)];
    const std::string kept = trim(text);
    if (kept.empty()) {
        r.amount.reset();
    } else {
        const std::string refusal = amountRefusal(kept);
        // A refused text returns before the row is touched, so both amount and changed keep their
        // values.
        if (!refusal.empty()) return refusal;
        std::int64_t amount = 0;
        // amountRefusal has already accepted this text, so from_chars, which takes a leading
        // minus, parses all of it: "-120" becomes -120.
        std::from_chars(kept.data(), kept.data() + kept.size(), amount);
        r.amount = amount;
    }
    // Emptying a cell also counts as a change, and it is registered as 0.
    r.changed = true;
    return {};
}

std::vector<std::string> OpeningBalanceSheet::registerChanges(Connection& db) {
    std::vector<std::string> missing;
    Transaction transaction(db);
    for (const BalanceRow& r : rows_) {
        if (!r.changed) continue;
        db.run("UPDATE KamokuTable SET KisyuKingaku1=? WHERE Kamokuid=? AND PASSWORDCHK=0",
               {r.amount.value_or(0), r.id});
        // An item whose row is gone, or whose row no longer has PASSWORDCHK=0, updates nothing;
        // db.changes() is then 0, and its name is reported instead of written.
        if (db.changes() == 0) missing.push_back(r.name);
    }
    transaction.commit();
    // The flags are cleared only after the commit, so if a statement throws the rows stay marked;
    // rows reported as missing are cleared as well.
    for (BalanceRow& r : rows_) r.changed = false;
    return missing;
}

std::string amountRefusal(std::string_view text) {
    const std::string kept = trim(text);
    if (kept.empty()) return {};
    const size_t digitsFrom = kept.front() == '-' ? 1 : 0;
    const std::string_view digits = std::string_view(kept).substr(digitsFrom);
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The rest must be non-empty, contain only digits and parse to its end without overflow: "-"
    // and "+5" are refused, and "007" is accepted.
    const bool whole = !digits.empty() && allDigits(digits) && error == std::errc() &&
                       end == digits.data() + digits.size();
    // The limit applies to the magnitude, so -9,999,999,999,999 is accepted and 10,000,000,000,000
    // is refused.
    if (whole && magnitude <= kLargestOpeningBalance) return {};
    return "「" + kept + "」は期首金額になりません。\r\n"
           "期首金額は13桁までの整数で入力してください(マイナスの金額は先頭に-を付けます)";
}

std::string balanceRegisterReport(const std::vector<std::string>& missing) {
    if (missing.empty()) return {};
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "「" : "、「") + name + "」";
    return "次の科目は、ほかで削除されていたため期首金額を登録しませんでした。\r\n" + names;
}

int guidedColumn(const OpeningBalanceSheet& sheet, int previousRow, int previousColumn, int row, int column) {
    // Header rows, the total row, and the group and name columns pass through unchanged.
    if (!sheet.isItemRow(row) || (column != kBalanceDebit && column != kBalanceCredit)) return column;
    const int applies = sheet.amountColumn(row);
    if (column == applies) return column;
    // A credit-side item passes over the debit column: leftwards to its name.
    if (row == previousRow && column < previousColumn && applies == kBalanceCredit) return kBalanceName;
    // Any other landing on the wrong amount column snaps to the applying one: a debit item moved
    // right from column 2 to column 3 stays at 2, and a credit item moved right from its name onto
    // column 2 goes to 3.
    return applies;
}

std::string balancePositionReading(const OpeningBalanceSheet& sheet, int row, int column) {
    const std::string debit = formatAmount(sheet.debitTotal(), true);
    const std::string credit = formatAmount(sheet.creditTotal(), true);
    const std::string total = std::string(words::Total) + " ";
    if (sheet.isTotalRow(row)) {
        if (column == kBalanceDebit) return total + std::string(words::AssetTotal) + " " + debit;
        if (column == kBalanceCredit) return total + std::string(words::LiabilityTotal) + " " + credit;
        return total + std::string(words::AssetTotal) + " " + debit + " " +
               std::string(words::LiabilityTotal) + " " + credit;
    }
    if (!sheet.isItemRow(row)) return {};
    const BalanceRow& r = sheet.item(row);
    switch (column) {
    case kBalanceGroup: return std::string(words::GroupHeader) + " " + sheet.cell(row, kBalanceGroup);
    case kBalanceName:
        return std::string(words::NameHeader) + " " + r.name + " " + sheet.cell(row, sheet.amountColumn(row));
    default: return r.name + " " + sheet.cell(row, column);
    }
}

std::string balanceColumnReading(const OpeningBalanceSheet& sheet, int row, int column) {
    if (sheet.isTotalRow(row)) {
        if (column == kBalanceDebit)
            return std::string(words::AssetTotal) + " " + formatAmount(sheet.debitTotal(), true);
        if (column == kBalanceCredit)
            return std::string(words::LiabilityTotal) + " " + formatAmount(sheet.creditTotal(), true);
        return std::string(words::Total) + " ";
    }
    return sheet.header(column) + " " + sheet.cell(row, column);
}

BalanceMove balanceUpDown(const OpeningBalanceSheet& sheet, int row, int column, bool up) {
    const EdgeStep step = stepWithin(row, 1, sheet.totalRow(), up, kTopEdge, kBottomEdge);
    // previousColumn equals column here, so the leftward pass to the name cannot fire, and a
    // landing on the wrong amount column snaps to the applying one.
    const int guided = guidedColumn(sheet, row, column, step.target, column);
    return {step.target, guided, std::string(step.edge) + balancePositionReading(sheet, step.target, guided)};
}

BalanceMove balanceLeftRight(const OpeningBalanceSheet& sheet, int row, int column, bool left) {
    const EdgeStep step = stepWithin(column, 0, kBalanceLastVisibleColumn, left, kLeftEdge, kRightEdge);
    // Guidance runs only on a step that did not reach an edge; at an edge the cursor keeps its
    // column. For example, a debit item at column 2 moved right stays at 2 and is read with the
    // right edge.
    const int guided = step.edge.empty() ? guidedColumn(sheet, row, column, row, step.target) : column;
    // Guidance that leaves the cursor where it was makes this column the edge on that side.
    const std::string_view edge = guided != column ? std::string_view{} : left ? kLeftEdge : kRightEdge;
    return {row, guided, std::string(edge) + balanceColumnReading(sheet, row, guided)};
}

} // namespace tobira
