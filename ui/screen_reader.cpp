/*
 * Follows the accessibility bus's screen-reader flag. The constructor reads the flag once with a
 * blocking Get call and subscribes to PropertiesChanged. The slot updates running_ and emits
 * changed() only when the value really changes.
 */
#include "ui/screen_reader.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace tobira {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

ScreenReaderWatch::ScreenReaderWatch(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, running_ stays false and nothing is watched.
    if (!bus.isConnected()) return;
    QDBusInterface properties(kService, kPath, kProperties, bus);
    // Start-up must not wait on a bus that does not answer.
    properties.setTimeout(1000);
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), kStatus, kProperty);
    // A failed or timed-out reply leaves running_ false, but the subscription below is still made.
    if (reply.isValid()) running_ = reply.value().variant().toBool();
    bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void ScreenReaderWatch::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList&) {
    // Changes to other interfaces, and changes that do not include this flag, are ignored.
    if (interface != kStatus || !changed.contains(kProperty)) return;
    const bool running = changed.value(kProperty).toBool();
    // A repeated value emits nothing, so listeners see only real switches.
    if (running == running_) return;
    running_ = running;
    emit this->changed(running);
}

} // namespace tobira
