// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ScriptPort.h"

#include "SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Bus name and object path elements alike: ASCII letters, digits and '_', no digit first.
bool IsNameElement(const std::string& text) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    return !text.empty() && letter(text.front()) &&
           std::all_of(text.begin(), text.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::string InstanceName(const std::string& baseName, int instance) {
    return instance == 1 ? baseName : baseName + "_" + std::to_string(instance);
}

constexpr const char* kIntrospection = R"(<interface name="io.github.dorvale.Port">
  <method name="Quit"/>
  <method name="Hide"/>
  <method name="Show"/>
  <method name="Info">
    <arg name="info" type="a{ss}" direction="out"/>
  </method>
</interface>
)";

}  // namespace

// Answers the port's method calls. A virtual object needs no generated meta-object, and it
// sees every call, so the commands can be given as plain functions.
class ScriptPort::Object : public QDBusVirtualObject {
  public:
    explicit Object(ScriptPortCommands commands) : commands_(std::move(commands)) {}

    QString introspect(const QString&) const override { return QString::fromUtf8(kIntrospection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage ||
            (!message.interface().isEmpty() && message.interface() != kInterface)) {
            return false;  // Qt answers introspection and unknown interfaces itself
        }
        const QString member = message.member();
        const std::function<void()>* command = member == QLatin1String("Quit")   ? &commands_.quit
                                               : member == QLatin1String("Hide") ? &commands_.hide
                                               : member == QLatin1String("Show") ? &commands_.show
                                                                                 : nullptr;
        if (command == nullptr && member != QLatin1String("Info")) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No such command: ") + member));
            return true;
        }
        if (!message.signature().isEmpty()) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, member + QStringLiteral(" takes no arguments")));
            return true;
        }
        if (command == nullptr) {
            connection.send(message.createReply(InfoReply()));
            return true;
        }
        connection.send(message.createReply());
        // Later, from the event loop: Quit may well close this port, and the caller should
        // have its answer first. Queued on this object, the call is dropped if the port
        // closes before it runs.
        if (*command) {
            QMetaObject::invokeMethod(this, *command, Qt::QueuedConnection);
        }
        return true;
    }

  private:
    QVariant InfoReply() const {
        const ApplicationInfo info = commands_.info ? commands_.info() : ApplicationInfo{};
        const std::pair<const char*, const std::string*> entries[] = {
            {"title", &info.title},
            {"author", &info.author},
            {"copyright", &info.copyright},
            {"description", &info.description},
            {"version", &info.version},
            {"base", &info.base},
            {"list", &info.list}};
        QDBusArgument map;
        map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        for (const auto& [key, value] : entries) {
            map.beginMapEntry();
            map << QString::fromLatin1(key) << QString::fromStdString(*value);
            map.endMapEntry();
        }
        map.endMap();
        return QVariant::fromValue(map);
    }

    ScriptPortCommands commands_;
};

ScriptPort::ScriptPort(std::string connectionName, std::string serviceName, std::string objectPath,
                       std::unique_ptr<Object> object)
    : connectionName_(std::move(connectionName)),
      serviceName_(std::move(serviceName)),
      objectPath_(std::move(objectPath)),
      object_(std::move(object)) {}

ScriptPort::~ScriptPort() {
    QDBusConnection connection(QString::fromStdString(connectionName_));
    // Released here and now, so that the name is free again once the port is gone.
    connection.interface()->unregisterService(QString::fromStdString(serviceName_));
    connection.unregisterObject(QString::fromStdString(objectPath_));
    QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
}

std::unique_ptr<ScriptPort> ScriptPort::Open(const std::string& baseName,
                                             ScriptPortCommands commands) {
    KeepToTheUsersSessionBus();
    if (!IsNameElement(baseName) || NoSessionBus()) {
        return nullptr;
    }
    auto object = std::make_unique<Object>(std::move(commands));
    // A connection of its own for every port: it owns nothing yet, so a name some other
    // port already holds, in this process or another, is refused rather than shared.
    const QString connectionName =
        QStringLiteral("dorvale-script-port-%1").arg(quintptr(object.get()), 0, 16);
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    const QString path = QStringLiteral("/") + QString::fromStdString(baseName);
    // The object first: a caller who sees the name appear can call at once.
    if (!connection.isConnected() ||
        !connection.registerVirtualObject(path, object.get(), QDBusConnection::SingleNode)) {
        QDBusConnection::disconnectFromBus(connectionName);
        return nullptr;
    }
    for (int instance = 1; instance <= kMaxInstances; ++instance) {
        const std::string service = kServicePrefix + InstanceName(baseName, instance);
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            connection.interface()->registerService(QString::fromStdString(service),
                                                    QDBusConnectionInterface::DontQueueService,
                                                    QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            return std::unique_ptr<ScriptPort>(new ScriptPort(
                connectionName.toStdString(), service, path.toStdString(), std::move(object)));
        }
    }
    connection.unregisterObject(path);
    QDBusConnection::disconnectFromBus(connectionName);
    return nullptr;
}

}  // namespace platform
