/*
 * Tests the opening-balance sheet built from a year's cached accounts. The checks cover which
 * balance-sheet items it lists, with their group, side and total row, and how it takes or refuses
 * a typed amount. They also cover the width it reserves for amounts and how registerChanges writes
 * only the changed rows, all or nothing, while reporting items deleted meanwhile. Cursor guidance,
 * spoken position readings and arrow-key moves are checked through guidedColumn,
 * balancePositionReading, balanceUpDown and balanceLeftRight. Every test makes its sheet after the
 * fixture has set its balances, so a fresh sheet starts from those amounts.
 */
#include "accounts/opening_balances.h"

#include "support/year_fixture.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

using testing::scalar;
using testing::YearFixture;

// A year with a few opening balances, and the sheet made from its cache.
struct Balances : YearFixture {
    // The four balances total 15,000 on each side: debit 現金 12,000 + 普通預金 3,000, credit 買掛金 2,000
    // + 元入金 13,000. The totals, the refused-answer cases and the readings below all rely on these
    // numbers.
    Balances() {
        setOpeningBalance(item("現金"), 12000);
        setOpeningBalance(item("普通預金"), 3000);
        setOpeningBalance(item("買掛金"), 2000);
        setOpeningBalance(item("元入金"), 13000);
    }
    // Item rows are numbered from 1 to itemCount, so the total row is never searched. A name that
    // is not listed throws, which the tests use to prove an item is left out.
    int rowOf(const OpeningBalanceSheet& sheet, std::string_view name) const {
        for (int r = 1; r <= sheet.itemCount(); ++r)
            if (sheet.item(r).name == name) return r;
        throw std::runtime_error("no row " + std::string(name));
    }
    // Reads the amount straight from KamokuTable, bypassing the sheet and the caches. IFNULL turns
    // a NULL balance into 0, so this alone cannot tell a stored 0 from NULL.
    std::int64_t stored(std::string_view name) {
        Statement row = db().prepare("SELECT IFNULL(KisyuKingaku1, 0) FROM KamokuTable WHERE KamokuName=?");
        row.bind(1, std::string(name)).step();
        return row.integer(0);
    }
};

TEST(OpeningBalances, BalanceSheetItemsInUseWithGroupWordsAndSides) {
    Balances year;
    // An item not in use is left out and keeps its balance.
    year.setOpeningBalance(year.item("敷金"), 500);
    // The caches are reloaded after the direct SQL update so that store.accounts(), which the
    // sheet is built from, sees 敷金 out of use.
    year.db().run("UPDATE KamokuTable SET siyochk=0 WHERE KamokuName='敷金'");
    year.store.loadCaches();
    const OpeningBalanceSheet sheet(year.store.accounts());
    // There are two more rows than items; the total row is one of them.
    EXPECT_EQ(sheet.itemCount(), 25);
    EXPECT_EQ(sheet.rowCount(), 27);
    EXPECT_THROW(year.rowOf(sheet, "敷金"), std::runtime_error);
    EXPECT_THROW(year.rowOf(sheet, "売上"), std::runtime_error) << "income items are never listed";

    struct Expected {
        const char* name;
        const char* group;
        const char* debit;
        const char* credit;
    };
    // A debit-side item shows its amount in the debit column and leaves credit empty, and a
    // credit-side item does the reverse. An item with no balance still shows 0 on its own side, as
    // 土地 and 未払費用 do.
    const Expected rows[] = {
        {"現金", "資産", "12,000", ""},   {"普通預金", "資産", "3,000", ""}, {"土地", "資産", "0", ""},
        {"買掛金", "負債", "", "2,000"}, {"未払費用", "負債", "", "0"},     {"元入金", "資本", "", "13,000"},
    };
    for (const Expected& e : rows) {
        const int r = year.rowOf(sheet, e.name);
        EXPECT_EQ(sheet.cell(r, kBalanceGroup), e.group) << e.name;
        EXPECT_EQ(sheet.cell(r, kBalanceName), e.name);
        EXPECT_EQ(sheet.cell(r, kBalanceDebit), e.debit) << e.name;
        EXPECT_EQ(sheet.cell(r, kBalanceCredit), e.credit) << e.name;
        EXPECT_EQ(sheet.cell(r, kBalanceMark), "") << e.name;
    }
    EXPECT_EQ(sheet.item(1).name, "現金");
    EXPECT_EQ(sheet.cell(sheet.totalRow(), kBalanceGroup), "合計");
    // Debit is 12,000 + 3,000 = 15,000 and credit is 2,000 + 13,000 = 15,000. 敷金's 500 is not
    // counted because the item is not listed.
    EXPECT_EQ(sheet.cell(sheet.totalRow(), kBalanceDebit), "15,000");
    EXPECT_EQ(sheet.cell(sheet.totalRow(), kBalanceCredit), "15,000");
    EXPECT_EQ(sheet.header(kBalanceDebit), "期首残高");
    EXPECT_EQ(sheet.header(kBalanceCredit), "期首残高");
    // A freshly built sheet is not dirty, even though the fixture had changed balances before it
    // was made.
    EXPECT_FALSE(sheet.dirty());
}

