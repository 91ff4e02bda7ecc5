// The settlement statement (決算書) of the white-form return: the income statement of the year
// (lines ① to ⑲, the same lines as the income and expenditure statement, cost of sales ⑤–⑩
// included), the family-employee deduction ⑳ and the income on line 21, with the family
// employees and the rent detail.
//
// The family-employee deduction (事業専従者控除) follows the income tax law for the white form:
// - a family employee (a dependant whose 事業専従者 is checked) counts when aged 15 or more on
//   31 December of the year and working in the business for more than six months (7 to 12);
//   one without a birth date cannot be shown to be 15 and does not count;
// - each counting employee's deduction is the lesser of 860,000 yen for the spouse (続柄
//   "配偶者") or 500,000 yen for any other relative, and ⑲ divided by the number of counting
//   employees plus one, in whole yen rounded down; ⑳ is their sum, 0 when ⑲ is 0 or less.
// Stored months are never changed here: when the second limit lowers the deduction the user is
// told, and the months stay as entered.
#pragma once

#include "closing/records_store.h"
#include "reports/income_statement.h"
#include "ui/grid_reading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

// Rows of the statement grid after its header: lines 1–36 as the income statement, then ⑳ and
// 21.
inline constexpr int kSettlementLines = 38;
inline constexpr int kBeforeDeductionLine = 36; // ⑲
inline constexpr int kDeductionLine = 37;       // ⑳
inline constexpr int kIncomeLine = 38;          // 21
// The line of the rent items (⑮ 地代家賃).
inline constexpr int kRentLine = 15;

inline constexpr std::int64_t kSpouseDeduction = 860000;
inline constexpr std::int64_t kRelativeDeduction = 500000;
inline constexpr int kEmployeeMinimumAge = 15;
inline constexpr int kEmployeeMinimumMonths = 7;
inline constexpr int kMaximumMonths = 12;
// Rows of the printed form.
inline constexpr int kFormEmployeeRows = 3;
inline constexpr int kFormRentRows = 2;

namespace settlement_words {
inline constexpr std::string_view Caption = "決算";
inline constexpr std::string_view StatementGridName = "収支計算書";
inline constexpr std::string_view EmployeeGridName = "事業専従者";
inline constexpr std::string_view RentGridName = "地代家賃";
inline constexpr std::string_view MemoName = "本年度中における特殊事情 ";
inline constexpr std::string_view EmployeeColumns = "氏名,年齢,続柄,月数";
inline constexpr std::string_view TotalMonths = "延べ従事月数";
inline constexpr std::string_view RentColumns =
    "氏名,住所,貸借物件,本年中の権利金,本年中の家賃,経費算入額";
inline constexpr std::string_view StatementStore = "kessansyusi";
inline constexpr std::string_view StatementKeys = "ti,kamoku,no,kingaku";
inline constexpr std::string_view EmployeeStore = "kessansejyutu";
inline constexpr std::string_view EmployeeKeys = "namae,nenrei,zoku,tuki";
inline constexpr std::string_view RentStore = "kessntidaiyatin";
inline constexpr std::string_view RentKeys = "namae,jyusyo,tintai,kenrikin,yatin,kingaku2";
inline constexpr std::string_view MonthsSubjectBoth = "事業専従者と本年度における特殊事情";
inline constexpr std::string_view MonthsSubjectMemo = "本年度における特殊事情";
inline constexpr std::string_view MonthsSubjectEmployees = "事業専従者";
inline constexpr std::string_view StoreQuestionEnd = "が変更されましたが登録しますか";
inline constexpr std::string_view DiscardQuestion = "編集中のデータを登録せずに終了しますか";
inline constexpr std::string_view DiscardCaption = "破棄確認";
} // namespace settlement_words

// A dependant with 事業専従者 checked, in table order.
struct FamilyEmployee {
    std::int64_t id = 0;
    std::string name;
    std::string relationship;
    int birthDate = 0;
    int months = 0;
    friend bool operator==(const FamilyEmployee&, const FamilyEmployee&) = default;
};
std::vector<FamilyEmployee> familyEmployees(const std::vector<Dependant>& dependants);

// Why an employee adds nothing to the deduction.
enum class EmployeeStanding { Counts, NoBirthDate, TooYoung, TooFewMonths };

struct EmployeeDeduction {
    EmployeeStanding standing = EmployeeStanding::Counts;
    std::int64_t limit = 0;   // 860,000 or 500,000 when the employee counts, else 0
    std::int64_t allowed = 0; // what the employee adds to ⑳
};

