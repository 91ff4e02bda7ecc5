// After a modal window or message box closes, the keyboard goes back to the window the user
// returns to, on the control that had the focus there, and the program checks that it arrived.
//
// Left to the window manager and Qt, the X input focus sometimes went nowhere after a question
// closed a window (openbox, more often with the accessibility bus): the program spoke the row
// it was back on, while every key was dead until Alt+Tab.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace tobira {

class FocusReturn : public QObject {
    Q_OBJECT
public:
    // Installs the one watcher of the application; later calls do nothing.
    static void install();

    // How long the return is checked and asked again before the program gives up.
    static constexpr int kCheckIntervalMs = 50;
    static constexpr int kGiveUpMs = 5000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusReturn();
    void modalClosed(QWidget* closed);
    void check();
    // True when the window has the X input focus (always true off X) and Qt's focus.
    bool arrived(QWidget* window) const;
    void request(QWidget* window, bool force);

    QPointer<QWidget> target_;
    QTimer timer_;
    int tries_ = 0;
    int steady_ = 0;
};

} // namespace tobira