TEST(OpeningBalances, AnswersOfTheDialog) {
    const std::string refusalEnd =
        "」は期首金額になりません。\r\n期首金額は13桁までの整数で入力してください(マイナスの金額は先頭に-を付けます)";
    struct Case {
        std::string answer;
        std::string cell;  // the 現金 cell afterwards
        std::int64_t debitTotal;
        bool refused;
    };
    // Every case starts from 現金 at 12,000, and the debit total is 普通預金's 3,000 plus the new cash
    // amount: -5000 gives 3,000 - 5,000 = -2,000, and " 42 " gives 3,042. Accepted answers are
    // trimmed and lose leading zeros, and an empty answer clears the cell, which counts as 0.
    // Thirteen digits is the limit, so fourteen or twenty digits are refused. Commas, a lone minus
    // sign or an inner minus are refused too. A refused answer leaves 12,000 and both totals at
    // 15,000.
    const Case cases[] = {
        {"-5000", "-5,000", -2000, false},
        {"", "", 3000, false},
        {" 42 ", "42", 3042, false},
        {"0012", "12", 3012, false},
        {"9999999999999", "9,999,999,999,999", 10'000'000'002'999, false},
        {"abc", "12,000", 15000, true},
        {"1-2", "12,000", 15000, true},
        {"-", "12,000", 15000, true},
        {"1,000", "12,000", 15000, true},
        {"10000000000000", "12,000", 15000, true},
        {"99999999999999999999", "12,000", 15000, true},
    };
    for (const Case& c : cases) {
        Balances year;
        OpeningBalanceSheet sheet(year.store.accounts());
        const int cash = year.rowOf(sheet, "現金");
        // The dialog text is the bare digits, without separators.
        EXPECT_EQ(sheet.inputText(cash), "12000");
        const std::string refusal = sheet.takeAnswer(cash, c.answer);
        // A refusal quotes the trimmed answer after 「 and before the fixed ending. An accepted
        // answer returns an empty string.
        EXPECT_EQ(refusal, c.refused ? "「" + trim(c.answer) + refusalEnd : "")
            << c.answer;
        EXPECT_EQ(sheet.cell(cash, kBalanceDebit), c.cell) << c.answer;
        EXPECT_EQ(sheet.debitTotal(), c.debitTotal) << c.answer;
        EXPECT_EQ(sheet.creditTotal(), 15000) << c.answer;
        // Only an accepted answer makes the sheet dirty and puts 変更 in the mark column of that
        // row.
        EXPECT_EQ(sheet.dirty(), !c.refused) << c.answer;
        EXPECT_EQ(sheet.cell(cash, kBalanceMark), c.refused ? "" : "変更") << c.answer;
    }
    // The dialog starts from the cell's digits and minus sign, or "0" for an empty cell.
    Balances year;
    OpeningBalanceSheet sheet(year.store.accounts());
    const int payable = year.rowOf(sheet, "買掛金");
    // A credit item takes the same signed answer in its credit column: 15,000 - 2,000 - 1,234 =
    // 11,766.
    sheet.takeAnswer(payable, "-1234");
    EXPECT_EQ(sheet.cell(payable, kBalanceCredit), "-1,234");
    EXPECT_EQ(sheet.inputText(payable), "-1234");
    EXPECT_EQ(sheet.creditTotal(), 11766);
    sheet.takeAnswer(payable, "");
    // After an empty answer clears the cell, the dialog offers 0 rather than an empty text.
    EXPECT_EQ(sheet.inputText(payable), "0");
}

