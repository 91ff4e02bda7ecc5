// The settlement window (決算): the statement of the year with ⑲, ⑳ and 21, the family employees
// and their months, the rent detail, the memo on the year's special circumstances and the
// filing date. Amounts are computed from the entries on every opening; the window stores only
// the months, the memo and the filing date.
#pragma once

#include "ui/text_grid_model.h"
#include "closing/settlement.h"
#include "closing/settlement_form.h"
#include "ui/grid_window.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <QTimer>
#include <array>
#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTableView;

namespace tobira {

class SettlementWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettlementWindow(Program& program, QWidget* parent = nullptr);
    ~SettlementWindow() override;

    enum Grid { Statement, Employees, Rents };
    QTableView* grid(Grid which) const { return grids_[which]; }
    QPlainTextEdit* memo() const { return memo_; }
    // "printFront", "printBack", "exit", "months", "filingDate", "store".
    QAction* action(const QString& name) const;
    QMenu* editMenu() const { return editMenu_; }
    const Settlement& settlement() const { return settlement_; }
    const GridText& gridText(Grid which) const;
    int filingDate() const { return filingDate_; }
    bool dirty() const { return monthsChanged_ || memoChanged_; }
    void setCursor(Grid which, int row, int column);
    int currentRow(Grid which) const;
    int currentColumn(Grid which) const;

    // What the two print commands hand to the printout of the form images (side 1 front,
    // 2 back), from the shipped layout file; FileError when it is missing.
    FormData formData(int side) const;
    // Side 1 or 2 on the form images, in the print preview, after the note on the two copies.
    void printForm(int side);

protected:
    void showEvent(QShowEvent* event) override;
    // Closing with months or a memo not stored asks first.
    void reject() override;

private:
    void buildGrids();
    void buildMenus();
    void updateMenus();
    bool keyHook(QKeyEvent* event, QWidget* focus);
    Grid gridOf(QWidget* widget, bool* found) const;
    std::string reading(Grid which, std::string_view prefix, int row, int column) const;
    void announceGrid(Grid which, std::string_view prefix);
    void refreshGrids();

    void changeMonths();
    void changeFilingDate();
    void store();

    void applyWidths(Grid which);
    void saveWidths(Grid which);
    void fitGrid(Grid which);

    Program& program_;
    WindowConventions conventions_;
    bool editable_;
    Settlement settlement_;
    BusinessRecord business_;
    int filingDate_ = 0;
    std::string storedMemo_;
    SettlementGrid statementText_;
    EmployeeGrid employeeText_;
    RentDetailGrid rentText_;
    std::array<TextGridModel*, 3> models_{};
    std::array<QTableView*, 3> grids_{};
    std::array<std::unique_ptr<GridWindowFrame>, 3> frames_;
    QPlainTextEdit* memo_ = nullptr;
    QMenu* editMenu_ = nullptr;
    bool monthsChanged_ = false;
    bool memoChanged_ = false;
    bool opened_ = false;
    bool openingFocus_ = false;
};

void openSettlement(Program& program, QWidget* parent);

} // namespace tobira
