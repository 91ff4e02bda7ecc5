// The account-item window (科目設定): the class list and the grid of the class's items, edited
// in the grid and written together by 登録.
#pragma once

#include "accounts/account_items.h"
#include "ui/grid_window.h"
#include "ui/window_conventions.h"

#include <QAbstractTableModel>
#include <QDialog>

class QAction;
class QListWidget;
class QMenu;
class QTableView;

namespace tobira {

// The editor's rows as a table model; model row r is grid row r + 1.
class AccountItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AccountItemsModel(const AccountItemsEditor& editor, QObject* parent);
    // After a class was loaded or a row added or removed.
    void reset();
    // After an edit inside the rows.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const AccountItemsEditor& editor_;
};

class AccountItemsWindow : public QDialog {
    Q_OBJECT
public:
    explicit AccountItemsWindow(Program& program, QWidget* parent = nullptr);

    QListWidget* classList() const { return classList_; }
    QTableView* grid() const { return frame_.grid(); }
    AccountItemsModel* model() const { return model_; }
    const AccountItemsEditor& editor() const { return editor_; }
    QMenu* editMenu() const { return editMenu_; }
    // Menu entries by name: "exit", "add", "rename", "delete", "register", "keyClear".
    QAction* action(const QString& name) const;
    // The grid cursor, in grid rows (1 = the first item).
    int currentRow() const;
    int currentColumn() const;
    void setCursor(int row, int column);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    bool classListKey(QKeyEvent* event);
    bool gridKey(QKeyEvent* event);
    void buildMenus();
    void updateMenus();
    void loadClass(int listRow);
    void reloadClass();
    void applyLookToControls();
    void setBuiltInWidths();
    void applyColumnWidths();
    void saveColumnWidths();
    // Widens the name column for a longer name (unless the user's widths are stored).
    void fitName(const std::string& name);
    void focusChanged(QWidget* now);
    void readRow(const std::string& prefix = {});
    void announce(const std::string& text);
    // Opens the name dialog until it gives a name the table can hold; false when cancelled.
    bool askName(std::string& name, bool adding, int itemId);

    // Commands.
    void addItem();
    void renameItem();
    void deleteItem();
    void registerItems();
    void clearKey();
    void setKey(char32_t letter);
    void toggleShown();
    void escape();

    Program& program_;
    WindowConventions conventions_;
    AccountItemsEditor editor_;
    std::vector<ListedClass> classes_;
    AccountItemsModel* model_;
    GridWindowFrame frame_;
    QTableView* grid_;
    QListWidget* classList_;
    QMenu* editMenu_ = nullptr;
    QWidget* lastFocus_ = nullptr;
    AccountItemsMenu menu_;
    bool opened_ = false;
    bool registered_ = false;
    // The dialog result as the window found it; the input dialog clears it while the window runs.
    bool incomingResult_ = false;
    // The user's widths from the grid-size store; the program then leaves them as they are.
    bool storedWidths_ = false;
};

// Opens the account-item window modally.
void openAccountItems(Program& program, QWidget* parent);

} // namespace tobira
