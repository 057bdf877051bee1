// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopNotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

#include "SessionBus.h"
#include "platform/Errors.h"

namespace platform {

namespace {

// Sends a notice to the desktop's notification service over the session bus, without waiting for
// the answer. Where there is no bus, no application object or no connection, or the call comes
// back with an error, the same title and summary go to SayOnStandardError instead.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The service says how long a notice stays.
constexpr int kServersTimeout = -1;

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The summary is plain text by the notification protocol; the body is left empty, as the
// summary says all.
void Notify(QDBusConnection bus, const std::string& title, const std::string& summary) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(DORVALE_APP_ID));
    // The order and types follow the protocol's Notify method: the zero must be unsigned and means
    // that no earlier notice is replaced.
    call << Text(title) << uint(0) << QStringLiteral(DORVALE_APP_ID) << Text(summary) << QString()
         << QStringList() << hints << kServersTimeout;
    // The application owns the watcher, so one still waiting at exit is deleted with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    // The strings are captured by copy because the answer arrives after this function has
    // returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, title, summary] {
                         if (watcher->isError()) {
                             SayOnStandardError(title, summary);
                         }
                         watcher->deleteLater();
                     });
}

}  // namespace

void ShowDesktopNotification(const std::string& title, const std::string& summary) {
    KeepToTheUsersSessionBus();
    if (NoSessionBus() || QCoreApplication::instance() == nullptr) {
        SayOnStandardError(title, summary);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        SayOnStandardError(title, summary);
        return;
    }
    Notify(bus, title, summary);
}

}  // namespace platform
