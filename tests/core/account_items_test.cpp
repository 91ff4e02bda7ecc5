/*
 * Tests the account-items editor and the functions around it: class listing, row order, delete
 * refusals and outcomes, access keys, the shown check, renaming, menu states, registering, removal
 * of incomplete rows, name length, and grid read-outs with cursor moves. Each test builds its own
 * YearFixture on the shipped chart, so no test depends on another's edits. Items adds an editor
 * loaded on one class, and stored() snapshots the item table so that tests can prove nothing was
 * written before registering.
 */
#include "accounts/account_items.h"
#include "cashbook/cash_book_session.h"
#include "cashbook/entry_form_logic.h"

#include "support/year_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tobira {
namespace {

using testing::scalar;
using testing::YearFixture;
namespace words = account_items_words;

// A year with the shipped chart and an editor on one of its classes.
struct Items : YearFixture {
    // editor is a member, so it is constructed after the YearFixture base and db() is already open
    // when it is built. Loading in the body lets tests reload another class on the same year
    // later.
    explicit Items(int classNumber = 3, bool chartLink = false) : editor(db(), chartLink) { load(classNumber); }
    // The class's debit side comes from the store's caches, so a test that changes the table must
    // call loadCaches before reloading.
    void load(int classNumber) { editor.load(classNumber, store.accounts().classOf(classNumber).debitSide); }
    // The grid row of the item with this name.
    int rowOf(std::string_view name) const {
        // Grid rows are 1-based: row(r) for r from 1 through rows().size() covers every row.
        for (int r = 1; r <= static_cast<int>(editor.rows().size()); ++r)
            if (editor.row(r)->name == name) return r;
        // An unknown name throws instead of returning a row number, so a misspelt name fails the
        // test rather than editing some other row.
        throw std::runtime_error("no row " + std::string(name));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const ItemRow& row : editor.rows()) out.push_back(row.name);
        return out;
    }
    // Every stored item as name, shown, key; compared before and after edits.
    std::vector<std::string> stored() {
        // IFNULL turns a NULL key into '' so each row always concatenates to text. Ordering by id
        // makes two snapshots comparable element by element.
        Statement rows = db().prepare("SELECT Kamokuid, KamokuName, HyoujiChk, IFNULL(\"Key\",'') FROM KamokuTable"
                                      " ORDER BY Kamokuid");
        std::vector<std::string> out;
        while (rows.step())
            out.push_back(rows.text(0) + "," + rows.text(1) + "," + rows.text(2) + "," + rows.text(3));
        return out;
    }
    AccountItemsEditor editor;
};

TEST(AccountItems, ListsTheShownClassesFromTwoAndLoadsItemsInCacheOrder) {
    Items year;
    std::vector<int> listed;
    for (const ListedClass& c : listedClasses(year.store.accounts())) listed.push_back(c.number);
    // Only these classes come from listedClasses for the shipped chart; the list starts at 2, not
    // 1.
    EXPECT_EQ(listed, (std::vector<int>{2, 3, 6, 9, 10, 12, 13, 14, 15}));

    EXPECT_EQ(year.names(), (std::vector<std::string>{"売掛金", "未収金", "商品", "前払金", "仮払金"}));
    for (const ItemRow& row : year.editor.rows()) EXPECT_EQ(row.state, RowState::Stored) << row.name;
    // Row 1 of class 3 is 売掛金, a fixed item with key U.
    EXPECT_EQ(year.editor.row(1)->key, "U");
    EXPECT_TRUE(year.editor.row(1)->fixed);
    EXPECT_FALSE(year.editor.dirty());

    // The chart-sales item is listed only while the chart link is on.
    year.load(9);
    // With the chart link off, 治療費売上 is left out of class 9. The linked fixture shows it in second
    // place.
    EXPECT_EQ(year.names(), (std::vector<std::string>{"売上", "家事消費", "雑収入"}));
    Items linked(9, true);
    EXPECT_EQ(linked.names(), (std::vector<std::string>{"売上", "治療費売上", "家事消費", "雑収入"}));
}

