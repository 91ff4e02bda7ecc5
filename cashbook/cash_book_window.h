// The cash book window (現金出納帳): the grid of one item's entries, its menus and keys.
#pragma once

#include "cashbook/cash_book_session.h"
#include "cashbook/ledger_model.h"
#include "ui/grid_window.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QTableView;

namespace tobira {

inline constexpr std::string_view kGridStoreName = "mototyo";

class CashBookWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the class in the program's ledger class.
    explicit CashBookWindow(Program& program, QWidget* parent = nullptr);
    ~CashBookWindow() override;

    CashBookSession& session() { return *session_; }
    QTableView* grid() const { return grid_; }
    LedgerModel* model() const { return model_; }
    WindowConventions& conventions() { return conventions_; }
    // The grid cursor, in grid rows (1 = the carried-forward row).
    int currentRow() const;
    int currentColumn() const;
    void setCursor(int row, int column);

    QMenu* itemMenu() const { return itemMenu_; }
    QMenu* dateMenu() const { return dateMenu_; }
    QAction* action(const QString& name) const;

    // Commands, as the menus and keys run them.
    void addEntry();
    void importStatement();
    void undoImport();
    void correctEntry();
    void toggleMark();
    void markAll();
    void unmarkAll();
    void copyMarked();
    void cutMarked();
    void pasteBuffer();
    void deleteMarked();
    void pageMove(bool forward, bool large);
    void dataDate(bool up);
    void jumpDialog(bool relative);
    void backToToday();
    void switchKind(ViewKind kind);
    void setZoom(int step, bool fromMenu);
    void setScheme(int scheme);
    void chooseItem(int id);
    // The ledger's printout in the print preview; only with entries on the page.
    void printLedger();
    bool printEnabled() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void buildMenus();
    void buildItemMenu();
    void setDateMenu();
    void updateMenus();
    void checkMenus();
    void applyLookToGrid();
    void rebuild();
    void applyColumnWidths();
    void setBuiltInWidths();
    int amountColumnWidth() const;
    // The width each column needs for the widest line it shows on this page.
    std::vector<int> neededWidths() const;
    void saveColumnWidths();
    int rowHeight() const;
    void readOut(const std::string& prefix, int row, int column);
    void readOutCaption(const std::string& prefix = {});
    void announce(const std::string& text);
    void showMove(const Move& move);
    void jump(int date);

    Program& program_;
    WindowConventions conventions_;
    std::unique_ptr<CashBookSession> session_;
    LedgerModel* model_;
    GridWindowFrame frame_;
    QTableView* grid_;
    bool idle_ = false;

    QMenu* dateMenu_ = nullptr;
    QMenu* itemMenu_ = nullptr;
    QActionGroup* itemGroup_ = nullptr;
    std::vector<QAction*> kindActions_;
    std::vector<QAction*> zoomActions_;
    std::vector<QAction*> schemeActions_;
};

// Opens the cash book for the program's ledger class, modally.
void openCashBook(Program& program, QWidget* parent);

} // namespace tobira
