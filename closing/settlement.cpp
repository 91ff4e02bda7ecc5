#include "closing/settlement.h"

#include "closing/record_editing.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "reports/report_periods.h"

#include <algorithm>
#include <stdexcept>

namespace tobira {

namespace {

// Labels and symbols for rows 36–38, indexed by row minus kBeforeDeductionLine, so row 36 takes
// index 0; each table needs exactly three entries.
constexpr std::string_view kSettlementLabels[] = {"専従者控除前の所得金額(⑩-⑱)", "専従者控除",
                                                  "所得金額(⑲-⑳)"};
constexpr std::string_view kSettlementSymbols[] = {"⑲", "⑳", "21"};

std::string q(std::string_view text) { return std::string(text); }

// Lines that show their amount when it is 0.
bool alwaysShown(int line) {
    // Any other line passes false to formatAmount, so a 0 there shows nothing.
    return line == 10 || line == 34 || line == 35 || line >= kBeforeDeductionLine;
}

} // namespace

// Keeps only dependants with familyEmployee set, in table order, copying the fields the deduction
// and the employee grid use.
std::vector<FamilyEmployee> familyEmployees(const std::vector<Dependant>& dependants) {
    std::vector<FamilyEmployee> employees;
    for (const Dependant& d : dependants)
        if (d.familyEmployee)
            employees.push_back({d.id, d.name, d.relationship, d.birthDate, d.months});
    return employees;
}

Deduction familyEmployeeDeduction(const std::vector<FamilyEmployee>& employees,
                                  std::int64_t beforeDeduction, int dataYear) {
    Deduction deduction;
    deduction.beforeDeduction = beforeDeduction;
    for (const FamilyEmployee& e : employees) {
        EmployeeDeduction d;
        // The checks run in order and the first failure is kept: no valid birth date, then under
        // 15 on the year's last day, then months outside 7–12. Only an employee left as Counts
        // gets a limit and is counted.
        if (!isValidDate(e.birthDate)) d.standing = EmployeeStanding::NoBirthDate;
        else if (age(e.birthDate, yearEndOf(dataYear)) < kEmployeeMinimumAge)
            d.standing = EmployeeStanding::TooYoung;
        else if (e.months < kEmployeeMinimumMonths || e.months > kMaximumMonths)
            d.standing = EmployeeStanding::TooFewMonths;
        if (d.standing == EmployeeStanding::Counts) {
            d.limit = e.relationship == record_words::Spouse ? kSpouseDeduction : kRelativeDeduction;
            ++deduction.counting;
            deduction.limits += d.limit;
        }
        deduction.employees.push_back(d);
    }
    // Each share of ⑲, rounded down; nothing in a year without income.
    const std::int64_t share = beforeDeduction > 0 ? beforeDeduction / (deduction.counting + 1) : 0;
    for (EmployeeDeduction& d : deduction.employees) {
        d.allowed = std::min(d.limit, share);
        deduction.total += d.allowed;
    }
    return deduction;
}

std::vector<std::string> deductionMessages(const std::vector<FamilyEmployee>& employees,
                                           const Deduction& deduction, int) {
    std::vector<std::string> messages;
    // A lowered deduction gets one message: the loss wording when ⑲ is 0 or less, otherwise the
    // shared-out wording with the new total.
    if (deduction.lowered()) {
        if (deduction.beforeDeduction <= 0)
            messages.push_back("専従者控除前の所得金額が0円以下のため、事業専従者控除は0円です。\r\n"
                               "入力された月数はそのまま残しています");
        else
            messages.push_back("事業専従者控除が、専従者控除前の所得金額を専従者の数に1を足した数で"
                               "割った金額を超えるため、専従者控除を" +
                               formatAmount(deduction.total, true) +
                               "円にしました。\r\n入力された月数はそのまま残しています");
    }
    std::string undated;
    // An employee is listed as undated only when a missing birth date is the sole reason left out;
    // age is not checked here, and names are joined with "、".
    for (size_t i = 0; i < employees.size() && i < deduction.employees.size(); ++i) {
        const bool wouldCount = employees[i].months >= kEmployeeMinimumMonths &&
                                employees[i].months <= kMaximumMonths;
        if (deduction.employees[i].standing == EmployeeStanding::NoBirthDate && wouldCount)
            undated += (undated.empty() ? "" : "、") + employees[i].name;
    }
    if (!undated.empty())
        messages.push_back("生年月日が登録されていないため、事業専従者(" + undated +
                           ")を専従者控除に算入していません。\r\n扶養家族設定で生年月日を入力してください");
    return messages;
}

std::int64_t Settlement::amount(int line) const {
    if (line >= 1 && line <= kStatementLines) return statement_.amount(line);
    if (line == kDeductionLine) return deduction_.total;
    if (line == kIncomeLine) return statement_.amount(kBeforeDeductionLine) - deduction_.total;
    return 0;
}

int Settlement::totalMonths() const {
    int total = 0;
    // Sums the months of every family employee, counting or not.
    for (const FamilyEmployee& e : employees_) total += e.months;
    return total;
}

void Settlement::deduce() {
    deduction_ = familyEmployeeDeduction(employees_, statement_.amount(kBeforeDeductionLine), dataYear_);
}

void Settlement::setMonths(size_t employee, int months) {
    // Both checks throw before anything changes, so a rejected call leaves the months and the
    // deduction as they were.
    if (employee >= employees_.size()) throw std::out_of_range("no such family employee");
    if (months < 0 || months > kMaximumMonths) throw std::out_of_range("months outside 0-12");
    employees_[employee].months = months;
    deduce();
}

std::vector<std::string> Settlement::openingMessages() const {
    std::vector<std::string> messages = deductionMessages(employees_, deduction_, dataYear_);
    // Warns when the form's fixed rows (three employees, two rents) cannot hold everything shown
    // in the grids.
    if (employees_.size() > kFormEmployeeRows)
        messages.push_back("事業専従者が" + std::to_string(employees_.size()) +
                           "人いますが、決算書の用紙に載るのは最初の3人だけです。\r\n"
                           "専従者控除はすべての専従者で計算しています");
    if (rents_.size() > kFormRentRows)
        messages.push_back("地代家賃の科目が" + std::to_string(rents_.size()) +
                           "件ありますが、決算書の用紙に載るのは最初の2件だけです。\r\n"
                           "金額はすべて経費に含まれています");
    return messages;
}

Settlement buildSettlement(IncomeStatement statement, std::vector<FamilyEmployee> employees,
                           const std::array<RentRecord, kRentRecordCount>& landlords, int dataYear) {
    Settlement settlement;
    settlement.statement_ = std::move(statement);
    settlement.employees_ = std::move(employees);
    settlement.dataYear_ = dataYear;
    // Items with a zero total are skipped, so they take no landlord row. Example: items with
    // totals 0, 120,000 and 60,000 give two rows; the second item gets landlord row 1 and the
    // third row 2. A third nonzero item gets an empty RentRecord.
    for (int item : settlement.statement_.line(kRentLine).items) {
        const std::int64_t rent = settlement.statement_.itemTotal(item);
        if (rent == 0) continue;
        RentDetail detail{item, rent, {}};
        const size_t row = settlement.rents_.size();
        if (row < landlords.size()) detail.landlord = landlords[row];
        settlement.rents_.push_back(detail);
    }
    settlement.deduce();
    return settlement;
}

Settlement computeSettlement(Connection& db, const AccountCache& accounts, int dataYear,
                             int excludedItem) {
    // The whole-year span; excludedItem is passed on to computeIncomeStatement.
    const DateSpan year = reportPeriodSpan(dataYear, kYearPeriod);
    IncomeStatement statement = computeIncomeStatement(db, accounts, year, excludedItem);
    return buildSettlement(std::move(statement), familyEmployees(readDependants(db)),
                           readRentRecords(db), dataYear);
}

std::string SettlementGrid::header(int column) const {
    switch (column) {
    case 0:
    case 1: return q(statement_words::ItemHeader);
    case 2: return q(statement_words::SymbolHeader);
    case 3: return q(statement_words::AmountHeader);
    default: return {};
    }
}

std::string SettlementGrid::cell(int row, int column) const {
    // Row 0, or any row outside 1–38, returns the header text.
    if (row < 1 || row > kSettlementLines) return header(column);
    // Rows 36–38 take their labels from the local tables even without a settlement, and their
    // amounts from Settlement::amount, so row 38 already has ⑳ taken off.
    if (row >= kBeforeDeductionLine) {
        const size_t i = static_cast<size_t>(row - kBeforeDeductionLine);
        switch (column) {
        case 0:
        case 1: return q(kSettlementLabels[i]);
        case 2: return q(kSettlementSymbols[i]);
        case 3: return settlement_ ? formatAmount(settlement_->amount(row), true) : std::string();
        default: return {};
        }
    }
    if (settlement_ == nullptr) return {};
    const StatementLine& line = settlement_->statement().line(row);
    switch (column) {
    case 0: return line.group;
    case 1: return line.name;
    case 2: return line.symbol;
    case 3: return formatAmount(line.amount, alwaysShown(row));
    default: return {};
    }
}

const std::vector<LineGroup>& settlementGroups() {
    // Ranges of rows 1–38 in the order given in the header; rows 36, 37 and 38 each form a group
    // of their own.
    static const std::vector<LineGroup> groups{{1, 4, false},   {5, 9, false},   {10, 10, true},
                                               {11, 35, false}, {36, 36, true},  {37, 37, true},
                                               {38, 38, true}};
    return groups;
}

int EmployeeGrid::employeeRows() const {
    const size_t employees = settlement_ ? settlement_->employees().size() : 0;
    // Pads to the form's three rows when there are fewer employees, and grows past them when there
    // are more.
    return std::max(kFormEmployeeRows, static_cast<int>(employees));
}

// One header row before the employee rows and one total row after them.
int EmployeeGrid::rowCount() const { return employeeRows() + 2; }

std::string EmployeeGrid::header(int column) const {
    return item(settlement_words::EmployeeColumns, column + 1);
}

// Grid row 1 is employee 0; padding rows and the total row give nothing.
std::optional<size_t> EmployeeGrid::employeeAt(int row) const {
    if (settlement_ == nullptr || row < 1) return std::nullopt;
    const size_t i = static_cast<size_t>(row - 1);
    if (i >= settlement_->employees().size()) return std::nullopt;
    return i;
}

std::string EmployeeGrid::cell(int row, int column) const {
    if (row == 0) return header(column);
    // The total row comes right after the padded employee rows: the label goes in column 2 and the
    // total in column 3.
    if (row == employeeRows() + 1) {
        if (column == 2) return q(settlement_words::TotalMonths);
        if (column == 3 && settlement_) return formatAmount(settlement_->totalMonths(), false);
        return {};
    }
    const std::optional<size_t> i = employeeAt(row);
    if (!i) return {};
    const FamilyEmployee& e = settlement_->employees()[*i];
    switch (column) {
    case 0: return e.name;
    case 1: return ageText(e.birthDate, settlement_->dataYear());
    case 2: return e.relationship;
    case 3: return formatAmount(e.months, false);
    default: return {};
    }
}

int RentDetailGrid::rowCount() const {
    const size_t rents = settlement_ ? settlement_->rents().size() : 0;
    // At least the form's two rows, plus the header row.
    return std::max(kFormRentRows, static_cast<int>(rents)) + 1;
}

std::string RentDetailGrid::header(int column) const {
    return item(settlement_words::RentColumns, column + 1);
}

std::string RentDetailGrid::cell(int row, int column) const {
    if (row == 0) return header(column);
    // Padding rows past the rent items are empty.
    if (settlement_ == nullptr || row < 1 || row > static_cast<int>(settlement_->rents().size()))
        return {};
    const RentDetail& r = settlement_->rents()[static_cast<size_t>(row - 1)];
    switch (column) {
    case 0: return r.landlord.name;
    case 1: return r.landlord.address;
    case 2: return r.landlord.property;
    case 3: return {}; // key money is not kept in the books
    case 4:
    // The full rent is both the year's rent and the amount taken into expenses.
    case 5: return formatAmount(r.rent, true);
    default: return {};
    }
}

std::string settlementCaption(int filingDate) {
    return std::string(settlement_words::Caption) + "　(申請日:" + formatDate(filingDate, date_form::Era) + ")";
}

std::string filingDateChangedMessage(int filingDate) {
    return "申請日を" + formatDate(filingDate, date_form::Era) + "に変更しました。";
}

std::string settlementStoreQuestion(bool monthsChanged, bool memoChanged) {
    // The employee wording is also used when neither months nor memo changed.
    const std::string_view subject = monthsChanged && memoChanged ? settlement_words::MonthsSubjectBoth
                                     : memoChanged                 ? settlement_words::MonthsSubjectMemo
                                                                   : settlement_words::MonthsSubjectEmployees;
    return std::string(subject) + std::string(settlement_words::StoreQuestionEnd);
}

} // namespace tobira
