// The account-item editor (科目設定): the items of one class as grid rows with their states, every
// edit with its refusals, the menu enabling, the read-outs, and the register that writes all rows
// in one transaction. Nothing reaches KamokuTable before registering.
#pragma once

#include "store/account_cache.h"
#include "store/sqlite.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobira {

namespace account_items_words {
inline constexpr std::string_view Caption = "科目設定";
inline constexpr std::string_view Stored = "既存";
inline constexpr std::string_view New = "新規";
inline constexpr std::string_view Changed = "訂正";
inline constexpr std::string_view Deleted = "削除";
inline constexpr std::string_view Fixed = "固定";
inline constexpr std::string_view NoItems = "登録なし";
inline constexpr std::string_view GridPrefix = "科目";
inline constexpr std::string_view ClassListLabel = "科目分類";
inline constexpr std::string_view ClassListSentence = "科目分類の 選択 ";
inline constexpr std::string_view KeyCleared = "アクセスキークリア";
inline constexpr std::string_view DeleteCommand = "削除(&D)";
inline constexpr std::string_view ClearCommand = "クリア(&D)";
inline constexpr std::string_view WithdrawCommand = "削除解除(&D)";
inline constexpr std::string_view FixedCannotRename = "固定科目は変更できません";
inline constexpr std::string_view FixedCannotDelete = "この科目は固定になっていますので削除できません";
inline constexpr std::string_view NoNameNoShown = "科目名が入力されていませんので\r\n表示にチェックが入りません";
inline constexpr std::string_view RegisterQuestion = "科目を登録しますか";
inline constexpr std::string_view DiscardQuestion = "編集を破棄して元に戻しますか";
inline constexpr std::string_view CloseQuestion = "編集中のデータを登録せずに終了しますか";
inline constexpr std::string_view CloseCaption = "破棄確認";
// The item-name mode of the one-field input dialog, and its expense mode for class 13.
inline constexpr std::string_view NameInputMode = "科目設定";
inline constexpr std::string_view ExpenseMode = "経費";
} // namespace account_items_words

// Grid columns; the last three are hidden.
enum AccountItemColumn { kItemNo, kItemName, kItemShown, kItemKey, kItemState, kItemDisplayChangeable, kItemFixed, kItemId };
inline constexpr int kItemColumnCount = 8;
inline constexpr int kItemLastVisibleColumn = kItemState;
// The internal column names, the widths' keys in the grid-size store.
inline constexpr std::string_view kItemColumnKeys = "no,kamoku,hyoji,key,jyotai,kotei,id,SORT";
inline constexpr std::string_view kItemHeaders = "NO,科目名,表示,KEY,状態,表示変更,固定,科目id,ソート";
inline constexpr std::string_view kItemGridStoreName = "hinmokuset";
// The class whose items are the fixed expense lines of the statements.
inline constexpr int kExpenseClass = 13;
// KamokuName holds at most this many CP932 bytes.
inline constexpr int kItemNameBytes = 30;

enum class RowState { Stored, New, Changed, Deleted };
std::string_view rowStateText(RowState state);

// One grid row: an item as it will be written.
struct ItemRow {
    int id = 0; // 0 for a row added in this window
    std::string name;
    bool shown = true;
    std::string key; // empty or one letter A–Z
    RowState state = RowState::New;
    bool chartSales = false;
    bool displayChangeable = false; // 表示変更; never set on an added row
    bool fixed = false;
    // None for an item the user added outside the income class: it comes first (placedBefore).
    std::optional<int> statementLine;
};

// A class the window lists: shown classes 2 to 19.
struct ListedClass {
    int number = 0;
    std::string name;
};
std::vector<ListedClass> listedClasses(const AccountCache& accounts);

// What registering could not do, by item name.
struct ItemRegisterResult {
    // Changed rows whose item no longer exists in the table (removed meanwhile elsewhere).
    std::vector<std::string> missing;
    // Rows to delete that entries or an opening balance use by now; they stay.
    std::vector<std::string> stillUsed;
};
// The message naming what registering skipped; empty when nothing was.
std::string registerReport(const ItemRegisterResult& result);

