#include "ui/announcer.h"

#include <QApplication>
#include <QWidget>

namespace tobira {

Announcer::Announcer(Speech& speech, QWidget* window, QObject* parent)
    : QObject(parent), speech_(speech), window_(window) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &Announcer::tick);
}

void Announcer::announce(const QString& text) {
    pending_ = text;
    timer_.start();
}

void Announcer::flush() {
    if (timer_.isActive()) {
        timer_.stop();
        tick();
    }
}

void Announcer::cancel() { timer_.stop(); }

bool Announcer::coveredByModal() const {
    if (window_.isNull()) return false;
    QWidget* modal = QApplication::activeModalWidget();
    // Only the window on top of the modal stack may speak.
    return modal != nullptr && modal != window_->window();
}

void Announcer::tick() {
    if (coveredByModal()) return;
    speech_.stop();
    speech_.speak(pending_.toStdString());
}

} // namespace tobira