TEST(OpeningBalances, WidestAmountCoversTheLargestAmountAndTheTotals) {
    Balances year;
    OpeningBalanceSheet sheet(year.store.accounts());
    // Before any change the widest text is the widest single amount an answer can give: thirteen
    // nines with separators and a minus sign.
    EXPECT_EQ(sheet.widestAmountText(), "-9,999,999,999,999") << "room for any amount the dialog takes";
    sheet.takeAnswer(year.rowOf(sheet, "現金"), "9999999999999");
    sheet.takeAnswer(year.rowOf(sheet, "普通預金"), "9999999999999");
    // Two thirteen-digit debit amounts sum to 19,999,999,999,998, which is wider than any single
    // amount, so the total sets the width. The minus sign is included even though the total is
    // positive.
    EXPECT_EQ(sheet.widestAmountText(), "-19,999,999,999,998");
    sheet.takeAnswer(year.rowOf(sheet, "現金"), "-9999999999999");
    sheet.takeAnswer(year.rowOf(sheet, "普通預金"), "-9999999999999");
    // Negating both amounts gives the same text, since a sign is always allowed for.
    EXPECT_EQ(sheet.widestAmountText(), "-19,999,999,999,998");
}

// Three rows change through answers, and nothing reaches the table until registerChanges. Only
// those three rows are then written, so the 777 written on 元入金 meanwhile survives.
TEST(OpeningBalances, RegisterWritesTheChangedRowsOnly) {
    Balances year;
    OpeningBalanceSheet sheet(year.store.accounts());
    sheet.takeAnswer(year.rowOf(sheet, "現金"), "5000");
    sheet.takeAnswer(year.rowOf(sheet, "普通預金"), "");
    sheet.takeAnswer(year.rowOf(sheet, "買掛金"), "-200");
    EXPECT_EQ(year.stored("現金"), 12000) << "nothing is written before registering";
    // Written elsewhere meanwhile, on a row the sheet did not change: it stays.
    year.db().run("UPDATE KamokuTable SET KisyuKingaku1=777 WHERE KamokuName='元入金'");
    // An empty result means that no changed item had gone missing.
    EXPECT_TRUE(sheet.registerChanges(year.db()).empty());
    EXPECT_EQ(year.stored("現金"), 5000);
    EXPECT_EQ(year.stored("普通預金"), 0);
    // The cleared 普通預金 is stored as 0, not NULL; stored() alone could not tell these apart because
    // of its IFNULL.
    EXPECT_EQ(scalar(year.db(), "SELECT KisyuKingaku1 IS NOT NULL FROM KamokuTable WHERE KamokuName='普通預金'"), 1)
        << "a cleared amount is stored as 0";
    EXPECT_EQ(year.stored("買掛金"), -200);
    EXPECT_EQ(year.stored("元入金"), 777);
    // A successful register clears dirty.
    EXPECT_FALSE(sheet.dirty());
}

