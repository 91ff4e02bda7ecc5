// Whether a screen reader is running, as the accessibility bus tells it
// (org.a11y.Status.ScreenReaderEnabled), followed while the program runs.
#pragma once

#include <QObject>

namespace tobira {

class ScreenReaderWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenReaderWatch(QObject* parent = nullptr);
    // False when there is no session bus or no accessibility bus.
    bool running() const { return running_; }

signals:
    void changed(bool running);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&);

private:
    bool running_ = false;
};

} // namespace tobira
