// The main menu: runs the start-up sequence, offers one ledger button per shown account class
// and the command buttons, carries the menu bar, and ends the program when it closes.
#pragma once

#include "ui/window_conventions.h"

#include <QMainWindow>
#include <QPushButton>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace tobira {

class ChartLinkMenu;

// A ledger or command button of the main menu.
class MainMenuButton : public QPushButton {
    Q_OBJECT
public:
    MainMenuButton(const QString& caption, int tag, int classNumber, QWidget* parent);
    int tag() const { return tag_; }
    int classNumber() const { return classNumber_; }

private:
    int tag_;
    int classNumber_;
};

// Owns the buttons of one build; emptied and refilled whenever the buttons are rebuilt.
class MainMenuButtons {
public:
    void add(MainMenuButton* button) { buttons_.push_back(button); }
    void clear();
    const std::vector<MainMenuButton*>& buttons() const { return buttons_; }

private:
    std::vector<MainMenuButton*> buttons_;
};

class MainMenuWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainMenuWindow(Program& program);

    bool started() const { return started_; }
    // True when the window closed without the automatic backup (initial settings cancelled,
    // or the start failed).
    bool skippedBackup() const { return skipBackup_; }
    // False after a start whose year could not be opened, until another year is opened.
    bool booksOpen() const { return booksOpen_; }
    const std::vector<MainMenuButton*>& buttons() const { return buttonList_.buttons(); }
    // The ledger buttons' class numbers in tag order.
    const std::vector<int>& ledgerClasses() const { return ledgerClasses_; }
    QMenu* yearMenu() const { return yearMenu_; }
    QMenu* chartLinkMenu() const;
    QAction* passwordAction() const { return passwordAction_; }
    QAction* exitAction() const { return exitAction_; }
    WindowConventions& conventions() { return conventions_; }

    void buttonClick(int tag);
    void switchYear(int period);
    void setStartupPassword();
    void setChartLink(int tag);

signals:
    // The start-up sequence has run; ok is false when it ended the program.
    void startupFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool runStartup();
    void buildMenus();
    void buildButtons();
    void buildYearMenu();
    void checkSelectedYear();
    bool askPassword();
    void endProgram(bool skipBackup);
    // The books stay closed after a failed start: only switching year, the backup entries,
    // help and 終了 work, and every other button says why.
    void closeBooks(const QString& reason);
    bool available(const MainMenuButton* button) const;
    QString focusSentence(const MainMenuButton* button) const;
    void announceFocusedButton();
    void focusFirstButton();

    Program& program_;
    WindowConventions conventions_;
    bool startupScheduled_ = false;
    bool started_ = false;
    bool skipBackup_ = false;
    bool closing_ = false;
    bool booksOpen_ = false;
    QString closedReason_;
    int depositItemCount_ = 0;
    MainMenuButtons buttonList_;
    std::vector<int> ledgerClasses_;
    QWidget* board_ = nullptr;
    QMenu* yearMenu_ = nullptr;
    QActionGroup* yearGroup_ = nullptr;
    ChartLinkMenu* chartLink_ = nullptr;
    QAction* passwordAction_ = nullptr;
    QAction* exitAction_ = nullptr;
};

} // namespace tobira
