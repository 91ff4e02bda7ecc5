/*
 * Tests the year-closing features end to end: the proprietor memo and business record, dependant
 * and rent row editing with their grids, the family-employee deduction, the settlement statement
 * and its form data for printing, and the year update. Each test builds its own YearFixture
 * database, calls the public functions, and checks the result through return values and through
 * direct `scalar` queries on EtcSetTable, KamokuTable and SiwakeTable. Books wraps the fixture
 * with posting and item lookup by account name. UpdateBooks prepares an old year that the
 * year-update tests copy, fail, cancel and compare through folder snapshots.
 */
#include "closing/record_editing.h"
#include "closing/records_store.h"
#include "closing/settlement.h"
#include "closing/settlement_form.h"
#include "closing/year_update.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "printing/form_printout.h"
#include "printing/recording_canvas.h"
#include "store/control_row.h"
#include "store/entries.h"
#include "support/print_fixture.h"
#include "support/year_fixture.h"
#include "ui/program_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

namespace tobira {
namespace {

using testing::readBytes;
using testing::scalar;
using testing::YearFixture;
namespace fs = std::filesystem;

// Builds a Dependant with a zero id, ready to pass to storeDependants. The fields are name,
// relationship, birth date as yyyymmdd (0 for none, which the deduction tests treat as not
// counting), months worked and the family-employee flag.
Dependant dependant(std::string name, std::string relationship, int birth, int months, bool employee) {
    return {0, std::move(name), std::move(relationship), birth, months, employee};
}

// Builds a deduction input with a default name. Only WhatTheUserIsTold passes a name, because it
// checks that the name appears in a message.
FamilyEmployee employee(std::string relationship, int birth, int months, std::string name = "家族") {
    return {0, std::move(name), std::move(relationship), birth, months};
}

// ---- business record and proprietor ----

TEST(BusinessRecord, TheProprietorLivesInTheMemo) {
    struct Case {
        const char* memo;
        const char* name;
        const char* tradeName;
    };
    // The memo is split at its first ASCII comma only, so a later comma stays in the trade name. A
    // memo without a comma is all name, and an empty memo gives two empty fields.
    const Case cases[] = {{"山田太郎,山田商店", "山田太郎", "山田商店"},
                          {"山田太郎", "山田太郎", ""},
                          {",屋号だけ", "", "屋号だけ"},
                          {"", "", ""},
                          {"名,屋号,支店", "名", "屋号,支店"}};
    for (const Case& c : cases) {
        const Proprietor p = proprietorFromMemo(c.memo);
        EXPECT_EQ(p.name, c.name) << c.memo;
        EXPECT_EQ(p.tradeName, c.tradeName) << c.memo;
    }
    EXPECT_EQ(proprietorMemo({"山田太郎", "山田商店"}), "山田太郎,山田商店");
    // Only the ASCII comma is refused, since it is the memo's separator; a full-width comma
    // passes.
    EXPECT_TRUE(nameCommaMessage("山田,太郎").has_value());
    EXPECT_FALSE(nameCommaMessage("山田，太郎").has_value());
}

TEST(BusinessRecord, WrittenOnceEditedAfterAndReadIntoTheProgram) {
    YearFixture year;
    // A fresh year has no business record, and loading it clears any name already held in the
    // program state.
    EXPECT_EQ(readBusinessRecord(year.db()), BusinessRecord{});
    ProgramState state;
    state.userName = "前の名前";
    loadProprietor(year.db(), state);
    EXPECT_EQ(state.userName, "");

    BusinessRecord record{"東京都千代田区1-1", "03-1111-2222", "03-3333-4444", "鍼灸院",
                          {"山田太郎", "やまだ鍼灸院"}};
    writeBusinessRecord(year.db(), record);
    EXPECT_EQ(readBusinessRecord(year.db()), record);
    record.officePhone = "";
    // A trade name with a quote and semicolons must round-trip unchanged. The count below checks
    // that the second write updated the single syuno=1 row rather than adding one or touching the
    // table.
    record.proprietor.tradeName = "O'Brien; DROP TABLE EtcSetTable";
    writeBusinessRecord(year.db(), record);
    EXPECT_EQ(readBusinessRecord(year.db()), record);
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=1"), 1);
    loadProprietor(year.db(), state);
    EXPECT_EQ(state.userName, "山田太郎");
    EXPECT_EQ(state.tradeName, "O'Brien; DROP TABLE EtcSetTable");

    // A column holds 30 CP932 bytes: a longer text is cut, never inside a character.
    record.address = std::string(14, 'a') + "あいうえおかきくけこ";
    // In CP932, 14 ASCII bytes plus 10 kana at 2 bytes each make 34 bytes, over the limit of 30.
    // Fifteen kana make exactly 30 bytes, which passes.
    EXPECT_TRUE(tooLongMessage("住所", record.address).has_value());
    EXPECT_FALSE(tooLongMessage("住所", "あいうえおかきくけこさしすせそ").has_value());
    writeBusinessRecord(year.db(), record);
    // The 34-byte address is cut back to 14 + 8 × 2 = 30 bytes, which ends on a character
    // boundary.
    EXPECT_EQ(readBusinessRecord(year.db()).address, std::string(14, 'a') + "あいうえおかきく");
}

// ---- dependants ----

TEST(Dependants, RowStatesFollowEveryCommand) {
    // The year 2008 is the year whose 31 December the age columns use. An empty list still shows
    // one placeholder row, which offers no delete command.
    DependantList list({}, 2008);
    EXPECT_EQ(list.rowCount(), 1) << "one empty row when there are none";
    EXPECT_FALSE(list.hasRows());
    EXPECT_EQ(list.deleteCommand(1), DeleteCommand::None);

    // Clearing the only new row leaves one empty row.
    EXPECT_EQ(list.add({"山田花子", "配偶者", 19680405, true}), 1);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(1)->state, RecordState::New);
    EXPECT_EQ(deleteCaption(list.deleteCommand(1)), "クリア");
    list.change(1, {"山田花子", "配偶者", 19680406, true});
    EXPECT_EQ(list.row(1)->state, RecordState::New) << "a row not stored yet stays new";
    // Deleting a row that was never stored removes it outright, so only the placeholder remains
    // and `row(1)` is null.
    list.applyDelete(1);
    EXPECT_FALSE(list.hasRows());
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(1), nullptr);

