// The help viewer: the manual's contents list on the left, the chosen section's text on the
// right; Enter goes from the list to the text, Esc back, Esc again closes.
#pragma once

#include "help/help_contents.h"
#include "ui/window_conventions.h"

#include <QAbstractTableModel>
#include <QDialog>

class QPlainTextEdit;
class QTableView;

namespace tobira {

// The contents list as a table model: major name and minor title per row.
class HelpContentsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    HelpContentsModel(const HelpContentsGrid& grid, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const HelpContentsGrid& grid_;
};

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the help text file named by the program state; a file that cannot be read ends the
    // opening with its error.
    explicit HelpWindow(Program& program, QWidget* parent = nullptr);

    QTableView* contentsList() const { return grid_; }
    QPlainTextEdit* readingPane() const { return memo_; }
    const HelpContentsGrid& contents() const { return contents_; }
    int currentRow() const;
    int currentColumn() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool keyHook(QKeyEvent* event, QWidget* focus);
    bool gridKey(QKeyEvent* event);
    void moveTo(const HelpMove& move);
    void showSection();
    void focusChanged(QWidget* now);
    void fitColumns();

    Program& program_;
    WindowConventions conventions_;
    HelpContents helpText_;
    HelpContentsGrid contents_;
    HelpContentsModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    // Widths that show every name of a column on one line.
    int fitWidths_[2] = {0, 0};
    bool opened_ = false;
    bool openingFocus_ = false;
};

// Opens the help viewer modally.
void openHelpWindow(Program& program, QWidget* parent);

} // namespace tobira