// One order everywhere: by class, statement line (an item the user added has none and comes
// first), then id. 科目設定 shows an added item where it will stand, before and after registering,
// as the entry form, the cash book's item menu and the caches list it.
TEST(AccountItems, AnAddedItemStandsWhereEveryListPutsIt) {
    Items year(2);
    EXPECT_EQ(year.names(), (std::vector<std::string>{"普通預金"}));
    // add returns the new grid row. Added items have no statement line and sort ahead of the
    // stored ones, then by id, so the second addition lands on row 2.
    EXPECT_EQ(year.editor.add("信用金庫"), 1);
    EXPECT_EQ(year.editor.add("郵便貯金"), 2) << "after the first added one";
    EXPECT_EQ(year.names(), (std::vector<std::string>{"信用金庫", "郵便貯金", "普通預金"}));
    const std::vector<std::string> beforeRegistering = year.names();
    year.editor.registerChanges();
    year.store.loadCaches();
    // Reloading after registering and refreshing the caches must reproduce the order the grid
    // showed before registering.
    year.load(2);
    EXPECT_EQ(year.names(), beforeRegistering);

    // 現金 serves as the entry's other item for itemLines, and the cash book opens on class 2 in day
    // view for 20080305. All three lists must match the editor's order.
    const int cash = year.item("現金");
    std::vector<std::string> cached, entryForm, itemMenu;
    for (const KamokuType& item : year.store.accounts().classOf(2).items) cached.push_back(item.name);
    for (const ListLine& line : itemLines(year.store.accounts(), 2, cash, 0).lines)
        entryForm.push_back(line.caption);
    CashBookSession book(year.store, 2, ViewKind::Day, 20080305);
    for (const OfferedItem& item : book.offeredItems()) itemMenu.push_back(item.name);
    EXPECT_EQ(cached, beforeRegistering);
    EXPECT_EQ(entryForm, beforeRegistering);
    EXPECT_EQ(itemMenu, beforeRegistering);

    // An income item goes on line ① and stands among the items of that line, after them.
    Items income(9);
    EXPECT_EQ(income.editor.add("施術収入"), 2);
    EXPECT_EQ(income.names(), (std::vector<std::string>{"売上", "施術収入", "家事消費", "雑収入"}));

    // A statement line stored as text ("0") still sorts as the number it is, in the grid and
    // in the caches alike.
    Items mixed(3);
    // The direct update bypasses the editor, so the caches are reloaded before the class is, to
    // check both orderings against the stored text value.
    mixed.db().run("UPDATE KamokuTable SET sinkokusyo='0' WHERE KamokuName='未収金'");
    mixed.store.loadCaches();
    mixed.load(3);
    const std::vector<std::string> order{"売掛金", "未収金", "商品", "前払金", "仮払金"};
    EXPECT_EQ(mixed.names(), order);
    std::vector<std::string> mixedCache;
    for (const KamokuType& item : mixed.store.accounts().classOf(3).items) mixedCache.push_back(item.name);
    EXPECT_EQ(mixedCache, order);
}

TEST(AccountItems, ClassWithoutItemsShowsOneEmptyRowThatTheFirstAddTakes) {
    Items year(14);
    // Deleting every item of class 14 gives the editor a class with no items.
    year.db().run("DELETE FROM KamokuTable WHERE Kamokubun=14");
    year.load(14);
    EXPECT_EQ(year.editor.gridRowCount(), 1);
    // The single grid row is a placeholder with no ItemRow behind it, and its reading is 登録なし.
    EXPECT_EQ(year.editor.row(1), nullptr);
    EXPECT_EQ(itemRowReading(year.editor, 1, 0), "登録なし");
    EXPECT_EQ(itemUpDown(year.editor, 1, 0, false).text, "ｼﾀﾊｼ 登録なし");
    const AccountItemsMenu menu = accountItemsMenu(year.editor, 1, true, true);
    // On the placeholder only add is offered; rename, delete and key clearing need a real row.
    EXPECT_TRUE(menu.add);
    EXPECT_FALSE(menu.rename);
    EXPECT_FALSE(menu.remove);
    EXPECT_FALSE(menu.keyClear);

    // The first add fills the placeholder, so the grid still has one row. The second add makes row
    // 2.
    EXPECT_EQ(year.editor.add("事業主借入"), 1);
    EXPECT_EQ(year.editor.gridRowCount(), 1);
    EXPECT_EQ(year.editor.row(1)->state, RowState::New);
    EXPECT_TRUE(year.editor.row(1)->shown);
    EXPECT_TRUE(accountItemsMenu(year.editor, 1, true, true).rename);
    EXPECT_EQ(year.editor.add("二つ目"), 2);
}