    // The edit values have no months field, so `change` keeps the 12 months that the settlement
    // stored for id 7.
    DependantList stored({{7, "山田花子", "配偶者", 19680405, 12, true}, {8, "山田一郎", "長男", 0, 0, false}}, 2008);
    EXPECT_EQ(deleteCaption(stored.deleteCommand(1)), "削除");
    stored.change(1, {"山田花子", "配偶者", 19680405, false});
    EXPECT_EQ(stored.row(1)->state, RecordState::Changed);
    EXPECT_EQ(stored.row(1)->values.months, 12) << "the settlement's months are kept";
    // A stored row is only marked Deleted. Deleting it again undoes the mark, and the row comes
    // back as Changed, not Stored.
    stored.applyDelete(2);
    EXPECT_EQ(stored.row(2)->state, RecordState::Deleted);
    EXPECT_EQ(deleteCaption(stored.deleteCommand(2)), "削除取り消し");
    stored.applyDelete(2);
    EXPECT_EQ(stored.row(2)->state, RecordState::Changed);
    EXPECT_EQ(deleteCaption(stored.deleteCommand(2)), "削除");
    // `toggleFamilyEmployee` returns the new flag. Row 2 starts unset, so the calls return true
    // and then false.
    EXPECT_TRUE(stored.toggleFamilyEmployee(2));
    EXPECT_FALSE(stored.toggleFamilyEmployee(2));

    // Two spouses block storing, a row marked for deletion included.
    EXPECT_FALSE(stored.spouseDuplicated());
    stored.add({"山田桜", "配偶者", 0, false});
    EXPECT_TRUE(stored.spouseDuplicated());
    stored.applyDelete(1);
    EXPECT_TRUE(stored.spouseDuplicated());
}

TEST(Dependants, GridCellsAndStoring) {
    YearFixture year;
    // Column 3 is the age on 31 December 2008: born 1968-04-05 gives 40. Column 4 shows ● when the
    // row is a family employee, and column 5 shows the row state.
    DependantList list(readDependants(year.db()), 2008);
    list.add({"山田花子", "配偶者", 19680405, true});
    list.add({"山田次郎", "次男", 0, false});
    const DependantGrid grid(list);
    EXPECT_EQ(grid.header(4), "専従");
    EXPECT_TRUE(grid.isCheckColumn(4));
    EXPECT_EQ(grid.cell(1, 2), formatDate(19680405, date_form::Era));
    EXPECT_EQ(grid.cell(1, 3), "40才");
    EXPECT_EQ(grid.cell(1, 4), "●");
    EXPECT_EQ(grid.cell(1, 5), "新規");
    // Without a birth date: no date and no age.
    EXPECT_EQ(grid.cell(2, 2), "");
    EXPECT_EQ(grid.cell(2, 3), "");
    // The spoken text of an unchecked box for row 2.
    EXPECT_EQ(spokenCell(grid, 2, 4), "ﾁｪｯｸ ﾅｼ ");
    // Only the pending changes are written, here the two new rows.
    storeDependants(year.db(), list.changes());

    std::vector<Dependant> stored = readDependants(year.db());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].birthDate, 0);
    EXPECT_EQ(scalar(year.db(), "SELECT hizuke FROM EtcSetTable WHERE koumoku1='山田次郎'"), 0);
    // The settlement stores months; changing the dependant keeps them, deleting removes the row.
    storeSettlementChanges(year.db(), {{stored[0].id, 12}}, nullptr, 20090310);
    DependantList again(readDependants(year.db()), 2008);
    // Row 1 is edited and row 2 deleted. After storing, one row remains, still with 12 months and
    // now marked as a family employee.
    again.change(1, {"山田花子", "配偶者", 19680405, true});
    again.applyDelete(2);
    storeDependants(year.db(), again.changes());
    stored = readDependants(year.db());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].months, 12);
    EXPECT_TRUE(stored[0].familyEmployee);
}

TEST(RentRecords, BothRowsAreAlwaysWritten) {
    YearFixture year;
    // Rent has exactly two rows. On a fresh year both rows are state None, yet storing still
    // writes both, numbered 1 and 2 in num1.
    RentList list(readRentRecords(year.db()));
    EXPECT_EQ(list.row(1).state, RecordState::None);
    storeRentRecords(year.db(), list.records());
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=3"), 2);
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=3 AND num1=1"), 1);
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=3 AND num1=2"), 1);

    RentList stored(readRentRecords(year.db()));
    // After one store both rows read back as Stored. Editing row 2 makes it Changed, which grid
    // column 3 shows as 訂正, while row 1 shows 既存.
    EXPECT_EQ(stored.row(2).state, RecordState::Stored);
    stored.change(2, {0, "大家次郎", "横浜市", "駐車場"});
    EXPECT_EQ(stored.row(2).state, RecordState::Changed);
    const RentGrid grid(stored);
    EXPECT_EQ(grid.cell(2, 2), "駐車場");
    EXPECT_EQ(grid.cell(2, 3), "訂正");
    EXPECT_EQ(grid.cell(1, 3), "既存");
    storeRentRecords(year.db(), stored.records());
    // Storing again updates the same two rows, so the count stays at 2. Index 1 of the read list
    // is row 2.
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=3"), 2) << "edited, not added";
    EXPECT_EQ(readRentRecords(year.db())[1].name, "大家次郎");
    EXPECT_EQ(readRentRecords(year.db())[0].name, "");
}

TEST(SettlementRecord, FilingDateAndMemo) {
    YearFixture year;
    // The settlement record is the syuno=10 row. It exists only after createSettlementRecord,
    // which also stores the filing date under 申請日.
    EXPECT_FALSE(readSettlementRecord(year.db()).stored);
    createSettlementRecord(year.db(), 20090310);
    SettlementRecord record = readSettlementRecord(year.db());
    EXPECT_TRUE(record.stored);
    EXPECT_EQ(record.filingDate, 20090310);
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=10 AND koumoku2='申請日'"), 1);
    writeFilingDate(year.db(), 20090315);
    // The memo holds quotes, a comment marker and CRLF, and must come back byte for byte. Passing
    // 0 as the date here leaves the filing date written just before at 20090315.
    const std::string memo = "'); DELETE FROM EtcSetTable; --\r\n台風で休業";
    storeSettlementChanges(year.db(), {}, &memo, 0);
    record = readSettlementRecord(year.db());
    EXPECT_EQ(record.filingDate, 20090315);
    EXPECT_EQ(record.memo, memo);
    EXPECT_EQ(scalar(year.db(), "SELECT count(*) FROM EtcSetTable WHERE syuno=10"), 1);
}

