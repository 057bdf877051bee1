// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ScriptPort.h"

#include "SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <limits>
#include <utility>

namespace platform {

namespace {

// Bus name and object path elements alike: ASCII letters, digits and '_', no digit first.
bool IsNameElement(const std::string& text) {
    // Spelled-out ranges keep this to ASCII whatever the locale; isalpha could accept more.
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    // The empty test comes first because front() needs a character. "app_2" passes; "2app" and
    // "my-app" do not.
    return !text.empty() && letter(text.front()) &&
           std::all_of(text.begin(), text.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// The first instance has the bare name and later ones a number: "app", "app_2", "app_3". The
// suffix uses only characters IsNameElement allows, so the result stays a valid name element.
std::string InstanceName(const std::string& baseName, int instance) {
    return instance == 1 ? baseName : baseName + "_" + std::to_string(instance);
}

// Callers learn the commands from this text, but calls are matched by the strings in
// handleMessage. Nothing ties the two together, so a changed method name or argument type has to
// be changed in both.
constexpr const char* kIntrospection = R"xml(<interface name="io.github.dorvale.Port">
  <method name="Quit">
    <annotation name="org.gtk.GDBus.DocString" value="Saves the device list and ends the program."/>
  </method>
  <method name="Hide">
    <annotation name="org.gtk.GDBus.DocString" value="Hides the windows to the tray."/>
  </method>
  <method name="Show">
    <annotation name="org.gtk.GDBus.DocString" value="Shows the windows again."/>
  </method>
  <method name="Info">
    <annotation name="org.gtk.GDBus.DocString" value="The program's title, author, copyright, description, version, base name and list file."/>
    <arg name="info" type="a{ss}" direction="out"/>
  </method>
  <method name="Wake">
    <annotation name="org.gtk.GDBus.DocString" value="Wakes the first device whose name is name_or_mac, else the first whose MAC address is, with the same command as the Wake up button. Errors: io.github.dorvale.Port.Error.NoSuchDevice, io.github.dorvale.Port.Error.Busy while another wake runs."/>
    <arg name="name_or_mac" type="s" direction="in"/>
  </method>
  <method name="List">
    <annotation name="org.gtk.GDBus.DocString" value="Every device in list order: its name and its MAC address as the list shows them."/>
    <arg name="devices" type="a(ss)" direction="out"/>
  </method>
  <method name="Add">
    <annotation name="org.gtk.GDBus.DocString" value="Adds a device at the end of the list, with the Add window's checks: a name of 1 to 79 characters without | or :, and a MAC address of six two-character parts. Errors: io.github.dorvale.Port.Error.InvalidName, io.github.dorvale.Port.Error.InvalidMac."/>
    <arg name="name" type="s" direction="in"/>
    <arg name="mac" type="s" direction="in"/>
  </method>
</interface>
)xml";

constexpr const char* kErrorPrefix = "io.github.dorvale.Port.Error.";

// Gives the full D-Bus error name: "Busy" becomes "io.github.dorvale.Port.Error.Busy". The names
// used below also appear in the introspection text, where callers read them.
QString ErrorName(const char* name) {
    return QString::fromLatin1(kErrorPrefix) + QString::fromLatin1(name);
}

QString Text(const std::string& text) {
    // The length is passed along, so a null character inside the text does not cut it short.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// One row of List's answer, a D-Bus structure (ss).
struct DeviceRow {
    QString name;
    QString mac;
};

}  // namespace
}  // namespace platform

// The macro specializes a template of Qt's and has to stand at global scope, which is why the
// namespaces are closed before it and opened again after it.
Q_DECLARE_METATYPE(platform::DeviceRow)

namespace platform {
namespace {

// The begin and end calls make the two strings one structure. Their order is what callers see,
// name first, and has to match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& out, const DeviceRow& row) {
    out.beginStructure();
    out << row.name << row.mac;
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType needs a reading operator as well as a writing one, though rows are only
// sent here.
const QDBusArgument& operator>>(const QDBusArgument& in, DeviceRow& row) {
    in.beginStructure();
    in >> row.name >> row.mac;
    in.endStructure();
    return in;
}

}  // namespace

// Answers the port's method calls. A virtual object needs no generated meta-object, and it
// sees every call, so the commands can be given as plain functions.
class ScriptPort::Object : public QDBusVirtualObject {
  public:
    explicit Object(ScriptPortCommands commands) : commands_(std::move(commands)) {
        // Qt must know the row's D-Bus signature before ListReply can open an array of rows, so it
        // is registered before the object can receive a call.
        qDBusRegisterMetaType<DeviceRow>();
    }

    QString introspect(const QString&) const override { return QString::fromUtf8(kIntrospection); }