TEST(AccountItems, DeleteRefusalsComeInTheirOrder) {
    struct Case {
        const char* item;
        bool usedByEntry;
        bool openingBalance;
        std::string expected;
    };
    // The cases are ordered by precedence. 売掛金 has an entry and an opening balance but still gets
    // the fixed message, and 未収金 gets the entry message despite its balance. Only 仮払金, with
    // neither, may go.
    const Case cases[] = {
        {"売掛金", true, true, "この科目は固定になっていますので削除できません"},
        {"未収金", true, true, "この科目は登録データがあるため削除できません \r\nこの未収金のデータを削除してからやり直してください"},
        {"前払金", false, true, "この科目は期首金額が設定しているため前払金を削除できません \r\nこの期首金額を訂正してからやり直してください"},
        {"仮払金", false, false, ""},
    };
    for (const Case& c : cases) {
        // A fresh year per case keeps one case's entry or balance out of the next.
        Items year;
        const int id = year.item(c.item);
        if (c.usedByEntry) year.addEntry(20080305, year.item("現金"), id, 100);
        if (c.openingBalance) year.setOpeningBalance(id, 5000);
        EXPECT_EQ(year.editor.deleteRefusal(year.rowOf(c.item)), c.expected) << c.item;
    }
    // An entry on the credit side counts as well; a row added here has nothing to check.
    Items year;
    year.addEntry(20080305, year.item("現金"), year.item("仮払金"), 100);
    EXPECT_NE(year.editor.deleteRefusal(year.rowOf("仮払金")), "");
    // A row added in this window has nothing stored yet, so nothing can refuse its deletion.
    const int added = year.editor.add("新しい科目");
    EXPECT_EQ(year.editor.deleteRefusal(added), "");
}

TEST(AccountItems, DeleteMarksWithdrawsAndClears) {
    Items year;
    const std::vector<std::string> before = year.stored();
    // applyDelete toggles: the first call marks a stored row Deleted, and the second withdraws the
    // mark and leaves it Changed rather than Stored.
    const int row = year.rowOf("仮払金");
    EXPECT_EQ(year.editor.deleteQuestion(row), "仮払金 を削除しますか");
    EXPECT_EQ(year.editor.applyDelete(row), AccountItemsEditor::DeleteOutcome::Marked);
    EXPECT_EQ(year.editor.row(row)->state, RowState::Deleted);
    EXPECT_EQ(accountItemsMenu(year.editor, row, true, true).removeCaption, "削除解除(&D)");
    EXPECT_EQ(year.editor.deleteQuestion(row), "仮払金 を削除待ちを解除しますか");
    EXPECT_EQ(year.editor.applyDelete(row), AccountItemsEditor::DeleteOutcome::Withdrawn);
    EXPECT_EQ(year.editor.row(row)->state, RowState::Changed);
    EXPECT_EQ(accountItemsMenu(year.editor, row, true, true).removeCaption, "削除(&D)");

    // For an added row the same command clears it. The row disappears from the grid, but the
    // editor stays dirty because of the withdrawn row above.
    const int added = year.editor.add("研修費");
    EXPECT_EQ(accountItemsMenu(year.editor, added, true, true).removeCaption, "クリア(&D)");
    EXPECT_EQ(year.editor.deleteQuestion(added), "研修費 をクリアしますか");
    EXPECT_EQ(year.editor.applyDelete(added), AccountItemsEditor::DeleteOutcome::Cleared);
    EXPECT_EQ(year.names(), (std::vector<std::string>{"売掛金", "未収金", "商品", "前払金", "仮払金"}));
    EXPECT_TRUE(year.editor.dirty());
    EXPECT_EQ(year.stored(), before) << "nothing is written before registering";
}