// Deletes the unfinished KamokuTable rows (PASSWORDCHK null) that no entry uses.
void deleteIncompleteItems(Connection& db);

// The refusal for a name the item table cannot hold; empty when the name fits.
std::string nameRefusal(std::string_view name);

class AccountItemsEditor {
public:
    // chartLink: with the link off the chart-sales item is not listed.
    AccountItemsEditor(Connection& db, bool chartLink) : db_(db), chartLink_(chartLink) {}

    // Reads the class's items from the table; every row "既存", nothing changed.
    void load(int classNumber, bool classDebitSide);
    int classNumber() const { return classNumber_; }
    const std::vector<ItemRow>& rows() const { return rows_; }
    // Grid rows below the header: one empty row when the class has no items.
    int gridRowCount() const { return rows_.empty() ? 1 : static_cast<int>(rows_.size()); }
    bool hasItems() const { return !rows_.empty(); }
    // The row at grid row r (1-based); nullptr on the empty row.
    const ItemRow* row(int r) const;
    // Something changed since loading or registering.
    bool dirty() const { return dirty_; }
    bool isExpenseClass() const { return classNumber_ == kExpenseClass; }

    // A new row with a ticked 表示; returns its grid row (the empty row when the class had none).
    int add(std::string name);
    // Refusal text, or empty when the row may be renamed.
    std::string renameRefusal(int r) const;
    // In the expense class an empty name also clears 表示.
    void rename(int r, std::string name);

    // The refusals of 削除 in their order: fixed, used by entries, opening balance.
    std::string deleteRefusal(int r) const;
    std::string deleteQuestion(int r) const;
    enum class DeleteOutcome { Withdrawn, Cleared, Marked };
    // After Yes: a "削除" row returns to "訂正", a "新規" row goes, any other becomes "削除".
    DeleteOutcome applyDelete(int r);

    // A letter A–Z (either case) on the row; false for any other character.
    bool setKey(int r, char32_t letter);
    // Empties a non-empty key; false when there was none.
    bool clearKey(int r);

    // 表示 can change on a stored row whose 表示変更 is set, that is not the chart-sales item
    // and not item 2.
    bool canToggleShown(int r) const;
    // Toggles 表示; returns the refusal (the box then stays unticked) for a row without a name.
    std::string toggleShown(int r);

    // Writes every row in one transaction: all or nothing. The caller reloads the account cache
    // and then the class.
    ItemRegisterResult registerChanges();

private:
    ItemRow* at(int r);

    Connection& db_;
    bool chartLink_;
    int classNumber_ = 0;
    bool classDebitSide_ = false;
    std::vector<ItemRow> rows_;
    bool dirty_ = false;
};

// ---- menu enabling ----

struct AccountItemsMenu {
    bool editMenu = false;
    bool add = false;
    bool addVisible = true;
    bool rename = false;
    bool remove = false;
    bool removeVisible = true;
    std::string removeCaption{account_items_words::DeleteCommand};
    bool registerChanges = false;
    bool keyClear = false;
    bool classList = true;
};
AccountItemsMenu accountItemsMenu(const AccountItemsEditor& editor, int row, bool gridFocused,
                                  bool periodEditable);

// ---- read-outs ----

// One cell as it is read: "1 ", "　科目名 現金", "　表示　ﾁｪｯｸ ", " アクセスキー G ", "　状態 既存".
std::string itemCellReading(const AccountItemsEditor& editor, int row, int column);
// The row from the column to the 状態 column; "登録なし" for a class without items.
std::string itemRowReading(const AccountItemsEditor& editor, int row, int column);

struct ItemGridMove {
    int row = 1;
    int column = 0;
    std::string text;
};
ItemGridMove itemUpDown(const AccountItemsEditor& editor, int row, int column, bool up);
ItemGridMove itemLeftRight(const AccountItemsEditor& editor, int row, int column, bool left);
// Home: the number column; End: the KEY column. With Ctrl also the first / the last row.
ItemGridMove itemHome(const AccountItemsEditor& editor, int row, bool ctrl);
ItemGridMove itemEnd(const AccountItemsEditor& editor, int row, bool ctrl);

} // namespace tobira