TEST(OpeningBalances, RegisterIsAllOrNothingAndSkipsItemsGoneElsewhere) {
    Balances year;
    // The temporary trigger aborts any update that sets 666, so the write for 普通預金 fails after the
    // one for 現金.
    year.db().exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON kamoku.KamokuTable"
                   " WHEN NEW.KisyuKingaku1=666 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    OpeningBalanceSheet sheet(year.store.accounts());
    sheet.takeAnswer(year.rowOf(sheet, "現金"), "5000");
    sheet.takeAnswer(year.rowOf(sheet, "普通預金"), "666");
    // The failure throws DatabaseError and 現金 keeps 12,000, so no row of the batch is kept. The
    // sheet stays dirty, and its changes can be registered again.
    EXPECT_THROW(sheet.registerChanges(year.db()), DatabaseError);
    EXPECT_EQ(year.stored("現金"), 12000);
    EXPECT_TRUE(sheet.dirty());

    // The second sheet changes 商品 and 現金, and then 商品 is deleted directly in the table.
    // Registering skips 商品, returns its name and still writes 現金.
    OpeningBalanceSheet other(year.store.accounts());
    other.takeAnswer(year.rowOf(other, "商品"), "900");
    other.takeAnswer(year.rowOf(other, "現金"), "100");
    year.db().run("DELETE FROM KamokuTable WHERE KamokuName='商品'");
    const std::vector<std::string> missing = other.registerChanges(year.db());
    EXPECT_EQ(missing, std::vector<std::string>{"商品"});
    EXPECT_EQ(year.stored("現金"), 100);
    // balanceRegisterReport turns the returned names into the message shown to the user, each name
    // in 「」 after the fixed first line.
    EXPECT_EQ(balanceRegisterReport(missing),
              "次の科目は、ほかで削除されていたため期首金額を登録しませんでした。\r\n「商品」");
}

