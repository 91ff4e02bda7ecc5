// The restore window (自動から復元 / 手動から復元): the backups of the automatic or the manual
// location; restoring one replaces the books and ends the program.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>
#include <string>

class QAction;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tobira {

class RestoreWindow : public QDialog {
    Q_OBJECT
  public:
    // The selection number chooses the location: 1 the automatic backups, 2 the manual ones.
    explicit RestoreWindow(Program& program, QWidget* parent = nullptr);

    QPlainTextEdit* locationMemo() const { return memo_; }
    QListWidget* backupList() const { return list_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* cancelButton() const { return cancel_; }
    // "dateReading", "asListed", "exit".
    QAction* action(const QString& name) const;
    const std::string& location() const { return location_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildMenus();
    void activate();
    void fillList();
    QString reading() const;
    QString listSentence(std::string_view words) const;
    void focusChanged(QWidget* now);
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void setDateReading(bool on);
    void restore();

    Program& program_;
    WindowConventions conventions_;
    std::string location_;
    bool dateReading_ = true;
    bool opened_ = false;
    QLabel* label_;
    QPlainTextEdit* memo_;
    QListWidget* list_;
    QPushButton* run_;
    QPushButton* cancel_;
};

void openRestore(Program& program, QWidget* parent);

// The automatic backup when the program ends; a failure is said, and the program ends anyway.
void runAutomaticBackup(Program& program, QWidget* parent);

} // namespace tobira
