// The backup window (バックアップ): what is backed up, where to and the backups already there;
// choosing the location, the reading of backup names, the automatic backup switch, and the
// backup itself.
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

class BackupWindow : public QDialog {
    Q_OBJECT
  public:
    // Opening reads the settings, and makes the default location when none is stored.
    explicit BackupWindow(Program& program, QWidget* parent = nullptr);

    QListWidget* sourceList() const { return sourceList_; }
    QPlainTextEdit* locationMemo() const { return memo_; }
    QListWidget* backupList() const { return backupList_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Menu entries by object name: "location", "dateReading", "asListed", "automaticOn",
    // "automaticOff", "exit".
    QAction* action(const QString& name) const;
    // Where the next backup goes; empty when none is set or its disk is not connected.
    const std::string& location() const { return location_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildMenus();
    void openLocation();
    void fillSourceList();
    void fillBackupList();
    QString backupSentence() const;
    void focusChanged(QWidget* now);
    bool keyHook(QKeyEvent* event, QWidget* focus);
    void chooseLocation();
    void setDateReading(bool on);
    void setAutomaticBackup(bool on);
    void runBackup();

    Program& program_;
    WindowConventions conventions_;
    std::string location_;
    bool dateReading_ = true;
    bool active_ = false;
    QLabel* sourceLabel_;
    QListWidget* sourceList_;
    QLabel* locationLabel_;
    QPlainTextEdit* memo_;
    QListWidget* backupList_;
    QPushButton* run_;
    QPushButton* cancel_;
};

void openBackup(Program& program, QWidget* parent);

} // namespace tobira