TEST(AccountItems, AccessKeysSetAndClear) {
    Items year;
    const int row = year.rowOf("未収金");
    // A digit is refused, returns false and leaves the editor clean; a letter is stored
    // upper-cased.
    EXPECT_FALSE(year.editor.setKey(row, U'1'));
    EXPECT_FALSE(year.editor.dirty());
    EXPECT_TRUE(year.editor.setKey(row, U'a'));
    EXPECT_EQ(year.editor.row(row)->key, "A");
    EXPECT_EQ(year.editor.row(row)->state, RowState::Changed);
    EXPECT_TRUE(accountItemsMenu(year.editor, row, true, true).keyClear);
    // The last argument says whether the period is open; with it false, key clearing is not
    // offered.
    EXPECT_FALSE(accountItemsMenu(year.editor, row, true, false).keyClear) << "a closed year";

    const int marked = year.rowOf("仮払金");
    year.editor.applyDelete(marked);
    // Setting a key on a row marked Deleted keeps the mark. clearKey then succeeds once and
    // returns false when no key is left.
    year.editor.setKey(marked, U'Q');
    EXPECT_EQ(year.editor.row(marked)->state, RowState::Deleted) << "a pending deletion stays";
    EXPECT_TRUE(year.editor.clearKey(marked));
    EXPECT_EQ(year.editor.row(marked)->state, RowState::Deleted);
    EXPECT_FALSE(year.editor.clearKey(marked)) << "no key left to clear";

    const int added = year.editor.add("研修費");
    year.editor.setKey(added, U'k');
    // An added row stays New whatever is edited on it; 'k' is stored as K.
    EXPECT_EQ(year.editor.row(added)->state, RowState::New);
    EXPECT_EQ(year.editor.row(added)->key, "K");
}

TEST(AccountItems, ShownCheckOnlyWhereAllThreeConditionsHold) {
    struct Case {
        const char* what;
        int classNumber;
        const char* item; // nullptr: a row added in this window
        bool chartLink;
        bool expected;
    };
    const Case cases[] = {
        {"item id 2", 1, "現金", false, false},
        {"the chart-sales item", 9, "治療費売上", true, false},
        {"表示変更 off", 9, "売上", true, false},
        {"an added row", 9, nullptr, true, false},
        {"表示変更 on", 9, "家事消費", true, true},
        {"表示変更 on, fixed", 3, "売掛金", false, true},
    };
    for (const Case& c : cases) {
        Items year(c.classNumber, c.chartLink);
        // A null item means the case tests a row added in this window.
        const int row = c.item ? year.rowOf(c.item) : year.editor.add("追加");
        EXPECT_EQ(year.editor.canToggleShown(row), c.expected) << c.what;
    }
}

TEST(AccountItems, ShownToggleChangesTheRowAndNeedsAName) {
    Items year(13);
    // Class 13 has a line with an empty name. It may be toggled, but toggleShown refuses with a
    // message and changes nothing, not even dirty().
    const int unnamed = year.rowOf("");
    ASSERT_TRUE(year.editor.canToggleShown(unnamed));
    EXPECT_EQ(year.editor.toggleShown(unnamed), "科目名が入力されていませんので\r\n表示にチェックが入りません");
    EXPECT_FALSE(year.editor.row(unnamed)->shown);
    EXPECT_FALSE(year.editor.dirty());

    const int wages = year.rowOf("給料賃金");
    // An empty return means the toggle was applied: 給料賃金 goes from shown to hidden and becomes
    // Changed.
    EXPECT_EQ(year.editor.toggleShown(wages), "");
    EXPECT_FALSE(year.editor.row(wages)->shown);
    EXPECT_EQ(year.editor.row(wages)->state, RowState::Changed);

    Items assets;
    const int row = assets.rowOf("未収金");
    assets.editor.applyDelete(row);
    // Toggling a row marked Deleted ends the mark, leaving it Changed.
    assets.editor.toggleShown(row);
    EXPECT_EQ(assets.editor.row(row)->state, RowState::Changed) << "the toggle ends a pending deletion";
}

TEST(AccountItems, ExpenseClassRenamesOnly) {
    Items year(13);
    // In class 13 add and delete are hidden and disabled; only rename is offered.
    const AccountItemsMenu menu = accountItemsMenu(year.editor, 1, true, true);
    EXPECT_FALSE(menu.addVisible);
    EXPECT_FALSE(menu.add);
    EXPECT_FALSE(menu.removeVisible);
    EXPECT_FALSE(menu.remove);
    EXPECT_TRUE(menu.rename);
    EXPECT_EQ(year.editor.renameRefusal(year.rowOf("給料賃金")), "固定科目は変更できません");

    // The unnamed line can be renamed, and once named it can be shown.
    const int line = year.rowOf("");
    EXPECT_EQ(year.editor.renameRefusal(line), "");
    year.editor.rename(line, "研修費");
    EXPECT_EQ(year.editor.row(line)->state, RowState::Changed);
    year.editor.toggleShown(line);
    EXPECT_TRUE(year.editor.row(line)->shown);
    // Renaming it back to an empty name also clears its shown check.
    year.editor.rename(line, "");
    EXPECT_FALSE(year.editor.row(line)->shown) << "an empty name takes the line out of the lists";

    // Elsewhere an empty name leaves 表示 alone (the dialog refuses it before it gets here).
    Items assets;
    assets.editor.rename(assets.rowOf("未収金"), "");
    // Row 2 of class 3 is 未収金; outside class 13 an empty name leaves its shown check alone.
    EXPECT_TRUE(assets.editor.row(2)->shown);
}