TEST(OpeningBalances, CursorNeverRestsOnTheAmountColumnThatDoesNotApply) {
    Balances year;
    const OpeningBalanceSheet sheet(year.store.accounts());
    // Columns run 0 group, 1 name, 2 debit, 3 credit. 現金 is a debit item, 買掛金 a credit item, and
    // totalRow follows the last item.
    const int debit = year.rowOf(sheet, "現金"), credit = year.rowOf(sheet, "買掛金"), total = sheet.totalRow();
    struct Case {
        const char* what;
        int fromRow, fromColumn, row, column, expected;
    };
    // guidedColumn returns the column the cursor lands on after a move from (fromRow, fromColumn)
    // to (row, column). A debit item cannot rest on the credit column, so 3 falls back to 2. A
    // credit item skips the debit column in the direction of travel: from 1 it goes on to 3, from
    // 3 back to 1. The name column and the total row keep whatever column was asked for.
    const Case cases[] = {
        {"debit item onto its column", debit, 1, debit, 2, 2},
        {"debit item onto the credit column", debit, 2, debit, 3, 2},
        {"credit item rightwards over the debit column", credit, 1, credit, 2, 3},
        {"credit item leftwards over the debit column", credit, 3, credit, 2, 1},
        {"credit item clicked on the debit column", credit, 0, credit, 2, 3},
        {"down from a debit amount to a credit item", credit - 1, 2, credit, 2, 3},
        {"up from a credit amount to a debit item", debit + 1, 3, debit, 3, 2},
        {"names stay names", debit, 1, credit, 1, 1},
        {"the total row keeps the column", credit, 3, total, 3, 3},
        {"from the total row onto a credit item", total, 2, total - 1, 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guidedColumn(sheet, c.fromRow, c.fromColumn, c.row, c.column), c.expected) << c.what;
}

TEST(OpeningBalances, ReadOutsAndMoves) {
    Balances year;
    const OpeningBalanceSheet sheet(year.store.accounts());
    const int cash = year.rowOf(sheet, "現金"), payable = year.rowOf(sheet, "買掛金"), total = sheet.totalRow();
    // A reading names the column, then the value. The name column adds the item's amount. On the
    // total row, columns 0 and 1 read both totals, while columns 2 and 3 read only their own side.
    EXPECT_EQ(balancePositionReading(sheet, cash, 0), "科目分類 資産");
    EXPECT_EQ(balancePositionReading(sheet, cash, 1), "科目名 現金 12,000");
    EXPECT_EQ(balancePositionReading(sheet, payable, 3), "買掛金 2,000");
    EXPECT_EQ(balancePositionReading(sheet, total, 0), "合計 資産合計 15,000 負債合計 15,000");
    EXPECT_EQ(balancePositionReading(sheet, total, 1), "合計 資産合計 15,000 負債合計 15,000");
    EXPECT_EQ(balancePositionReading(sheet, total, 2), "合計 資産合計 15,000");
    EXPECT_EQ(balancePositionReading(sheet, total, 3), "合計 負債合計 15,000");

    struct Move {
        const char* what;
        bool vertical;
        int row, column;
        bool backward;
        int toRow, toColumn;
        std::string text;
    };
    // A move that cannot go on stays in place and puts an edge word before the cell's reading:
    // ｳｴﾊｼ at the top, ｼﾀﾊｼ at the bottom, ﾋﾀﾞﾘﾊｼ on the left and ﾐｷﾞﾊｼ on the right. Horizontal
    // moves into an amount read the 期首残高 header with the amount. Moves onto a credit item skip the
    // debit column, as guidedColumn does. On the total row, the name column reads 合計 with a
    // trailing space.
    const Move moves[] = {
        {"up at the top", true, 1, 0, true, 1, 0, "ｳｴﾊｼ 科目分類 資産"},
        {"down on the names", true, 1, 1, false, 2, 1, "科目名 普通預金 3,000"},
        {"down onto a credit item", true, payable - 1, 2, false, payable, 3, "買掛金 2,000"},
        {"down onto the total row", true, total - 1, 3, false, total, 3, "合計 負債合計 15,000"},
        {"down at the bottom", true, total, 0, false, total, 0, "ｼﾀﾊｼ 合計 資産合計 15,000 負債合計 15,000"},
        {"left at the edge", false, cash, 0, true, cash, 0, "ﾋﾀﾞﾘﾊｼ 科目分類 資産"},
        {"right onto the debit amount", false, cash, 1, false, cash, 2, "期首残高 12,000"},
        {"right past a debit amount", false, cash, 2, false, cash, 2, "ﾐｷﾞﾊｼ 期首残高 12,000"},
        {"right over the debit column", false, payable, 1, false, payable, 3, "期首残高 2,000"},
        {"left over the debit column", false, payable, 3, true, payable, 1, "科目名 買掛金"},
        {"right at the edge", false, payable, 3, false, payable, 3, "ﾐｷﾞﾊｼ 期首残高 2,000"},
        {"total row, names", false, total, 0, false, total, 1, "合計 "},
        {"total row, debit", false, total, 1, false, total, 2, "資産合計 15,000"},
        {"total row, credit", false, total, 2, false, total, 3, "負債合計 15,000"},
        {"total row, edge", false, total, 3, false, total, 3, "ﾐｷﾞﾊｼ 負債合計 15,000"},
    };
    for (const Move& m : moves) {
        const BalanceMove to = m.vertical ? balanceUpDown(sheet, m.row, m.column, m.backward)
                                          : balanceLeftRight(sheet, m.row, m.column, m.backward);
        EXPECT_EQ(to.row, m.toRow) << m.what;
        EXPECT_EQ(to.column, m.toColumn) << m.what;
        EXPECT_EQ(to.text, m.text) << m.what;
    }
}

TEST(OpeningBalances, YearWithoutBalanceSheetItemsHasOnlyTheTotalRow) {
    YearFixture year;
    // All items with Kamokubun of 8 or less are taken out of use, and the caches are reloaded. Row
    // 1 is then the total row, so nothing counts as an item row.
    year.db().run("UPDATE KamokuTable SET siyochk=0 WHERE Kamokubun<=8");
    year.store.loadCaches();
    OpeningBalanceSheet sheet(year.store.accounts());
    EXPECT_EQ(sheet.totalRow(), 1);
    EXPECT_FALSE(sheet.isItemRow(1));
    // Moving up from the only row reports the top edge and reads the debit total of 0. Registering
    // with no items writes nothing and reports nothing missing.
    EXPECT_EQ(balanceUpDown(sheet, 1, 2, true).text, "ｳｴﾊｼ 合計 資産合計 0");
    EXPECT_TRUE(sheet.registerChanges(year.db()).empty());
}

} // namespace
} // namespace tobira
