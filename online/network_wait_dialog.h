// The small window shown while a request goes out: it says what the program is doing, takes
// Esc or its キャンセル button to stop, and keeps the program answering while it waits.
#pragma once

#include "ui/window_conventions.h"

#include <QDialog>
#include <atomic>
#include <functional>

class QLabel;
class QPushButton;

namespace tobira {

class NetworkWaitDialog : public QDialog {
    Q_OBJECT
  public:
    // words: what is done, said as the window opens.
    NetworkWaitDialog(Program& program, QWidget* parent, const QString& words);

    // Runs work on a worker thread while the window is shown; work watches the flag and ends
    // early once it is set. Rethrows what work threw.
    void run(const std::function<void(const std::atomic<bool>& cancel)>& work);
    bool cancelRequested() const { return cancel_.load(); }
    QPushButton* cancelButton() const { return cancelButton_; }

  protected:
    void reject() override;

  private:
    void requestCancel();

    Program& program_;
    WindowConventions conventions_;
    QString words_;
    QLabel* label_;
    QPushButton* cancelButton_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

} // namespace tobira