TEST(AccountItems, MenusFollowFocusPeriodRowAndChanges) {
    Items year;
    // The third argument says whether the grid has the focus, the fourth whether the period is
    // open; either one false disables the edit menu.
    AccountItemsMenu menu = accountItemsMenu(year.editor, 1, false, true);
    EXPECT_FALSE(menu.editMenu) << "the class list has the focus";
    EXPECT_FALSE(menu.add);
    EXPECT_FALSE(menu.rename);
    menu = accountItemsMenu(year.editor, 1, true, false);
    EXPECT_FALSE(menu.editMenu) << "a closed period";
    EXPECT_FALSE(menu.add || menu.rename || menu.remove || menu.keyClear || menu.registerChanges);

    menu = accountItemsMenu(year.editor, 1, true, true);
    EXPECT_TRUE(menu.editMenu && menu.add && menu.rename && menu.remove && menu.keyClear);
    EXPECT_FALSE(menu.registerChanges);
    EXPECT_TRUE(menu.classList);
    // After any edit, registering is offered and the class list is locked until the changes are
    // registered.
    year.editor.rename(2, "未収入金");
    menu = accountItemsMenu(year.editor, 1, true, true);
    EXPECT_TRUE(menu.registerChanges);
    EXPECT_FALSE(menu.classList) << "the class cannot change under unregistered edits";
}

TEST(AccountItems, RegisterWritesEveryRowAndOnlyThen) {
    Items year;
    const int receivable = year.item("未収金"), prepaid = year.item("前払金"), suspense = year.item("仮払金");
    year.editor.rename(year.rowOf("未収金"), "未収入金");
    year.editor.setKey(year.rowOf("前払金"), U'Z');
    year.editor.applyDelete(year.rowOf("仮払金"));
    // The four edits cover rename, key, delete and add. Registering them reports no missing and no
    // still-used items and leaves the editor clean.
    const int added = year.editor.add("立替金");
    year.editor.setKey(added, U'T');
    const ItemRegisterResult result = year.editor.registerChanges();
    EXPECT_TRUE(result.missing.empty());
    EXPECT_TRUE(result.stillUsed.empty());
    EXPECT_FALSE(year.editor.dirty());

    Connection& db = year.db();
    Statement names = db.prepare("SELECT KamokuName, \"Key\" FROM KamokuTable WHERE Kamokuid=?");
    names.bind(1, receivable).step();
    EXPECT_EQ(names.text(0), "未収入金");
    // The same statement is reset before it is bound again for the second item.
    names.reset();
    names.bind(1, prepaid).step();
    EXPECT_EQ(names.text(1), "Z");
    // The item marked for deletion is gone from the table after registering.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM KamokuTable WHERE Kamokuid=" + std::to_string(suspense)), 0);
    Statement fresh = db.prepare(
        "SELECT Kamokubun, HyoujiChk, \"Key\", KoteiChk, HyoujiHenkoChk, sinkokusyo IS NULL, PASSWORDCHK,"
        " KarteUriageChk, Taisyaku, HensyuChk, siyochk FROM KamokuTable WHERE KamokuName='立替金'");
    ASSERT_TRUE(fresh.step());
    EXPECT_EQ(fresh.integer(0), 3);
    EXPECT_EQ(fresh.integer(1), 1);
    EXPECT_EQ(fresh.text(2), "T");
    // The flags of the new row, from KoteiChk to siyochk, must read 0,1,1,0,0,1,1,1. Index 2 is
    // the sinkokusyo IS NULL test, so an added class 3 item gets no statement line.
    const std::int64_t flags[] = {fresh.integer(3), fresh.integer(4), fresh.integer(5), fresh.integer(6),
                                  fresh.integer(7), fresh.integer(8), fresh.integer(9), fresh.integer(10)};
    EXPECT_EQ(std::vector<std::int64_t>(std::begin(flags), std::end(flags)),
              (std::vector<std::int64_t>{0, 1, 1, 0, 0, 1, 1, 1}));

    // An income item goes on statement line 1 and takes its class's side.
    Items income(9);
    income.editor.add("施術収入");
    income.editor.registerChanges();
    EXPECT_EQ(scalar(income.db(), "SELECT sinkokusyo FROM KamokuTable WHERE KamokuName='施術収入'"), 1);
    EXPECT_EQ(scalar(income.db(), "SELECT Taisyaku FROM KamokuTable WHERE KamokuName='施術収入'"), 0);
}