struct Deduction {
    std::vector<EmployeeDeduction> employees; // one per family employee, in order
    int counting = 0;
    std::int64_t beforeDeduction = 0; // ⑲
    std::int64_t limits = 0;          // the sum of the first limits
    std::int64_t total = 0;           // ⑳
    // The second limit (⑲ shared out, or a loss) made the deduction smaller than the first.
    bool lowered() const { return total < limits; }
};
Deduction familyEmployeeDeduction(const std::vector<FamilyEmployee>& employees,
                                  std::int64_t beforeDeduction, int dataYear);
// What the user is told about the deduction, or nothing: a lowered deduction (the months are
// kept), and family employees with months but no birth date.
std::vector<std::string> deductionMessages(const std::vector<FamilyEmployee>& employees,
                                           const Deduction& deduction, int dataYear);

// One row of the rent detail: an item of line ⑮ with a movement this year, and the landlord
// of the rent record of the same row number.
struct RentDetail {
    int itemId = 0;
    std::int64_t rent = 0;
    RentRecord landlord;
};

class Settlement {
public:
    const IncomeStatement& statement() const { return statement_; }
    // Lines 1–38.
    std::int64_t amount(int line) const;
    const Deduction& deduction() const { return deduction_; }
    const std::vector<FamilyEmployee>& employees() const { return employees_; }
    const std::vector<RentDetail>& rents() const { return rents_; }
    int dataYear() const { return dataYear_; }
    int totalMonths() const;
    // New months for employee i (0-based) and the deduction again; the months must be 0–12.
    void setMonths(size_t employee, int months);
    // The messages to show after opening: the deduction's, and what the form leaves out.
    std::vector<std::string> openingMessages() const;

private:
    friend Settlement buildSettlement(IncomeStatement statement, std::vector<FamilyEmployee> employees,
                                      const std::array<RentRecord, kRentRecordCount>& landlords,
                                      int dataYear);
    void deduce();
    IncomeStatement statement_;
    std::vector<FamilyEmployee> employees_;
    std::vector<RentDetail> rents_;
    Deduction deduction_;
    int dataYear_ = 0;
};

Settlement buildSettlement(IncomeStatement statement, std::vector<FamilyEmployee> employees,
                           const std::array<RentRecord, kRentRecordCount>& landlords, int dataYear);
// The year's statement from the entries (the chart-sales item left out while the link is off),
// the family employees and the landlords from the records.
Settlement computeSettlement(Connection& db, const AccountCache& accounts, int dataYear,
                             int excludedItem);

// The statement grid: row 0 the headers (科目, 科目, 記号, 金額), rows 1–38. Lines ①–⑨ and the
// expense lines show nothing for 0; ⑩, ⑰, ⑱, ⑲, ⑳ and 21 always show their amount.
class SettlementGrid : public GridText {
public:
    explicit SettlementGrid(const Settlement* settlement = nullptr) : settlement_(settlement) {}
    void setSettlement(const Settlement* settlement) { settlement_ = settlement; }
    int rowCount() const override { return kSettlementLines + 1; }
    int columnCount() const override { return 4; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;

private:
    const Settlement* settlement_;
};
// 収入金額 1–4, 売上原価 5–9, ⑩, 経費 11–35, ⑲, ⑳, 21.
const std::vector<LineGroup>& settlementGroups();

// The family-employee grid: 氏名, 年齢, 続柄, 月数; one row per employee (at least three), then
// "延べ従事月数" with the total months. Age shows with a birth date; months show unless 0.
class EmployeeGrid : public GridText {
public:
    explicit EmployeeGrid(const Settlement* settlement = nullptr) : settlement_(settlement) {}
    void setSettlement(const Settlement* settlement) { settlement_ = settlement; }
    int rowCount() const override;
    int columnCount() const override { return 4; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;
    int employeeRows() const;
    // The employee shown on a grid row, or nothing (an empty row, the total row).
    std::optional<size_t> employeeAt(int row) const;
    static constexpr int kMonthsColumn = 3;

private:
    const Settlement* settlement_;
};

// The rent grid: landlord, address, property, key money (empty), rent this year, the amount
// taken into expenses; one row per rent item (at least two).
class RentDetailGrid : public GridText {
public:
    explicit RentDetailGrid(const Settlement* settlement = nullptr) : settlement_(settlement) {}
    void setSettlement(const Settlement* settlement) { settlement_ = settlement; }
    int rowCount() const override;
    int columnCount() const override { return 6; }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;

private:
    const Settlement* settlement_;
};

// "決算　(申請日:" + the filing date in the era form + ")".
std::string settlementCaption(int filingDate);
// "申請日を" + the date in the era form + "に変更しました。"
std::string filingDateChangedMessage(int filingDate);
// The question asked before storing, by what changed.
std::string settlementStoreQuestion(bool monthsChanged, bool memoChanged);

} // namespace tobira