    // Returning true tells Qt that the message has been dealt with, so every path that does so
    // sends a reply, be it a result or an error. Arguments are checked by signature before a
    // command is looked at.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // D-Bus lets a caller leave the interface out; such a call is matched by its method name
        // alone.
        if (message.type() != QDBusMessage::MethodCallMessage ||
            (!message.interface().isEmpty() && message.interface() != kInterface)) {
            return false;  // Qt answers introspection and unknown interfaces itself
        }
        const QString member = message.member();
        // Compares the whole signature and, on a mismatch, sends the error itself. Callers
        // therefore return true either way and must not reply again. Add called with one string
        // has the signature "s" instead of "ss" and is told "Add takes the arguments ss".
        const auto takes = [&](const char* signature) {
            if (message.signature() == QLatin1String(signature)) {
                return true;
            }
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, *signature == '\0'
                                             ? member + QStringLiteral(" takes no arguments")
                                             : member + QStringLiteral(" takes the arguments ") +
                                                   QString::fromLatin1(signature)));
            return false;
        };
        if (member == QLatin1String("Info")) {
            if (takes("")) {
                connection.send(message.createReply(InfoReply()));
            }
            return true;
        }
        if (member == QLatin1String("List")) {
            if (takes("")) {
                connection.send(message.createReply(ListReply()));
            }
            return true;
        }
        if (member == QLatin1String("Wake")) {
            if (takes("s")) {
                wake(message, connection);
            }
            return true;
        }
        if (member == QLatin1String("Add")) {
            if (takes("ss")) {
                add(message, connection);
            }
            return true;
        }
        // The three commands without arguments or results share one path. The pointer is null for
        // an unknown name only; a known command whose function was not set still points to an
        // empty function, gets its reply, and is then ignored by later().
        const std::function<void()>* command = member == QLatin1String("Quit")   ? &commands_.quit
                                               : member == QLatin1String("Hide") ? &commands_.hide
                                               : member == QLatin1String("Show") ? &commands_.show
                                                                                 : nullptr;
        if (command == nullptr) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No such command: ") + member));
            return true;
        }
        if (takes("")) {
            connection.send(message.createReply());
            // Later, from the event loop: Quit may well close this port, and the caller should
            // have its answer first.
            later(*command);
        }
        return true;
    }

  private:
    QVariant InfoReply() const {
        // Without an info function the reply still has all seven keys, with the values of a
        // default ApplicationInfo.
        const ApplicationInfo info = commands_.info ? commands_.info() : ApplicationInfo{};
        // The entries point into the local info, which therefore has to outlive the loop below.
        const std::pair<const char*, const std::string*> entries[] = {
            {"title", &info.title},
            {"author", &info.author},
            {"copyright", &info.copyright},
            {"description", &info.description},
            {"version", &info.version},
            {"base", &info.base},
            {"list", &info.list}};
        QDBusArgument map;
        // Key and value types are declared up front and make the a{ss} that the introspection text
        // promises.
        map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        for (const auto& [key, value] : entries) {
            map.beginMapEntry();
            map << QString::fromLatin1(key) << QString::fromStdString(*value);
            map.endMapEntry();
        }
        map.endMap();
        return QVariant::fromValue(map);
    }

    // Queued on this object, the command is dropped if the port closes before it runs.
    void later(const std::function<void()>& command) {
        // An empty function is skipped here, since calling one would throw. The queued call holds
        // its own copy of the function.
        if (command) {
            QMetaObject::invokeMethod(this, command, Qt::QueuedConnection);
        }
    }

    QVariant ListReply() const {
        const DeviceOrders& orders = commands_.devices;
        const std::vector<ShownDevice> devices =
            orders.devices ? orders.devices(std::numeric_limits<std::size_t>::max())
                           : std::vector<ShownDevice>{};
        QDBusArgument array;
        // Naming the element type gives even an empty list the signature a(ss), so callers can
        // read the reply the same way with no devices.
        array.beginArray(QMetaType::fromType<DeviceRow>());
        for (const ShownDevice& device : devices) {
            array << DeviceRow{Text(device.name), Text(device.mac)};
        }
        array.endArray();
        return QVariant::fromValue(array);
    }

    void wake(const QDBusMessage& message, const QDBusConnection& connection) {
        // The signature has been checked by now, so the argument is present and is a string.
        const std::string wanted = message.arguments().value(0).toString().toStdString();
        const DeviceOrders& orders = commands_.devices;
        // Only the decision is made here: wakeNamed returns an answer and, for a started wake, the
        // work to run afterwards.
        const WakeOrder order = orders.wakeNamed ? orders.wakeNamed(wanted) : WakeOrder{};
        switch (order.answer) {
            case WakeAnswer::Started:
                // The reply goes out before the work is queued, so the caller does not wait for
                // the wake, and success means it was accepted, not that the device woke.
                connection.send(message.createReply());
                later(order.run);
                return;
            case WakeAnswer::Busy:
                connection.send(message.createErrorReply(
                    ErrorName("Busy"), QStringLiteral("Another wake is running")));
                return;
            case WakeAnswer::NoSuchDevice:
                break;
        }
        // NoSuchDevice leaves the switch to get here; the other two answers have already replied
        // and returned.
        connection.send(message.createErrorReply(
            ErrorName("NoSuchDevice"),
            QStringLiteral("No device is named %1, and none has that MAC address")
                .arg(Text(wanted))));
    }

    void add(const QDBusMessage& message, const QDBusConnection& connection) {
        const std::string name = message.arguments().value(0).toString().toStdString();
        const std::string mac = message.arguments().value(1).toString().toStdString();
        const DeviceOrders& orders = commands_.devices;
        // Without an add function, the call is answered as a refused name, so the caller still
        // gets an error and never a false success.
        const AddAnswer answer = orders.add ? orders.add(name, mac) : AddAnswer::NameRefused;
        switch (answer) {
            case AddAnswer::Added:
                // Unlike Wake, nothing is queued: the add function has already run when the reply
                // is sent.
                connection.send(message.createReply());
                return;
            case AddAnswer::NameRefused:
                connection.send(message.createErrorReply(
                    ErrorName("InvalidName"),
                    QStringLiteral(
                        "name: the Add window refuses it (empty, too long, or with | or :)")));
                return;
            case AddAnswer::MacRefused:
                connection.send(message.createErrorReply(
                    ErrorName("InvalidMac"),
                    QStringLiteral("mac: the Add window refuses it (six parts of two characters, "
                                   "as in 00:1a:2b:3c:4d:5e)")));
                return;
        }
    }

    ScriptPortCommands commands_;
};