// ---- the family-employee deduction ----

TEST(FamilyEmployeeDeduction, TheIncomeTaxRule) {
    // The spouse is 40 at the end of 2008. The son, born 1 January 1992, counts as 16 there and
    // worked 7 months, which is enough to count.
    const FamilyEmployee spouse40 = employee("配偶者", 19680405, 12);
    const FamilyEmployee son16 = employee("長男", 19920101, 7);
    struct Case {
        const char* what;
        std::vector<FamilyEmployee> employees;
        std::int64_t beforeDeduction;
        std::int64_t total;
        bool lowered;
    };
    // Each counting employee gets the smaller of their limit and the pre-deduction income divided
    // by counting employees plus one. 4,080,000 / 3 = 1,360,000 is capped at 860,000 for the
    // spouse and 500,000 for the son, so the total is 1,360,000 and not lowered. 2,000,000 / 3 =
    // 666,666 lowers the spouse's share only. 1,000,000 / 5 = 200,000 stays under both limits for
    // all four. A loss or zero income gives 0 and counts as lowered only when there are employees.
    const Case cases[] = {
        {"both limits reached", {spouse40, son16}, 4080000, 1360000, false},
        {"a third of 2,000,000 for the spouse", {spouse40, son16}, 2000000, 666666 + 500000, true},
        {"aged exactly 15 counts", {employee("長男", 19931231, 12)}, 3000000, 500000, false},
        {"six months do not count", {employee("長男", 19931231, 6)}, 3000000, 0, false},
        {"aged 14 does not count", {employee("次男", 19940102, 12)}, 3000000, 0, false},
        {"no birth date does not count", {employee("配偶者", 0, 12)}, 3000000, 0, false},
        {"a loss year", {spouse40, son16}, -100, 0, true},
        {"no income at all", {spouse40}, 0, 0, true},
        {"a loss year without employees", {}, -100, 0, false},
        {"four employees share by five", {spouse40, son16, son16, son16}, 1000000, 4 * 200000, true},
    };
    for (const Case& c : cases) {
        const Deduction d = familyEmployeeDeduction(c.employees, c.beforeDeduction, 2008);
        EXPECT_EQ(d.total, c.total) << c.what;
        EXPECT_EQ(d.lowered(), c.lowered) << c.what;
    }
    // The per-employee split of the lowered case: 666,666 for the spouse, the full 500,000 for the
    // son, and two employees counting.
    const Deduction capped = familyEmployeeDeduction({spouse40, son16}, 2000000, 2008);
    EXPECT_EQ(capped.employees[0].allowed, 666666);
    EXPECT_EQ(capped.employees[1].allowed, 500000);
    EXPECT_EQ(capped.counting, 2);
    // The 14-year-old is TooYoung and leaves the divisor, so 3,000,000 / 2 = 1,500,000 is capped
    // to the son's 500,000.
    const Deduction young = familyEmployeeDeduction({employee("次男", 19940102, 12), son16}, 3000000, 2008);
    EXPECT_EQ(young.employees[0].standing, EmployeeStanding::TooYoung);
    EXPECT_EQ(young.counting, 1);
    EXPECT_EQ(young.total, 500000) << "only the counting employee shares ⑲";
}

// The age on 31 December as the law reckons it: born on 1 January, one is a year older on the
// 31 December before; born on 29 February, on 28 February. The records show the same age.
TEST(FamilyEmployeeDeduction, AgeOnTheLastDayOfTheYear) {
    // Each birth date is checked three ways for each year: ageText, the dependant grid's age
    // column and the deduction standing. This keeps the ages shown in the records in step with the
    // rule that decides who counts.
    const int births[] = {19930101, 19921231, 19930102, 19920229, 19920301};
    struct Case {
        int year;
        const char* ages[std::size(births)];
    };
    const Case cases[] = {
        {2006, {"14才", "14才", "13才", "14才", "14才"}},
        {2007, {"15才", "15才", "14才", "15才", "15才"}},
        {2008, {"16才", "16才", "15才", "16才", "16才"}},
    };
    for (const Case& c : cases) {
        for (size_t b = 0; b < std::size(births); ++b) {
            const std::string what = std::to_string(births[b]) + " in " + std::to_string(c.year);
            EXPECT_EQ(ageText(births[b], c.year), c.ages[b]) << what;
            DependantList list({}, c.year);
            list.add({"山田一郎", "長男", births[b], true});
            EXPECT_EQ(DependantGrid(list).cell(1, 3), c.ages[b]) << what;
            // Fifteen or more on 31 December: the employee counts.
            const bool fifteen = std::stoi(c.ages[b]) >= kEmployeeMinimumAge;
            const Deduction d = familyEmployeeDeduction({employee("長男", births[b], 12)}, 3000000, c.year);
            EXPECT_EQ(d.total, fifteen ? kRelativeDeduction : 0) << what;
            EXPECT_EQ(d.employees[0].standing, fifteen ? EmployeeStanding::Counts : EmployeeStanding::TooYoung)
                << what;
        }
    }
}

TEST(FamilyEmployeeDeduction, WhatTheUserIsTold) {
    const std::vector<FamilyEmployee> two{employee("配偶者", 19680405, 12), employee("長男", 19920101, 7)};
    // With 2,000,000 of income the two employees get 666,666 + 500,000. The single message shows
    // that total with thousands separators and says the months are left as they are.
    const auto lowered = deductionMessages(two, familyEmployeeDeduction(two, 2000000, 2008), 2008);
    ASSERT_EQ(lowered.size(), 1u);
    EXPECT_NE(lowered[0].find("1,166,666円"), std::string::npos) << lowered[0];
    EXPECT_NE(lowered[0].find("月数はそのまま"), std::string::npos);
    const auto loss = deductionMessages(two, familyEmployeeDeduction(two, -5, 2008), 2008);
    ASSERT_EQ(loss.size(), 1u);
    EXPECT_NE(loss[0].find("0円以下"), std::string::npos);
    // At 9,000,000 of income both limits are reached, so nothing is lowered and there is nothing
    // to tell. The undated spouse below still gets a message, which names them.
    EXPECT_TRUE(deductionMessages(two, familyEmployeeDeduction(two, 9000000, 2008), 2008).empty());
    const std::vector<FamilyEmployee> undated{employee("配偶者", 0, 12, "山田花子")};
    const auto missing = deductionMessages(undated, familyEmployeeDeduction(undated, 9000000, 2008), 2008);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("山田花子"), std::string::npos);
}

