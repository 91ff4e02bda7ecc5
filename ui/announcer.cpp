#include "ui/announcer.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tobira {

namespace {

// Every live announcer; all live on the one user-interface thread.
std::vector<const Announcer*>& liveAnnouncers() {
    static std::vector<const Announcer*> announcers;
    return announcers;
}

} // namespace

Announcer::Announcer(Speech& speech, QWidget* window, QObject* parent)
    : QObject(parent), speech_(speech), window_(window) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &Announcer::tick);
    liveAnnouncers().push_back(this);
}

Announcer::~Announcer() { std::erase(liveAnnouncers(), this); }

bool Announcer::anyPending() {
    const auto& announcers = liveAnnouncers();
    return std::any_of(announcers.begin(), announcers.end(),
                       [](const Announcer* announcer) { return announcer->isPending(); });
}

void Announcer::announce(const QString& text) {
    pendingResult_ = text;
    pendingFocus_.clear();
    keySinceResult_ = false;
    timer_.start();
}

void Announcer::announceFocus(const QString& text) {
    // The user's next key has moved on from the result: its focus sentence replaces it.
    if (keySinceResult_) pendingResult_.clear();
    // Said once: a window's opening words often are its first focus sentence.
    else if (pendingResult_.contains(text)) return;
    pendingFocus_ = text;
    timer_.start();
}

void Announcer::userActed() {
    resultHeard_ = false;
    keySinceResult_ = true;
}

QString Announcer::pending() const {
    if (pendingResult_.isEmpty()) return pendingFocus_;
    if (pendingFocus_.isEmpty()) return pendingResult_;
    return pendingResult_ + QLatin1Char(' ') + pendingFocus_;
}

void Announcer::flush() {
    if (timer_.isActive()) {
        timer_.stop();
        tick();
    }
}

void Announcer::cancel() {
    timer_.stop();
    pendingResult_.clear();
    pendingFocus_.clear();
}

bool Announcer::coveredByModal() const {
    if (window_.isNull()) return false;
    QWidget* modal = QApplication::activeModalWidget();
    // Only the window on top of the modal stack may speak.
    return modal != nullptr && modal != window_->window();
}

void Announcer::tick() {
    const QString text = pending();
    const bool result = !pendingResult_.isEmpty();
    pendingResult_.clear();
    pendingFocus_.clear();
    if (coveredByModal()) return;
    // A focus sentence alone after a result goes behind it; anything else cuts off what is said.
    if (result || !resultHeard_) speech_.stop();
    speech_.speak(text.toStdString());
    if (result) resultHeard_ = true;
}

} // namespace tobira
