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
class Announcer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 50;
    // window: the window whose announcements these are; none for announcements of no window.
    Announcer(Speech& speech, QWidget* window = nullptr, QObject* parent = nullptr);
    ~Announcer() override;
    // True while any window's announcement waits for its tick.
    static bool anyPending();
    void announce(const QString& text);
    bool isPending() const { return timer_.isActive(); }
    QString pending() const { return pending_; }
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
    QString pending_;
};

} // namespace tobira