// ---- the settlement statement ----

struct Books {
    // A 2008 year whose helpers post entries by account name. `settlement()` recomputes the
    // statement from the current database each time it is called.
    YearFixture year;
    int id(std::string_view name) { return year.item(name); }
    void add(int date, std::string_view debit, std::string_view credit, std::int64_t amount) {
        year.addEntry(date, id(debit), id(credit), amount);
    }
    Settlement settlement() {
        return computeSettlement(year.db(), year.store.accounts(), 2008, year.store.excludedItem());
    }
};

TEST(Settlement, CostOfSalesAgreesWithTheIncomeStatement) {
    Books books;
    books.add(20080101, "期首商品棚卸高", "商品", 300000);
    books.add(20080310, "仕入", "現金", 1200000);
    books.add(20080320, "現金", "売上", 3000000);
    books.add(20081231, "商品", "期末商品棚卸高", 200000);
    books.add(20080425, "地代家賃", "現金", 120000);
    const Settlement s = books.settlement();
    const IncomeStatement statement = computeIncomeStatement(
        books.year.db(), books.year.store.accounts(), {20080101, 20081231}, books.year.store.excludedItem());
    // Every statement line must match the income statement built for the same period and excluded
    // item.
    for (int line = 1; line <= kStatementLines; ++line) EXPECT_EQ(s.amount(line), statement.amount(line)) << line;
    EXPECT_EQ(s.amount(5), 300000);
    EXPECT_EQ(s.amount(6), 1200000);
    EXPECT_EQ(s.amount(7), 1500000);
    EXPECT_EQ(s.amount(8), 200000);
    EXPECT_EQ(s.amount(9), 1300000);
    EXPECT_EQ(s.amount(10), 3000000 - 1300000);
    EXPECT_EQ(s.amount(36), 1700000 - 120000);
    EXPECT_EQ(s.amount(38), s.amount(36));
    const SettlementGrid grid(&s);
    EXPECT_EQ(grid.cell(9, 3), "1,300,000");
    EXPECT_EQ(grid.cell(10, 3), "1,700,000");
    // Grid row 37 is the deduction line, and row 38 carries the form's symbol 21 in column 2.
    EXPECT_EQ(grid.cell(37, 0), "専従者控除");
    EXPECT_EQ(grid.cell(38, 2), "21");
}

TEST(Settlement, AYearWithoutEntries) {
    Books books;
    const Settlement s = books.settlement();
    const SettlementGrid grid(&s);
    for (int row = 1; row <= kSettlementLines; ++row) {
        const bool shown = row == 10 || row == 34 || row == 35 || row >= 36;
        EXPECT_EQ(grid.cell(row, 3), shown ? "0" : "") << row;
    }
    EXPECT_TRUE(s.openingMessages().empty());
}

TEST(Settlement, EmployeesMonthsAndTheirDeduction) {
    Books books;
    // The third dependant is not a family employee, so the settlement lists two employees.
    storeDependants(books.year.db(), {{dependant("山田花子", "配偶者", 19680405, 12, true)},
                                      {dependant("山田一郎", "長男", 19920101, 7, true)},
                                      {dependant("山田祖母", "母", 19300101, 0, false)}});
    books.add(20080320, "現金", "売上", 4080000);
    Settlement s = books.settlement();
    ASSERT_EQ(s.employees().size(), 2u);
    // As in the rule test, 4,080,000 / 3 is capped at 860,000 + 500,000.
    EXPECT_EQ(s.amount(kDeductionLine), 1360000);
    EXPECT_EQ(s.amount(kIncomeLine), 4080000 - 1360000);
    const EmployeeGrid grid(&s);
    // Row 4 is the total row, and its months are 12 + 7 = 19. Row 3 holds no employee.
    EXPECT_EQ(grid.rowCount(), 5) << "three employee rows and the total";
    EXPECT_EQ(grid.cell(1, 1), "40才");
    EXPECT_EQ(grid.cell(2, 3), "7");
    EXPECT_EQ(grid.cell(4, 2), "延べ従事月数");
    EXPECT_EQ(grid.cell(4, 3), "19");
    EXPECT_EQ(grid.employeeAt(3), std::nullopt);
    // `setMonths` takes a zero-based index, so 1 is the son, shown in grid row 2. At 6 months he
    // stops counting, and 4,080,000 / 2 is capped to the spouse's 860,000. The months total
    // becomes 12 + 6 = 18, and the grid reads the settlement live. Zero months shows a blank cell,
    // and 13 is out of range.
    s.setMonths(1, 6);
    EXPECT_EQ(s.amount(kDeductionLine), 860000);
    EXPECT_EQ(grid.cell(4, 3), "18");
    s.setMonths(1, 0);
    EXPECT_EQ(grid.cell(2, 3), "");
    EXPECT_THROW(s.setMonths(1, 13), std::out_of_range);
}