TEST(AccountItems, RegisterIsAllOrNothing) {
    Items year;
    const std::vector<std::string> before = year.stored();
    // The TEMP trigger lives only on this connection and targets the table in schema kamoku. It
    // aborts the insert of the added row named 壊れる, so the rename and delete written with it must
    // roll back.
    year.db().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON kamoku.KamokuTable"
                   " WHEN NEW.KamokuName='壊れる' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    year.editor.rename(year.rowOf("未収金"), "未収入金");
    year.editor.applyDelete(year.rowOf("仮払金"));
    year.editor.add("壊れる");
    EXPECT_THROW(year.editor.registerChanges(), DatabaseError);
    EXPECT_EQ(year.stored(), before) << "the rows before the failing one are not written either";
    // After the failure the edits stay in the editor, with their states, for another try.
    EXPECT_TRUE(year.editor.dirty()) << "the edits stay for another try";
    EXPECT_EQ(year.editor.row(year.rowOf("未収入金"))->state, RowState::Changed);
}

TEST(AccountItems, RegisterNeverWritesOverAnotherItem) {
    Items year;
    const int suspense = year.item("仮払金");
    year.editor.rename(year.rowOf("未収金"), "未収入金");
    year.editor.applyDelete(year.rowOf("仮払金"));
    // Meanwhile, elsewhere: the renamed item goes, and an entry comes to the one marked for deletion.
    year.db().run("DELETE FROM KamokuTable WHERE Kamokuid=?", {year.item("未収金")});
    year.addEntry(20080305, year.item("現金"), suspense, 100);
    const std::vector<std::string> before = year.stored();
    const ItemRegisterResult result = year.editor.registerChanges();
    // Registering skips both and reports them by name, and the table equals the snapshot taken
    // after the outside changes.
    EXPECT_EQ(result.missing, std::vector<std::string>{"未収入金"});
    EXPECT_EQ(result.stillUsed, std::vector<std::string>{"仮払金"});
    EXPECT_EQ(year.stored(), before);
    EXPECT_EQ(registerReport(result),
              "次の科目は、ほかで削除されていたため登録しませんでした。\r\n「未収入金」\r\n"
              "次の科目は、登録データか期首金額があるため削除しませんでした。\r\n「仮払金」");
    // An empty result makes an empty report, so callers can show it only when it has text.
    EXPECT_EQ(registerReport({}), "");
}

TEST(AccountItems, IncompleteRowsGoUnlessAnEntryNamesThem) {
    YearFixture year;
    Connection& db = year.db();
    // Rows inserted with only class and name are the incomplete ones; they keep a NULL
    // PASSWORDCHK. lastInsertId gives the id of 途中2, which the entry then uses.
    db.run("INSERT INTO KamokuTable (Kamokubun, KamokuName) VALUES (3, '途中1')");
    db.run("INSERT INTO KamokuTable (Kamokubun, KamokuName) VALUES (3, '途中2')");
    const int used = static_cast<int>(db.lastInsertId());
    year.addEntry(20080305, year.item("現金"), used, 100);
    const std::int64_t items = scalar(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK IS NOT NULL");
    // deleteIncompleteItems removes 途中1, keeps 途中2 because an entry names it, and leaves the
    // complete items untouched, as the unchanged count shows.
    deleteIncompleteItems(db);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM KamokuTable WHERE KamokuName='途中1'"), 0);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM KamokuTable WHERE KamokuName='途中2'"), 1);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM KamokuTable WHERE PASSWORDCHK IS NOT NULL"), items);
}

