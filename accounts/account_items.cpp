/*
 * Holds the items of one account class in memory as grid rows, each tagged Stored, New, Changed or
 * Deleted, and writes them back to KamokuTable only when registerChanges runs. load reads and
 * sorts a class. The edit methods change rows and set the dirty flag, and the window asks the
 * matching refusal and question methods before it calls an edit. registerChanges replays every row
 * inside one transaction and reports, by name, the rows it could not write. Free functions derive
 * the menu enabling and the spoken readings of cells and rows from the editor's state alone.
 */
#include "accounts/account_items.h"

#include "foundation/field_value.h"
#include "foundation/text.h"
#include "store/entries.h"
#include "ui/grid_reading.h"

#include <algorithm>

namespace tobira {

namespace words = account_items_words;

namespace {

// The first item of the chart (cash) keeps its 表示 whatever its flags say.
constexpr int kCashItemId = 2;
// New items of the income class go on statement line ① (sales).
constexpr int kIncomeClass = 9;
constexpr int kSalesLine = 1;

// The key handed to placedBefore, built from class, statement line and id in that order; a row
// added in this window carries id 0.
ItemPlace placeOf(int classNumber, const ItemRow& row) {
    return {classNumber, row.statementLine, row.id};
}

std::string listOfNames(const std::vector<std::string>& names) {
    std::string out;
    // The separator goes in only once out already holds text: {"A","B"} gives 「A」、「B」, one name
    // gives 「A」 and an empty list gives an empty string.
    for (const std::string& name : names) out += (out.empty() ? "" : "、") + ("「" + name + "」");
    return out;
}

} // namespace

std::string_view rowStateText(RowState state) {
    switch (state) {
    case RowState::Stored: return words::Stored;
    case RowState::New: return words::New;
    case RowState::Changed: return words::Changed;
    case RowState::Deleted: return words::Deleted;
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

std::vector<ListedClass> listedClasses(const AccountCache& accounts) {
    std::vector<ListedClass> classes;
    // Starts at 2, so class 1 is never offered; classes come in numeric order and only when their
    // shown flag is set.
    for (int number = 2; number <= kClassCount; ++number) {
        const KamokubunType& slot = accounts.classOf(number);
        if (slot.shown) classes.push_back({number, slot.name});
    }
    return classes;
}

// Missing names come first, then still-used ones; the result is empty when registering skipped
// nothing, which the window uses to decide whether to show a message.
std::string registerReport(const ItemRegisterResult& result) {
    std::string text;
    if (!result.missing.empty())
        text += "次の科目は、ほかで削除されていたため登録しませんでした。\r\n" + listOfNames(result.missing);
    if (!result.stillUsed.empty()) {
        // The CRLF between the two paragraphs is added only when both lists are non-empty.
        if (!text.empty()) text += "\r\n";
        text += "次の科目は、登録データか期首金額があるため削除しませんでした。\r\n" +
                listOfNames(result.stillUsed);
    }
    return text;
}

// The window runs this on opening, before any class is loaded, and only for a writable year.
void deleteIncompleteItems(Connection& db) {
    // A row no entry names is only a leftover; one an entry names is kept, or the entry loses it.
    db.run("DELETE FROM KamokuTable WHERE PASSWORDCHK IS NULL AND NOT EXISTS"
           " (SELECT 1 FROM SiwakeTable WHERE karikata=KamokuTable.Kamokuid"
           " OR kasikata=KamokuTable.Kamokuid)");
}

std::string nameRefusal(std::string_view name) {
    // Counts CP932 bytes, not characters, so 15 full-width or 30 half-width characters both reach
    // the 30-byte limit; an empty result means the name fits.
    if (cp932Length(name) <= kItemNameBytes) return {};
    return "科目名が長すぎます。\r\n全角15文字(半角30文字)以内で入力してください";
}

// ---- the editor ----

void AccountItemsEditor::load(int classNumber, bool classDebitSide) {
    // Only rows with PASSWORDCHK 0 are read, so the unfinished rows deleteIncompleteItems targets
    // never reach the grid.
    std::string sql = "SELECT Kamokuid, KamokuName, HyoujiChk, \"Key\", KarteUriageChk, HyoujiHenkoChk,"
                      " KoteiChk, sinkokusyo FROM KamokuTable WHERE Kamokubun=? AND Kamokubun IS NOT NULL"
                      " AND PASSWORDCHK=0";
    // With the chart link off, rows flagged KarteUriageChk are left out; IFNULL treats a null flag
    // as 0, so such rows stay listed.
    if (!chartLink_) sql += " AND IFNULL(KarteUriageChk,0)=0";
    Statement query = db_.prepare(sql);
    query.bind(1, classNumber);
    std::vector<ItemRow> rows;
    while (query.step()) {
        ItemRow& row = rows.emplace_back();
        row.id = static_cast<int>(query.integer(0));
        row.name = fieldText(query.value(1));
        row.shown = fieldBoolean(query.value(2));
        // Trimmed so a padded stored key compares as empty or as its single letter.
        row.key = trim(fieldText(query.value(3)));
        row.chartSales = fieldBoolean(query.value(4));
        row.displayChangeable = fieldBoolean(query.value(5));
        row.fixed = fieldBoolean(query.value(6));
        // A null sinkokusyo leaves statementLine empty, which places the row among the unnumbered
        // ones in the sort below.
        if (!query.isNull(7)) row.statementLine = static_cast<int>(fieldInteger(query.value(7)));
        row.state = RowState::Stored;
    }
    // In the order of every other list, so that the grid and the entry lists agree.
    std::stable_sort(rows.begin(), rows.end(), [classNumber](const ItemRow& a, const ItemRow& b) {
        return placedBefore(placeOf(classNumber, a), placeOf(classNumber, b));
    });
    // Read first: a class that cannot be read leaves the editor as it was.
    rows_ = std::move(rows);
    classNumber_ = classNumber;
    classDebitSide_ = classDebitSide;
    // Loading replaces every row, so any unregistered edit is gone and the editor starts clean.
    dirty_ = false;
}

const ItemRow* AccountItemsEditor::row(int r) const {
    // Grid rows are 1-based: 0, negatives and anything past the end give nullptr, as does row 1 of
    // an itemless class, whose rows_ is empty.
    if (r < 1 || r > static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<size_t>(r - 1)];
}

// The mutable form of row, sharing its bounds check.
ItemRow* AccountItemsEditor::at(int r) { return const_cast<ItemRow*>(row(r)); }

int AccountItemsEditor::add(std::string name) {
    ItemRow row;
    row.name = std::move(name);
    row.shown = true;
    row.state = RowState::New;
    if (classNumber_ == kIncomeClass) row.statementLine = kSalesLine;
    // Where the item will stand once registered, as the entry lists will show it: a new item
    // has no statement line (but in the income class) and comes before the stored ones.
    const ItemPlace place = placeOf(classNumber_, row);
    const int classNumber = classNumber_;
    // upper_bound on the sorted rows_ puts the new row after every row comparing equal to it, so
    // two new rows with id 0 and no line keep the order they were added in.
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), place,
                                     [classNumber](const ItemPlace& p, const ItemRow& r) {
                                         return placedBefore(p, placeOf(classNumber, r));
                                     });
    const auto inserted = rows_.insert(at, std::move(row));
    dirty_ = true;
    // Turns the iterator into a 1-based grid row; in an empty class the insert is at the front and
    // this returns 1.
    return static_cast<int>(inserted - rows_.begin()) + 1;
}

std::string AccountItemsEditor::renameRefusal(int r) const {
    const ItemRow* item = row(r);
    if (item != nullptr && item->fixed) return std::string(words::FixedCannotRename);
    return {};
}

void AccountItemsEditor::rename(int r, std::string name) {
    ItemRow* item = at(r);
    if (item == nullptr) return;
    // A New row stays New so registering inserts it; any other state, Deleted included, becomes
    // Changed, so renaming a row marked for deletion withdraws the mark.
    if (item->state != RowState::New) item->state = RowState::Changed;
    // An expense line without a name is not offered anywhere.
    if (isExpenseClass() && trim(name).empty()) item->shown = false;
    item->name = std::move(name);
    dirty_ = true;
}

std::string AccountItemsEditor::deleteRefusal(int r) const {
    const ItemRow* item = row(r);
    if (item == nullptr) return {};
    if (item->fixed) return std::string(words::FixedCannotDelete);
    // A row added in this window has no table row, hence neither entries nor a balance, so the
    // database checks are skipped.
    if (item->id == 0) return {};
    if (entryCountOfItem(db_, item->id) > 0)
        return "この科目は登録データがあるため削除できません \r\nこの" + item->name +
               "のデータを削除してからやり直してください";
    // The stored balance, not the cache's: it is what registering would lose.
    Statement balance = db_.prepare("SELECT IFNULL(KisyuKingaku1,0) FROM KamokuTable WHERE Kamokuid=?");
    balance.bind(1, item->id);
    // A row no longer in the table (step false) or a zero balance passes.
    if (balance.step() && balance.integer(0) != 0)
        return "この科目は期首金額が設定しているため" + item->name +
               "を削除できません \r\nこの期首金額を訂正してからやり直してください";
    return {};
}

std::string AccountItemsEditor::deleteQuestion(int r) const {
    const ItemRow* item = row(r);
    if (item == nullptr) return {};
    // The question follows what applyDelete will do for the same state.
    switch (item->state) {
    case RowState::Deleted: return item->name + " を削除待ちを解除しますか";
    case RowState::New: return item->name + " をクリアしますか";
    default: return item->name + " を削除しますか";
    }
}

AccountItemsEditor::DeleteOutcome AccountItemsEditor::applyDelete(int r) {
    ItemRow* item = at(r);
    dirty_ = true;
    // A second delete on a marked row withdraws it to Changed, not Stored, so registering rewrites
    // the row as it stands.
    if (item->state == RowState::Deleted) {
        item->state = RowState::Changed;
        return DeleteOutcome::Withdrawn;
    }
    if (item->state == RowState::New) {
        // A New row has no table row to remove, so it leaves rows_ at once and later grid rows
        // move up by one; the caller must reset the model for Cleared.
        rows_.erase(rows_.begin() + (r - 1));
        return DeleteOutcome::Cleared;
    }
    item->state = RowState::Deleted;
    return DeleteOutcome::Marked;
}

bool AccountItemsEditor::setKey(int r, char32_t letter) {
    ItemRow* item = at(r);
    if (item == nullptr) return false;
    // Folds a–z to upper case: 'g' minus 'a' plus 'A' gives 'G'.
    if (letter >= U'a' && letter <= U'z') letter = letter - U'a' + U'A';
    if (letter < U'A' || letter > U'Z') return false;
    item->key = std::string(1, static_cast<char>(letter));
    // Unlike rename and toggleShown, a key change leaves a Deleted row Deleted and a New row New.
    if (item->state != RowState::Deleted && item->state != RowState::New) item->state = RowState::Changed;
    dirty_ = true;
    return true;
}

bool AccountItemsEditor::clearKey(int r) {
    ItemRow* item = at(r);
    // Returns false with nothing to clear, so the caller neither refreshes nor announces.
    if (item == nullptr || item->key.empty()) return false;
    item->key.clear();
    if (item->state != RowState::Deleted && item->state != RowState::New) item->state = RowState::Changed;
    dirty_ = true;
    return true;
}

bool AccountItemsEditor::canToggleShown(int r) const {
    const ItemRow* item = row(r);
    // id 0 excludes rows added in this window, which keep the ticked 表示 that add gave them until
    // registered.
    return item != nullptr && item->id != 0 && item->displayChangeable && !item->chartSales &&
           item->id != kCashItemId;
}

std::string AccountItemsEditor::toggleShown(int r) {
    ItemRow* item = at(r);
    if (item == nullptr) return {};
    // The refusal path forces 表示 off without changing the row state or the dirty flag.
    if (item->name.empty()) {
        item->shown = false;
        return std::string(words::NoNameNoShown);
    }
    item->shown = !item->shown;
    // A pending deletion ends here too: the user is working on the item again.
    if (item->state != RowState::New) item->state = RowState::Changed;
    dirty_ = true;
    return {};
}

ItemRegisterResult AccountItemsEditor::registerChanges() {
    ItemRegisterResult result;
    // Every statement below runs inside this one transaction; commit makes the whole batch take
    // effect together.
    Transaction transaction(db_);
    for (const ItemRow& item : rows_) {
        switch (item.state) {
        case RowState::Stored: break;
        case RowState::Deleted:
            // Checked when marked; checked again here, since entries may have come meanwhile.
            db_.run("DELETE FROM KamokuTable WHERE Kamokuid=?1 AND PASSWORDCHK=0"
                    " AND IFNULL(KisyuKingaku1,0)=0 AND NOT EXISTS (SELECT 1 FROM SiwakeTable"
                    " WHERE karikata=?1 OR kasikata=?1)",
                    {item.id});
            // changes() is 0 when a guard failed or the row is gone; the follow-up SELECT tells
            // these apart, reporting only a row still present, while a vanished one simply stays
            // gone.
            if (db_.changes() == 0) {
                Statement still = db_.prepare("SELECT 1 FROM KamokuTable WHERE Kamokuid=? AND PASSWORDCHK=0");
                still.bind(1, item.id);
                if (still.step()) result.stillUsed.push_back(item.name);
            }
            break;
        case RowState::Changed:
            // By id within its class: a row gone meanwhile is never written over another item.
            db_.run("UPDATE KamokuTable SET KamokuName=?, HyoujiChk=?, \"Key\"=? WHERE Kamokuid=?"
                    " AND Kamokubun=? AND PASSWORDCHK=0",
                    {item.name, item.shown, item.key, item.id, classNumber_});
            // The WHERE also requires the loaded class and PASSWORDCHK 0, so a row moved or gone
            // meanwhile counts as missing.
            if (db_.changes() == 0) result.missing.push_back(item.name);
            break;
        case RowState::New:
            // New rows get KoteiChk 0 and HyoujiHenkoChk 1, sinkokusyo 1 only in the income class
            // and NULL elsewhere, and Taisyaku from the debit side given to load.
            db_.run("INSERT INTO KamokuTable (Kamokubun, KamokuName, HyoujiChk, \"Key\", KoteiChk,"
                    " HyoujiHenkoChk, sinkokusyo, PASSWORDCHK, KarteUriageChk, Taisyaku, HensyuChk,"
                    " siyochk) VALUES (?, ?, ?, ?, 0, 1, ?, 0, 0, ?, 1, 1)",
                    {classNumber_, item.name, item.shown, item.key,
                     classNumber_ == kIncomeClass ? SqlParam(kSalesLine) : SqlParam(nullptr),
                     classDebitSide_});
            break;
        }
    }
    transaction.commit();
    // rows_ still holds the states from before registering; the caller reloads the class to
    // replace them with stored rows.
    dirty_ = false;
    return result;
}

// ---- menu enabling ----

AccountItemsMenu accountItemsMenu(const AccountItemsEditor& editor, int row, bool gridFocused,
                                  bool periodEditable) {
    AccountItemsMenu menu;
    // Every other command enabling below is ANDed with this.
    menu.editMenu = gridFocused && periodEditable;
    const bool expenses = editor.isExpenseClass();
    // The expense class hides add and delete altogether; renaming stays possible there.
    menu.addVisible = !expenses;
    menu.removeVisible = !expenses;
    // classNumber 0 means no class is loaded, so there is nowhere to add.
    menu.add = menu.editMenu && !expenses && editor.classNumber() != 0;
    menu.rename = menu.editMenu && editor.hasItems();
    menu.remove = menu.editMenu && editor.hasItems() && !expenses;
    menu.registerChanges = menu.editMenu && editor.dirty();
    const ItemRow* current = editor.row(row);
    menu.keyClear = menu.editMenu && current != nullptr && !current->key.empty();
    // The delete caption follows the current row's state: withdraw for a marked row, clear for a
    // new one, otherwise the default delete caption.
    if (current != nullptr && current->state == RowState::Deleted)
        menu.removeCaption = words::WithdrawCommand;
    else if (current != nullptr && current->state == RowState::New)
        menu.removeCaption = words::ClearCommand;
    // The class cannot change under unregistered edits.
    menu.classList = !editor.dirty();
    return menu;
}

// ---- read-outs ----

std::string itemCellReading(const AccountItemsEditor& editor, int row, int column) {
    const ItemRow* item = editor.row(row);
    if (item == nullptr) return std::string(words::NoItems);
    // Headers are indexed by column, so column must lie within the header list.
    const std::vector<std::string> headers = splitItems(kItemHeaders);
    const std::string header = headers[static_cast<size_t>(column)];
    switch (column) {
    // The number column reads as the grid row number with a trailing space, without its header.
    case kItemNo: return std::to_string(row) + " ";
    case kItemName: return "　" + header + " " + item->name;
    case kItemShown: return "　" + header + "　" + std::string(item->shown ? kChecked : kUnchecked);
    // The key column reads its own fixed label rather than the KEY header.
    case kItemKey: return item->key.empty() ? " アクセスキー なし" : " アクセスキー " + item->key + " ";
    case kItemState: return "　" + header + " " + std::string(rowStateText(item->state));
    default: return {};
    }
}

std::string itemRowReading(const AccountItemsEditor& editor, int row, int column) {
    if (editor.row(row) == nullptr) return std::string(words::NoItems);
    std::string text;
    // Reads from the given column rightwards to the 状態 column, a negative column starting at 0:
    // from kItemKey it gives the key and then the state.
    for (int c = std::max(column, 0); c <= kItemLastVisibleColumn; ++c) text += itemCellReading(editor, row, c);
    return text;
}

ItemGridMove itemUpDown(const AccountItemsEditor& editor, int row, int column, bool up) {
    // The step runs within rows 1 to gridRowCount; the edge text it returns goes before the
    // reading of the target row.
    const EdgeStep step = stepWithin(row, 1, editor.gridRowCount(), up, kTopEdge, kBottomEdge);
    return {step.target, column, std::string(step.edge) + itemRowReading(editor, step.target, column)};
}

ItemGridMove itemLeftRight(const AccountItemsEditor& editor, int row, int column, bool left) {
    // Columns are bounded by 0 and the 状態 column, so the hidden columns are never reached.
    const EdgeStep step = stepWithin(column, 0, kItemLastVisibleColumn, left, kLeftEdge, kRightEdge);
    return {row, step.target, std::string(step.edge) + itemCellReading(editor, row, step.target)};
}

ItemGridMove itemHome(const AccountItemsEditor& editor, int row, bool ctrl) {
    // Ctrl+Home goes to row 1 and reads the whole row from the number column; plain Home stays on
    // the row and reads one cell.
    if (ctrl) return {1, kItemNo, std::string(kTopEdge) + itemRowReading(editor, 1, kItemNo)};
    return {row, kItemNo, std::string(kLeftEdge) + itemCellReading(editor, row, kItemNo)};
}

ItemGridMove itemEnd(const AccountItemsEditor& editor, int row, bool ctrl) {
    if (ctrl) {
        const int last = editor.gridRowCount();
        // Ctrl+End goes to the last grid row, which is row 1 in an empty class.
        return {last, kItemKey, std::string(kBottomEdge) + itemRowReading(editor, last, kItemKey)};
    }
    return {row, kItemKey, std::string(kRightEdge) + itemCellReading(editor, row, kItemKey)};
}

} // namespace tobira