TEST(Settlement, TwoRentItemsOnOneLineAndWhatTheFormLeavesOut) {
    Books books;
    books.add(20080425, "地代家賃", "現金", 120000);
    books.add(20080426, "地代家賃2", "現金", 30000);
    storeRentRecords(books.year.db(), {RentRecord{0, "大家一郎", "東京都", "店舗"},
                                       RentRecord{0, "大家二郎", "横浜市", "駐車場"}});
    Settlement s = books.settlement();
    // Both rent accounts add into one statement line: 120,000 + 30,000 = 150,000. Each gets its
    // own detail row, in the order of the two stored rent records.
    EXPECT_EQ(s.amount(kRentLine), 150000);
    ASSERT_EQ(s.rents().size(), 2u);
    const RentDetailGrid grid(&s);
    EXPECT_EQ(grid.cell(1, 0), "大家一郎");
    EXPECT_EQ(grid.cell(1, 4), "120,000");
    EXPECT_EQ(grid.cell(2, 2), "駐車場");
    EXPECT_EQ(grid.cell(2, 5), "30,000");
    EXPECT_EQ(grid.cell(2, 3), "");
    EXPECT_TRUE(s.openingMessages().empty());

    // A third rent item and a fourth family employee still count, and the user is told.
    books.year.db().run("INSERT INTO KamokuTable (Kamokubun, KamokuName, Taisyaku, HyoujiChk, sinkokusyo,"
                        " PASSWORDCHK) VALUES (13, '地代家賃3', 1, 1, 15, 0)");
    books.year.store.loadCaches();
    books.add(20080427, "地代家賃3", "現金", 5000);
    storeDependants(books.year.db(), {{dependant("甲", "配偶者", 19600101, 12, true)},
                                      {dependant("乙", "長男", 19800101, 12, true)},
                                      {dependant("丙", "次男", 19800101, 12, true)},
                                      {dependant("丁", "三男", 19800101, 12, true)}});
    // Rent is now 155,000, and the year has no income, so the pre-deduction figure is a loss and
    // the deduction is lowered. That is the first of the three messages.
    s = books.settlement();
    EXPECT_EQ(s.amount(kRentLine), 155000);
    EXPECT_EQ(s.rents().size(), 3u);
    EXPECT_EQ(s.deduction().counting, 4);
    const auto messages = s.openingMessages();
    ASSERT_EQ(messages.size(), 3u); // the lowered deduction, four employees, three rent items
    EXPECT_NE(messages[1].find("4人"), std::string::npos);
    EXPECT_NE(messages[2].find("3件"), std::string::npos);
    EXPECT_EQ(EmployeeGrid(&s).rowCount(), 6);
}

TEST(Settlement, GroupJumpsContinueToTheLastLines) {
    Books books;
    const Settlement s = books.settlement();
    const SettlementGrid grid(&s);
    const auto& groups = settlementGroups();
    struct Case {
        int row;
        bool up;
        int target;
        const char* starts;
    };
    // Going down from row 11 jumps to 36, then moves one row at a time to 38. Down at 38 stays put
    // and prefixes the bottom-edge marker. Up mirrors this back to 11, and up at row 1 gives the
    // top-edge marker. Each text is checked only for its start.
    const Case cases[] = {{11, false, 36, " 科目 専従者控除前の所得金額(⑩-⑱) 記号 ⑲ 金額 0"},
                          {36, false, 37, " 科目 専従者控除 記号 ⑳ 金額 0"},
                          {37, false, 38, " 科目 所得金額(⑲-⑳) 記号 21 金額 0"},
                          {38, false, 38, "ｼﾀﾊｼ  科目 所得金額(⑲-⑳)"},
                          {38, true, 37, " 科目 専従者控除"},
                          {36, true, 11, " 科目 経費"},
                          {1, true, 1, "ｳｴﾊｼ  科目 収入金額"}};
    for (const Case& c : cases) {
        const GridReading reading = statementUpDown(grid, groups, c.row, 0, c.up);
        EXPECT_EQ(reading.row, c.target) << c.row;
        EXPECT_EQ(reading.text.rfind(c.starts, 0), 0u) << c.row << ": " << reading.text;
    }
    // Moving sideways with the flag false from column 0 of row 37 lands on column 2. A move down
    // from column 3 reads just the amount.
    EXPECT_EQ(statementLeftRight(grid, groups, 37, 0, false).column, 2);
    EXPECT_EQ(statementUpDown(grid, groups, 38, 3, false).text, "ｼﾀﾊｼ  金額 0");
}

// ---- the form data for printing ----

constexpr const char* kLayout =
    "[1]\r\n自=T=100,L=10\r\n至=T=100,L=60\r\n日付=T=120,L=10,P=40\r\n年=T=130\r\n住所=T=140\r\n業種=T=150\r\n"
    "屋号=T=160\r\n氏名=T=170\r\n自宅電話=T=180\r\n事務所電話=T=190\r\n金額欄1=S=1,E=10\r\n[END]\r\n"
    "[2]\r\n収入1=T=10\r\n収入2=T=20\r\n仕入1=T=30\r\n仕入2=T=40\r\n地代家賃氏名=T=50\r\n住所=T=999\r\n[END]\r\n";

TEST(SettlementForm, SidesAndLayouts) {
    // The front side has 11 fields and the back has 6. The back's 住所 has its own layout text, but
    // formLayout returns the front's, and matching ignores letter case.
    const std::vector<FormField> front = formSide(kLayout, 1);
    ASSERT_EQ(front.size(), 11u);
    EXPECT_EQ(front[2], (FormField{"日付", "T=120,L=10,P=40"}));
    EXPECT_EQ(formSide(kLayout, 2).size(), 6u);
    // A name used on both sides takes the front's layout; names match in any letter case.
    EXPECT_EQ(formLayout(kLayout, "住所"), "T=140");
    EXPECT_EQ(formLayout("[1]\r\nAbc=T=5\r\n[END]\r\n", "aBC"), "T=5");
    // Without its side line, a side is the top of the file to the first [END].
    EXPECT_EQ(formSide("x=T=1\r\ny=T=2\r\n[END]\r\nz=T=3\r\n", 2).size(), 2u);
}

