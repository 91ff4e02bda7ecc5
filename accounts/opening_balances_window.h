// The opening-balance window (期首金額設定): the balance-sheet items with their opening balances,
// changed one by one and written together by 登録.
#pragma once

#include "accounts/opening_balances.h"
#include "ui/grid_window.h"
#include "ui/window_conventions.h"

#include <QAbstractTableModel>
#include <QDialog>

class QAction;
class QTableView;

namespace tobira {

// The sheet as a table model; model row r is grid row r + 1.
class OpeningBalancesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    OpeningBalancesModel(const OpeningBalanceSheet& sheet, QObject* parent);
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const OpeningBalanceSheet& sheet_;
};

class OpeningBalancesWindow : public QDialog {
    Q_OBJECT
public:
    explicit OpeningBalancesWindow(Program& program, QWidget* parent = nullptr);

    QTableView* grid() const { return frame_.grid(); }
    OpeningBalancesModel* model() const { return model_; }
    const OpeningBalanceSheet& sheet() const { return sheet_; }
    // Menu entries by name: "change", "register", "exit".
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
    void buildMenus();
    void updateMenus();
    void setBuiltInWidths();
    // The width both amount columns need for the widest amount the sheet shows.
    int amountColumnWidth() const;
    // Widens the amount columns when a change brought a wider amount (unless the user's widths
    // are stored).
    void fitAmounts();
    void applyColumnWidths();
    void amountResized(int column, int width);
    void saveColumnWidths();
    void cursorMoved(const QModelIndex& now, const QModelIndex& before);
    void announce(const std::string& text);
    void readPosition(const std::string& prefix = {});

    // Commands.
    void changeAmount();
    void registerBalances();

    Program& program_;
    WindowConventions conventions_;
    OpeningBalanceSheet sheet_;
    OpeningBalancesModel* model_;
    GridWindowFrame frame_;
    bool opened_ = false;
    bool registered_ = false;
    bool incomingResult_ = false;
    // The user's widths from the grid-size store; the program then leaves them as they are.
    bool storedWidths_ = false;
    bool guiding_ = false;
};

// Opens the opening-balance window modally.
void openOpeningBalances(Program& program, QWidget* parent);

} // namespace tobira
