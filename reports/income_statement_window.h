// The income and expenditure statement window (収支計算書): the statement of the year, of the
// year up to a month, or of one month, with its period and summing menus and its read-outs.
#pragma once

#include "reports/income_statement.h"
#include "ui/grid_window.h"
#include "ui/text_grid_model.h"
#include "ui/window_conventions.h"

#include <QDialog>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QTableView;

namespace tobira {

class IncomeStatementWindow : public QDialog {
    Q_OBJECT
public:
    explicit IncomeStatementWindow(Program& program, QWidget* parent = nullptr);
    ~IncomeStatementWindow() override;

    const IncomeStatement& statement() const { return statement_; }
    // The grid's texts, as shown and printed.
    const StatementGrid& gridText() const { return gridText_; }
    QTableView* grid() const { return frame_.grid(); }
    QMenu* periodMenu() const { return periodMenu_; }
    QMenu* methodMenu() const { return methodMenu_; }
    QAction* action(const QString& name) const;
    int period() const { return period_; }
    SummaryMethod method() const { return method_; }
    const StatementPeriod& shownPeriod() const { return shown_; }
    int currentRow() const;
    int currentColumn() const;
    void setCursor(int row, int column);

    // What the printout is made of: the grid's texts, the widths of its columns, the period
    // number, and its heading (prefix + "," + period text).
    std::string printText() const { return statementPrintText(shown_); }
    std::vector<int> columnWidths() const;

    // As the menus do: another period (1 the year, 2–15 a month), another way to sum a month.
    void changePeriod(int period);
    void changeMethod(SummaryMethod method);
    // The statement in the print preview.
    void print();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void buildMenus();
    void showStatement(int period, SummaryMethod method);
    void setSpans();
    void applyWidths();
    void fitGridWidth();
    void saveWidths();
    void readOutCaption();
    void checkMenus();

    Program& program_;
    WindowConventions conventions_;
    int dataYear_ = 0;
    int period_ = 1;
    SummaryMethod method_ = SummaryMethod::Cumulative;
    StatementPeriod shown_;
    IncomeStatement statement_;
    StatementGrid gridText_;
    TextGridModel* model_;
    GridWindowFrame frame_;
    QMenu* periodMenu_ = nullptr;
    QMenu* methodMenu_ = nullptr;
    bool opened_ = false;
};

void openIncomeStatement(Program& program, QWidget* parent);

} // namespace tobira
