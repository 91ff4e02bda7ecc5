// The small window shown while the books are copied: a bar, a cancel button, and words at the
// start and at the end of the copy.
#pragma once

#include "foundation/files.h"
#include "ui/window_conventions.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tobira {

class CopyProgressDialog : public QDialog {
    Q_OBJECT
  public:
    enum class End { Done, Cancelled, Failed };

    // title: what is copied ("バックアップ", "自動バックアップ", "復元").
    CopyProgressDialog(Program& program, QWidget* parent, const QString& title);

    // The copy's progress callback. Its first call shows the window and says that the copy
    // starts; every call moves the bar and lets the window take keys; it answers false once
    // the user has cancelled.
    CopyProgress progress();
    // Says how the copy ended and closes the window (nothing when it never showed). sayEnd is
    // false where the caller's own message says it: the user hears the end once.
    void finish(End end, bool sayEnd = true);
    bool started() const { return started_; }
    bool cancelRequested() const { return cancelRequested_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* bar() const { return bar_; }
    QString title() const { return title_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void start();
    void requestCancel();

    Program& program_;
    WindowConventions conventions_;
    QString title_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool started_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
};

} // namespace tobira
