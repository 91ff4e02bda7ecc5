// The deferred announcement every window speaks through: the newest text, 50 ms after the event
// that produced it.
#pragma once

#include "speech/speech.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace tobira {

// Speech is stopped first so the program's sentence replaces what the screen reader began to
// say, and an announcement made within 50 ms of another replaces it. An announcement never
// speaks over a modal window or message box opened after it was queued: it belongs to a window
// the user has just left, and would cut off the box's own text.
//
// A command's result is heard first and whole. The focus sentence that comes with it (the focus
// returning to the button after a dialog closed) follows it in the same announcement while it
// waits, and after it has been spoken is queued behind it instead of stopping it, until the user
// presses the next key.
class Announcer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 50;
    // window: the window whose announcements these are; none for announcements of no window.
    Announcer(Speech& speech, QWidget* window = nullptr, QObject* parent = nullptr);
    ~Announcer() override;
    // True while any window's announcement waits for its tick.
    static bool anyPending();
    // A result, a read-out, the words of a key: replaces whatever waits.
    void announce(const QString& text);
    // Where the focus is: replaces a waiting focus sentence, never a result that waits or was
    // just spoken, unless the user has pressed a key since; dropped when the result says it.
    void announceFocus(const QString& text);
    // A key was pressed in the window: from now on a focus sentence may replace or cut off the
    // result.
    void userActed();
    bool isPending() const { return timer_.isActive(); }
    QString pending() const;
    // Speaks a pending announcement now.
    void flush();
    // Drops a pending announcement.
    void cancel();

private:
    void tick();
    bool coveredByModal() const;
    Speech& speech_;
    QPointer<QWidget> window_;
    QTimer timer_;
    QString pendingResult_;
    QString pendingFocus_;
    // A result was spoken and no key has been pressed since.
    bool resultHeard_ = false;
    // A key was pressed since the waiting result was announced.
    bool keySinceResult_ = false;
};

} // namespace tobira