TEST(SettlementForm, FrontAndBackData) {
    Books books;
    books.add(20080320, "現金", "売上", 4080000);
    books.add(20080310, "仕入", "現金", 80000);
    books.add(20080425, "地代家賃", "現金", 120000);
    storeDependants(books.year.db(), {{dependant("山田花子", "配偶者", 19680405, 12, true)},
                                      {dependant("山田一郎", "長男", 19920101, 0, true)}});
    storeRentRecords(books.year.db(), {RentRecord{0, "大家,一郎", "東京都", "店舗"}, RentRecord{}});
    const Settlement s = books.settlement();
    const SettlementGrid statement(&s);
    const EmployeeGrid employees(&s);
    const RentDetailGrid rents(&s);
    FormInputs inputs;
    inputs.filingDate = 20090310;
    inputs.fiscalYearStart = 20080101;
    inputs.business = {"東京都千代田区", "03-1111", "", "鍼灸院", {}};
    inputs.userName = "山田太郎";
    inputs.tradeName = "山田,鍼灸院";
    inputs.statement = &statement;
    inputs.employees = &employees;
    inputs.rents = &rents;

    // The front text has the 11 field lines, then one "n=,amount" line for each of the 38
    // statement lines, then one line for each employee with months.
    const FormData front = settlementFormData(kLayout, 1, inputs);
    EXPECT_EQ(front.side, 1);
    EXPECT_EQ(front.fieldList, "自,至,日付,年,住所,業種,屋号,氏名,自宅電話,事務所電話,金額欄1");
    const std::vector<std::string> lines = splitLines(front.text);
    ASSERT_EQ(lines.size(), 11u + 38u + 1u);
    EXPECT_EQ(lines[0], "自=T=100,L=10");
    // The filing date becomes the two-digit era year followed by MMDD, such as 21 and 0310 for
    // 2009-03-10. The year field gets the era year of the fiscal start.
    EXPECT_EQ(lines[2], "日付=T=120,L=10,P=40,D=" + std::to_string(eraYear(20090310) / 10) +
                            std::to_string(eraYear(20090310) % 10) + "0310");
    EXPECT_EQ(lines[3], "年=T=130,D=" + std::to_string(eraYear(20080101)));
    EXPECT_EQ(lines[4], "住所=T=140,D=東京都千代田区");
    // An ASCII comma in data would split the value, so it is written as a full-width comma. The
    // empty office phone still gets an empty D=.
    EXPECT_EQ(lines[6], "屋号=T=160,D=山田，鍼灸院");
    EXPECT_EQ(lines[9], "事務所電話=T=190,D=");
    EXPECT_EQ(lines[10], "金額欄1=S=1,E=10");
    EXPECT_EQ(lines[11], "1=,4080000");
    // Statement lines with no amount in the grid get nothing after the comma. The last line uses
    // the grid text stripped to digits.
    EXPECT_EQ(lines[11 + 4], "5=,") << "an empty line has no amount";
    EXPECT_EQ(lines[11 + 5], "6=,80000");
    EXPECT_EQ(lines[11 + 27], "28=,");
    EXPECT_EQ(lines[11 + 37], "38=," + digitsText(statement.cell(38, 3)));
    // The family employees with months only.
    EXPECT_EQ(lines[49], "A=山田花子,40,配偶者,12");

    const FormData back = settlementFormData(kLayout, 2, inputs);
    const std::vector<std::string> backLines = splitLines(back.text);
    // The back has its 6 field lines plus one rent line; the empty second rent record gives no
    // line. 地代家賃氏名 and the shared 住所 get no D= part.
    ASSERT_EQ(backLines.size(), 7u);
    EXPECT_EQ(backLines[0], "収入1=T=10,D=4080000");
    EXPECT_EQ(backLines[3], "仕入2=T=40,D=80000");
    EXPECT_EQ(backLines[4], "地代家賃氏名=T=50");
    EXPECT_EQ(backLines[5], "住所=T=140") << "the front's layout";
    // The rent line holds name, address and use, then an empty slot, then the amount twice.
    EXPECT_EQ(backLines[6], "A=大家，一郎,東京都,店舗,,120000,120000");
    EXPECT_EQ(formPrintNotice(2), "決算_裏の印刷プレビュー\r\n1枚目が提出用で2枚目が控えになっています");
}

// The special circumstances as the window shows them go on the front, one data line per line.
TEST(SettlementForm, TheSpecialCircumstancesGoOnTheFront) {
    const std::string layout = testing::shippedFormLayout();
    FormInputs inputs;
    inputs.filingDate = 20090310;
    inputs.fiscalYearStart = 20080101;
    // The memo is split at newlines, with commas and = kept as they are. An inner blank line stays
    // as an empty line, and trailing blank lines are dropped. The back never carries the memo, and
    // an empty memo writes no memo lines.
    inputs.memo = "台風で,4月は休業\n\n5月=再開\n\n";
    const FormData front = settlementFormData(layout, 1, inputs);
    EXPECT_NE(("," + front.fieldList + ",").find(",特殊事情,"), std::string::npos) << front.fieldList;
    const std::vector<LayoutLine> lines = layoutLines(front.text);
    auto valueOf = [&](int n) {
        const LayoutLine* line = findLayoutLine(lines, memoLineName(n));
        return line ? line->value : std::string("(none)");
    };
    EXPECT_EQ(valueOf(1), "台風で,4月は休業");
    EXPECT_EQ(valueOf(2), "");
    EXPECT_EQ(valueOf(3), "5月=再開");
    EXPECT_EQ(valueOf(4), "(none)") << "blank lines at the end";
    EXPECT_EQ(settlementFormData(layout, 2, inputs).text.find("特殊事情"), std::string::npos);
    inputs.memo.clear();
    EXPECT_EQ(settlementFormData(layout, 1, inputs).text.find(memoLineName(1)), std::string::npos);
}

