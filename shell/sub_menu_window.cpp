/*
 * Builds and runs the one-column sub-menus opened from the main menu. subMenuButtons decides which
 * buttons a group gets. The constructor reads the group from the program state's selection number,
 * lays the buttons out and wires each click to buttonClick with its 1-based position. buttonClick
 * turns a position into a window id and leaves the caption and a selection number in the shared
 * program state for the next window to read. It then opens that window through the program's
 * window table, which registerWindows fills.
 */
#include "shell/sub_menu_window.h"

#include "foundation/text.h"

#include <QApplication>
#include <QPushButton>

namespace tobira {

namespace {

// Class numbers offered under Totals, in button order; a class gets a button only while the
// account cache marks it shown.
constexpr int kAggregatedClasses[] = {9, 10, 13, 14};

} // namespace

std::vector<SubMenuButton> subMenuButtons(SubMenuGroup group, const AccountCache& accounts,
                                          bool periodEditable) {
    std::vector<SubMenuButton> buttons;
    switch (group) {
    case SubMenuGroup::Settings:
        // Positions matter here: buttonClick maps positions 1 and 2 to their own windows and 3 to
        // 5 to the records window.
        for (const char* caption : {"科目設定", "期首金額設定", "事業所設定", "扶養家族設定", "地代家賃設定"})
            buttons.push_back({caption, 0});
        break;
    case SubMenuGroup::Totals:
        for (int number : kAggregatedClasses)
            if (accounts.classOf(number).shown)
                buttons.push_back({accounts.classOf(number).name + "\r\n集計", number});
        // Always last, so buttonClick can recognise it by position alone.
        buttons.push_back({"収支計算書", 0});
        break;
    case SubMenuGroup::Closing:
        buttons.push_back({"決算書", 0});
        // Year update appears only while the period is editable, so Closing has one or two
        // buttons.
        if (periodEditable) buttons.push_back({"年度更新", 0});
        break;
    }
    return buttons;
}

SubMenuWindow::SubMenuWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), conventions_(this, program),
      group_(static_cast<SubMenuGroup>(program.state.selectionNumber)) {
    setWindowTitle(QString::fromStdString(program_.state.transferText));
    setModal(true);
    applySchemeColours(this, program_.state);
    entries_ = subMenuButtons(group_, program_.store.accounts(), program_.store.period().editable);
    // Buttons are 60 high and 80 apart from y 20; after the loop top is the window height, for
    // example 20 + 5 × 80 = 420 for the five settings buttons.
    int top = 20;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const QString caption = QString::fromStdString(entries_[i].caption);
        // The shown text swaps CR LF for LF to break the line, while the accessible name joins the
        // two lines with a space.
        auto* button = new QPushButton(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
        button->setAccessibleName(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        button->setGeometry(20, top, 160, 60);
        button->setFont(programFont(12));
        button->setFlat(true);
        button->setAutoFillBackground(true);
        applySchemeColours(button, program_.state, QStringLiteral("QPushButton:hover { background-color: lime; }"));
        // 1-based, matching what buttonClick expects.
        const int position = static_cast<int>(i + 1);
        connect(button, &QPushButton::clicked, this, conventions_.command([this, position] { buttonClick(position); }));
        buttons_.push_back(button);
        top += 80;
    }
    // Tab follows the column from top to bottom.
    for (size_t i = 1; i < buttons_.size(); ++i) setTabOrder(buttons_[i - 1], buttons_[i]);
    setFixedSize(200, top);
    conventions_.onFocusChange([this](QWidget* now) {
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (now == buttons_[i])
                // The caption with its line break, as the button carries it.
                conventions_.sayNow(QString::fromStdString(entries_[i].caption) + kConfirmWordNarrow);
    });
}

void SubMenuWindow::buttonClick(int p) {
    // Positions outside 1..size are ignored.
    if (p < 1 || p > static_cast<int>(entries_.size())) return;
    const SubMenuButton& entry = entries_[static_cast<size_t>(p - 1)];
    // The opened window reads transferText; a two-line class caption becomes one line joined by
    // '・'.
    program_.state.transferText = replaceAll(entry.caption, "\r\n", "・");
    WindowId window = WindowId::AccountItems;
    switch (group_) {
    case SubMenuGroup::Settings:
        if (p == 1) window = WindowId::AccountItems;
        else if (p == 2) window = WindowId::OpeningBalances;
        else {
            // Positions 3, 4 and 5 (事業所, 扶養家族, 地代家賃) reach the records window as selection 1, 2
            // and 3.
            program_.state.selectionNumber = p - 2;
            window = WindowId::Records;
        }
        break;
    case SubMenuGroup::Totals:
        // Each class button opens its own list, the last button the statement.
        program_.state.selectionNumber = entry.classNumber;
        // Decided by position rather than class number: with two shown classes, position 3 is the
        // statement.
        window = p == static_cast<int>(entries_.size()) ? WindowId::IncomeStatement
                                                        : WindowId::AggregationList;
        break;
    case SubMenuGroup::Closing:
        // Both closing windows see the mode 決算; selection 1 is the settlement, 2 the year update.
        program_.state.modeText = "決算";
        program_.state.selectionNumber = p;
        window = p == 1 ? WindowId::SettlementStatement : WindowId::YearUpdate;
        break;
    }
    // An id nobody registered shows a message naming the function instead of opening anything.
    if (const auto found = program_.windows.find(window); found != program_.windows.end()) {
        found->second(this);
    } else {
        conventions_.message(QStringLiteral("「%1」は、このバージョンではまだ使えません。")
                                 .arg(QString::fromStdString(program_.state.transferText)));
    }
    // Focus returns to the clicked button once the opened window's call returns.
    if (p <= static_cast<int>(buttons_.size())) buttons_[static_cast<size_t>(p - 1)]->setFocus();
}

} // namespace tobira
