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