// Takes over a connection, name and object that Open has already registered. The three strings are
// kept because the destructor needs them to undo each registration.
ScriptPort::ScriptPort(std::string connectionName, std::string serviceName, std::string objectPath,
                       std::unique_ptr<Object> object)
    : connectionName_(std::move(connectionName)),
      serviceName_(std::move(serviceName)),
      objectPath_(std::move(objectPath)),
      object_(std::move(object)) {}

ScriptPort::~ScriptPort() {
    // Looks up the connection Open made under this name; it does not open a new one.
    QDBusConnection connection(QString::fromStdString(connectionName_));
    // Released here and now, so that the name is free again once the port is gone.
    connection.interface()->unregisterService(QString::fromStdString(serviceName_));
    // The object is taken off the bus while it still exists: object_ is destroyed only after this
    // body, and commands still queued on it go with it.
    connection.unregisterObject(QString::fromStdString(objectPath_));
    QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
}

// Returns a port that is already reachable, or null when the base name is no valid element, there
// is no bus, the object cannot be registered or every instance name is taken. Whatever was set up
// before a failure is undone.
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
    // IsNameElement has vouched for the base name, so this is a valid path of one element. It is
    // the same for every instance; only the service name gets a number.
    const QString path = QStringLiteral("/") + QString::fromStdString(baseName);
    // The object first: a caller who sees the name appear can call at once.
    if (!connection.isConnected() ||
        !connection.registerVirtualObject(path, object.get(), QDBusConnection::SingleNode)) {
        // Qt keeps a named connection in its own table, so letting go of the local variable would
        // not be enough to drop it.
        QDBusConnection::disconnectFromBus(connectionName);
        return nullptr;
    }
    // A taken name is refused at once instead of queued for, and the next number is tried: if
    // "app" and "app_2" are held, this port becomes "app_3". An invalid reply is treated like a
    // taken name.
    for (int instance = 1; instance <= kMaxInstances; ++instance) {
        const std::string service = kServicePrefix + InstanceName(baseName, instance);
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            connection.interface()->registerService(QString::fromStdString(service),
                                                    QDBusConnectionInterface::DontQueueService,
                                                    QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            // From here the port owns the object, and its destructor does the cleaning up.
            return std::unique_ptr<ScriptPort>(new ScriptPort(
                connectionName.toStdString(), service, path.toStdString(), std::move(object)));
        }
    }
    // No name was free. The object is unregistered before the return destroys it, so the
    // connection is not left pointing to it.
    connection.unregisterObject(path);
    QDBusConnection::disconnectFromBus(connectionName);
    return nullptr;
}

}  // namespace platform
