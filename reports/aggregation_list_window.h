// The aggregation list window (集計一覧表): one account class per month of the year or per day
// of a month, its period menu and its read-outs.
#pragma once

#include "reports/aggregation_list.h"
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

class AggregationListWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the class named by the program's selection number, titled with the transfer text.
    explicit AggregationListWindow(Program& program, QWidget* parent = nullptr);
    ~AggregationListWindow() override;

    const AggregationTable& table() const { return table_; }
    QTableView* grid() const { return frame_.grid(); }
    QMenu* periodMenu() const { return periodMenu_; }
    QAction* action(const QString& name) const;
    int period() const { return period_; }
    int currentRow() const;
    int currentColumn() const;
    void setCursor(int row, int column);

    // What the printout is made of: the grid's texts (table()), the widths of its columns, the
    // kind of printout and its heading (title + "," + period text).
    bool printable() const { return table_.hasItemColumns(); }
    std::string printKind() const { return aggregationPrintKind(period_); }
    std::string printText() const;
    std::vector<int> columnWidths() const;

    // Shows another period (1 the year, 2–15 a month), as the period menu does.
    void changePeriod(int period);
    // The list in the print preview.
    void print();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void buildMenus();
    void display();
    void applyWidths();
    void amountResized(int column, int width);
    void saveWidths();
    std::string caption() const;
    void readOutCaption();

    Program& program_;
    WindowConventions conventions_;
    int classNumber_ = 0;
    std::string title_;
    int dataYear_ = 0;
    int period_ = 1;
    AggregationTable table_;
    TextGridModel* model_;
    GridWindowFrame frame_;
    QMenu* periodMenu_ = nullptr;
    QActionGroup* periodGroup_ = nullptr;
    bool opened_ = false;
};

// Opens the list for the program's selection number and transfer text, modally.
void openAggregationList(Program& program, QWidget* parent);

} // namespace tobira