// The era words and the year on the form follow the dates: the return is named by the era of the
// year's last day (令和元年分 for 2019), the filing date by its own day; the images carry no era.
TEST(SettlementForm, TheEraOnTheFormFollowsTheDates) {
    const std::string layout = testing::shippedFormLayout();
    struct Case {
        int year;
        int filed;
        const char* yearText;
        const char* yearEra;
        const char* filedDigits;
        const char* filedEra;
    } cases[] = {
        {1988, 19890107, "63", "昭和", "640107", "昭和"},
        {1988, 19890310, "63", "昭和", "010310", "平成"},
        {1989, 19890107, "元", "平成", "640107", "昭和"},
        {1989, 19890108, "元", "平成", "010108", "平成"},
        {1989, 19900315, "元", "平成", "020315", "平成"},
        {2008, 20090310, "20", "平成", "210310", "平成"},
        {2018, 20190430, "30", "平成", "310430", "平成"},
        {2018, 20190501, "30", "平成", "010501", "令和"},
        {2019, 20190430, "元", "令和", "310430", "平成"},
        {2019, 20200316, "元", "令和", "020316", "令和"},
        {2020, 20210315, "2", "令和", "030315", "令和"},
        {2026, 20270315, "8", "令和", "090315", "令和"},
    };
    const std::vector<LayoutLine> fields = layoutLines(layout);
    auto placeOf = [&](std::string_view name) { return parseFieldLayout(findLayoutLine(fields, name)->value); };
    // A 1×1 image serves as both page backgrounds.
    const RasterImage blank{1, 1, {255, 255, 255, 0}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.year) + " filed " + std::to_string(c.filed);
        FormInputs inputs;
        inputs.filingDate = c.filed;
        inputs.fiscalYearStart = makeDate(c.year, 1, 1);
        const FormData data = settlementFormData(layout, 1, inputs);
        const std::vector<LayoutLine> lines = layoutLines(data.text);
        auto dataOf = [&](std::string_view name) { return parseFieldLayout(findLayoutLine(lines, name)->value).data; };
        EXPECT_EQ(dataOf("年分"), c.yearText) << what;
        EXPECT_EQ(dataOf(kYearEraField), c.yearEra) << what;
        EXPECT_EQ(dataOf("日付"), c.filedDigits) << what;
        EXPECT_EQ(dataOf(kFilingEraField), c.filedEra) << what;
        // On paper, on the copy to hand in and on the user's copy alike.
        const FormPrintout printout(data.text, data.fieldList, 1, blank, blank);
        for (const int page : {1, 2}) {
            RecordingCanvas canvas;
            printout.drawPage(page, canvas, PageColours::Printer);
            // A field is found by a text call at its top and at its left edge plus piece × pitch.
            // The date prints in pieces, and piece 0 holds the two era-year digits.
            auto printedAt = [&](std::string_view name, int piece = 0) {
                const FieldLayout at = placeOf(name);
                for (const DrawCall& call : canvas.texts())
                    if (call.x == at.left + piece * at.pitch && call.y == at.top) return call.text;
                return std::string("(nothing)");
            };
            EXPECT_EQ(printedAt(kYearEraField), c.yearEra) << what;
            EXPECT_EQ(printedAt("年分"), c.yearText) << what;
            EXPECT_EQ(printedAt(kFilingEraField), c.filedEra) << what;
            EXPECT_EQ(printedAt("日付"), std::string(c.filedDigits).substr(0, 2)) << what;
        }
    }
    // Only the front carries the year.
    FormInputs backInputs;
    backInputs.filingDate = 20090310;
    backInputs.fiscalYearStart = 20080101;
    // With the 2009 filing date, a front would carry 平成. The back's text must contain no era word
    // at all.
    EXPECT_EQ(settlementFormData(layout, 2, backInputs).text.find("平成"), std::string::npos);
}

// ---- the year update ----

TEST(YearUpdate, PlanMemoAndQuestions) {
    YearFixture year;
    // The fixture's period 1 is 2008, so the plan is period 2, named 2009 and running from 1
    // January to 31 December.
    const YearUpdatePlan plan = planYearUpdate(year.store.period());
    EXPECT_EQ(plan.oldPeriod, 1);
    EXPECT_EQ(plan.newPeriod, 2);
    EXPECT_EQ(plan.newYearName, "2009");
    EXPECT_EQ(plan.newStart, 20090101);
    EXPECT_EQ(plan.newEnd, 20091231);
    EXPECT_EQ(yearUpdateMemo(plan),
              "年度更新\r\n現在の会計期間\r\n 2008年 1月 1日～2008年12月31日\r\n\r\n"
              "※実行ボタンをクリックすると、下の期間に更新されます\r\n\r\n更新後の会計期間\r\n"
              " 2009年 1月 1日～2009年12月31日\r\n");
    // An update run on or before the old year's last day counts as mid-period; 2 March 2009 does
    // not.
    EXPECT_TRUE(updateIsMidPeriod(plan, 20081220));
    EXPECT_TRUE(updateIsMidPeriod(plan, 20081231));
    EXPECT_FALSE(updateIsMidPeriod(plan, 20090302));
    EXPECT_EQ(yearFolderExistsMessage(plan), "年度更新のフォルダ(2009)がありますので更新が出来ません");
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? readBytes(entry.path()) : "<dir>";
    return files;
}

// Sorted names make the comparison independent of directory order and reveal any staging folder
// left behind.
std::vector<std::string> homeEntries(const fs::path& home) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Cash closes 2008 at 100,000 + 50,000 − 30,000 = 120,000. The 7,000 entry dated 2009 is outside
// the old year, so it does not count. A password and chart link are set so the tests can check
// that the new year drops them. The control row is re-read so the store holds the written values.
struct UpdateBooks : Books {
    UpdateBooks() {
        year.setOpeningBalance(id("現金"), 100000);
        add(20080310, "現金", "売上", 50000);
        add(20080420, "消耗品費", "現金", 30000);
        add(20090115, "現金", "売上", 7000); // dated in the new year, entered in the old
        writeStoredPassword(year.db(), "pbkdf2-sha256$1$c2FsdA$ZGlnZXN0");
        writeChartLink(year.db(), true);
        storeDependants(year.db(), {{dependant("山田花子", "配偶者", 19680405, 12, true)}});
        createSettlementRecord(year.db(), 20090310);
        year.store.readControlRow();
    }
    YearUpdateRequest request() {
        // The remaining members are value-initialised; tests set progress or beforeStep
        // afterwards.
        return {year.paths.dataRoot(), testing::kDefaultTablePassword, testing::shippedChart(),
                planYearUpdate(year.store.period()), {}, {}};
    }
};

