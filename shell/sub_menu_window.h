// The sub-menus of "各種設定", "集計" and "決算": one column of large buttons, one per function.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>
#include <vector>

class QPushButton;

namespace tobira {

enum class SubMenuGroup { Settings = 11, Totals = 12, Closing = 13 };

struct SubMenuButton {
    std::string caption; // may hold CR LF
    int classNumber = 0; // the class behind an aggregation button
};

// The buttons of a group: settings always five; totals one per shown class among 9, 10, 13 and
// 14, then the statement; closing the settlement and, while the period is editable, the update.
std::vector<SubMenuButton> subMenuButtons(SubMenuGroup group, const AccountCache& accounts,
                                          bool periodEditable);

class SubMenuWindow : public QDialog {
    Q_OBJECT
public:
    explicit SubMenuWindow(Program& program, QWidget* parent = nullptr);

    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    // What the button at position p (from 1) opens.
    void buttonClick(int p);

private:
    Program& program_;
    WindowConventions conventions_;
    SubMenuGroup group_;
    std::vector<SubMenuButton> entries_;
    std::vector<QPushButton*> buttons_;
};

} // namespace tobira