TEST(AccountItems, NamesMustFitTheTable) {
    const std::string tooLong = "科目名が長すぎます。\r\n全角15文字(半角30文字)以内で入力してください";
    struct Case {
        std::string name;
        std::string expected;
    };
    // The limit is 30 with full-width characters counting 2 and half-width ones 1: 15 full-width
    // make 30 and pass, while 16 make 32 and are refused. 30 half-width katakana pass.
    const Case cases[] = {
        {"あいうえおかきくけこさしすせそ", ""},        // 15 full-width: 30 bytes
        {"あいうえおかきくけこさしすせそた", tooLong}, // 16: 32 bytes
        {std::string(30, 'a'), ""},
        {std::string(31, 'a'), tooLong},
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎ", ""}, // half-width katakana: one byte each
    };
    for (const Case& c : cases) EXPECT_EQ(nameRefusal(c.name), c.expected) << c.name;
}

TEST(AccountItems, ReadOutsOfCellsRowsAndMoves) {
    Items year;
    const AccountItemsEditor& e = year.editor;
    // Column 0 reads the whole row from its number onward. A starting column such as kItemKey
    // reads from that cell to the row's end.
    const std::string first = "1 　科目名 売掛金　表示　ﾁｪｯｸ  アクセスキー U 　状態 既存";
    EXPECT_EQ(itemRowReading(e, 1, 0), first);
    EXPECT_EQ(itemRowReading(e, 1, kItemKey), " アクセスキー U 　状態 既存");
    year.editor.clearKey(1);
    year.editor.toggleShown(1);
    // After clearing the key and toggling the shown check, row 1 reads ﾅｼ, なし and the state 訂正.
    // Later moves onto row 1 show this edited text.
    EXPECT_EQ(itemRowReading(e, 1, kItemShown), "　表示　ﾁｪｯｸ ﾅｼ  アクセスキー なし　状態 訂正");

    struct Move {
        const char* what;
        std::function<ItemGridMove()> move;
        int row, column;
        std::string text;
    };
    // Each move returns the cell it reaches and that cell's reading. At an edge the cursor stays
    // and the reading gets an edge prefix. End stops at column 3, and right from column 4 stays on
    // 4.
    const Move moves[] = {
        {"up at the top", [&] { return itemUpDown(e, 1, 1, true); }, 1, 1,
         "ｳｴﾊｼ 　科目名 売掛金　表示　ﾁｪｯｸ ﾅｼ  アクセスキー なし　状態 訂正"},
        {"down", [&] { return itemUpDown(e, 1, 3, false); }, 2, 3, " アクセスキー M 　状態 既存"},
        {"down at the bottom", [&] { return itemUpDown(e, 5, 4, false); }, 5, 4, "ｼﾀﾊｼ 　状態 既存"},
        {"left at the edge", [&] { return itemLeftRight(e, 2, 0, true); }, 2, 0, "ﾋﾀﾞﾘﾊｼ 2 "},
        {"right", [&] { return itemLeftRight(e, 2, 0, false); }, 2, 1, "　科目名 未収金"},
        {"right at the state column", [&] { return itemLeftRight(e, 2, 4, false); }, 2, 4, "ﾐｷﾞﾊｼ 　状態 既存"},
        {"home", [&] { return itemHome(e, 3, false); }, 3, 0, "ﾋﾀﾞﾘﾊｼ 3 "},
        {"end", [&] { return itemEnd(e, 3, false); }, 3, 3, "ﾐｷﾞﾊｼ  アクセスキー S "},
        {"ctrl+home", [&] { return itemHome(e, 3, true); }, 1, 0,
         "ｳｴﾊｼ 1 　科目名 売掛金　表示　ﾁｪｯｸ ﾅｼ  アクセスキー なし　状態 訂正"},
        {"ctrl+end", [&] { return itemEnd(e, 3, true); }, 5, 3, "ｼﾀﾊｼ  アクセスキー K 　状態 既存"},
    };
    for (const Move& m : moves) {
        // The lambdas hold e by reference, so each move reads the editor's current state when it
        // is called.
        const ItemGridMove to = m.move();
        EXPECT_EQ(to.row, m.row) << m.what;
        EXPECT_EQ(to.column, m.column) << m.what;
        EXPECT_EQ(to.text, m.text) << m.what;
    }
}

} // namespace
} // namespace tobira