TEST(YearUpdate, CarriesTheBalancesAndMakesACleanNewYear) {
    UpdateBooks books;
    const fs::path root = books.year.paths.dataRoot();
    const auto oldYear = snapshot(root / "2008");
    int copies = 0;
    YearUpdateRequest request = books.request();
    // The progress callback always returns true to continue and counts how many times it is
    // called.
    request.progress = [&](std::uintmax_t, std::uintmax_t) { return ++copies > 0; };
    const YearUpdateResult result = runYearUpdate(request);
    EXPECT_GT(copies, 1);
    // Cash opens 2009 at 120,000. The single entry dated 2009-01-15 is carried into the new year.
    EXPECT_EQ(result.openingBalances.at(books.id("現金")), 120000);
    EXPECT_EQ(result.keptEntries, 1);
    EXPECT_EQ(snapshot(root / "2008"), oldYear) << "the old year is not changed";
    EXPECT_EQ(homeEntries(books.year.home.path()), (std::vector<std::string>{"sinkokudat"}))
        << "no staging folder is left";
    // The settings file is written in CP932. Period 1 becomes locked and period 2 editable.
    EXPECT_EQ(fromCp932(readBytes(root / "SuitouSet.ini")),
              "[会計セット]\r\n会期=2\r\n\r\n[1]\r\nデータ=2008\r\n更新=不可\r\n期首金額更新=不可\r\n"
              "\r\n[2]\r\nデータ=2009\r\n更新=可\r\n期首金額更新=不可\r\n");

    YearStore next(books.year.paths, testing::kDefaultTablePassword);
    next.switchToYear(2);
    EXPECT_TRUE(next.period().editable);
    EXPECT_EQ(next.period().yearName, "2009");
    EXPECT_EQ(next.control().dataYear, 2009);
    // The new year starts with no stored password, the chart link off and income items at 0. The
    // carried entry is its only entry of any kind.
    EXPECT_EQ(next.control().storedPassword, "") << "no start-up password in the new year";
    EXPECT_FALSE(next.control().chartLink);
    EXPECT_EQ(next.accounts().openingBalance(1, books.id("現金")), 120000);
    EXPECT_EQ(scalar(next.db(), "SELECT IFNULL(KisyuKingaku1,0) FROM KamokuTable WHERE KamokuName='売上'"), 0);
    const std::vector<EntryRecord> entries = entriesOfItem(next.db(), 20090101, 20091231, books.id("現金"), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].date, 20090115);
    EXPECT_EQ(scalar(next.db(), "SELECT count(*) FROM SiwakeTable WHERE PASSWORDCHK=0"), 1);
    // The dependants and their months come along; the old year's filing date and memo do not.
    EXPECT_EQ(readDependants(next.db()).at(0).months, 12);
    EXPECT_FALSE(readSettlementRecord(next.db()).stored);
    // The entry of 15 January stays in the old year too, and its balance there is unchanged.
    EXPECT_EQ(scalar(books.year.db(), "SELECT count(*) FROM SiwakeTable WHERE Hizuke=20090115"), 1);

    // A second update from the same year finds the folder.
    EXPECT_THROW(runYearUpdate(books.request()), YearFolderExistsError);
}

TEST(YearUpdate, ClosingBalancesAgreeWithTheCashBook) {
    UpdateBooks books;
    books.add(20080501, "現金", "治療費売上", 9000);
    books.add(20080502, "普通預金", "現金", 20000);
    // For each chart-link setting, the carried balances must equal the balance before 2009-01-01.
    // For cash that is 120,000 + 9,000 − 20,000 = 109,000.
    for (const bool link : {true, false}) {
        writeChartLink(books.year.db(), link);
        books.year.store.readControlRow();
        const auto balances = closingBalances(books.year.db(), books.year.store.accounts(), 20080101,
                                              20081231, books.year.store.excludedItem());
        for (const char* name : {"現金", "普通預金", "元入金"}) {
            const KamokuType* item = books.year.store.accounts().findItem(books.id(name));
            ASSERT_NE(item, nullptr);
            const BalanceQuery query{item->classNumber, item->id, item->debitSide, 20080101,
                                     books.year.store.excludedItem()};
            EXPECT_EQ(balances.at(item->id),
                      balanceBefore(books.year.db(), books.year.store.accounts(), 20090101, query))
                << name << " link " << link;
        }
        EXPECT_EQ(balances.count(books.id("売上")), 0u) << "income items start the year at 0";
    }
}

TEST(YearUpdate, AFailureAtAnyStepLeavesEverythingAsItWas) {
    // Each step fails in turn through beforeStep, with a fresh year built each time. The FileError
    // must come back wrapped in a YearUpdateError that names the cause and says the data is
    // unchanged. The data root must be byte-identical, no staging must be left, and a rerun must
    // then succeed.
    for (const YearUpdateStep failing : {YearUpdateStep::Copy, YearUpdateStep::Balances, YearUpdateStep::NewYear,
                                         YearUpdateStep::Check, YearUpdateStep::Move, YearUpdateStep::Settings}) {
        UpdateBooks books;
        const fs::path root = books.year.paths.dataRoot();
        const auto before = snapshot(root);
        YearUpdateRequest request = books.request();
        request.beforeStep = [&](YearUpdateStep step) {
            if (step == failing) throw FileError("ディスクがいっぱいです");
        };
        try {
            runYearUpdate(request);
            ADD_FAILURE() << "no error at step " << int(failing);
        } catch (const YearUpdateError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("元のまま"), std::string::npos) << text;
            EXPECT_NE(text.find("ディスクがいっぱいです"), std::string::npos) << text;
        }
        EXPECT_EQ(snapshot(root), before) << "step " << int(failing);
        EXPECT_EQ(homeEntries(books.year.home.path()), (std::vector<std::string>{"sinkokudat"}));
        // And the update then works.
        EXPECT_NO_THROW(runYearUpdate(books.request())) << "step " << int(failing);
    }
}

TEST(YearUpdate, CancelledCopyAndExistingFolder) {
    UpdateBooks books;
    const fs::path root = books.year.paths.dataRoot();
    const auto before = snapshot(root);
    YearUpdateRequest request = books.request();
    // The call with done = 0 continues and any later call cancels, so the update stops partway
    // through the copy yet changes nothing.
    request.progress = [](std::uintmax_t done, std::uintmax_t) { return done == 0; };
    EXPECT_THROW(runYearUpdate(request), YearUpdateCancelled);
    EXPECT_EQ(snapshot(root), before);
    EXPECT_EQ(homeEntries(books.year.home.path()), (std::vector<std::string>{"sinkokudat"}));

    // An empty 2009 folder is enough to refuse the update. The folder is left in place and nothing
    // else changes.
    fs::create_directories(root / "2009");
    const auto withFolder = snapshot(root);
    try {
        runYearUpdate(books.request());
        ADD_FAILURE() << "an existing folder must stop the update";
    } catch (const YearFolderExistsError& error) {
        EXPECT_EQ(std::string(error.what()), "年度更新のフォルダ(2009)がありますので更新が出来ません");
    }
    EXPECT_EQ(snapshot(root), withFolder);
}

} // namespace
} // namespace tobira
