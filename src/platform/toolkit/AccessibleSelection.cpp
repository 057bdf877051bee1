// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleSelection.h"

#include "AccessibleHypertext.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

// Where Qt's bridge keeps its accessible objects on the accessibility bus, and
// the name under which it connects to that bus.
const QString kBusName = QStringLiteral("a11y");
const QString kObjectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
const QString kSelection = QStringLiteral("org.a11y.atspi.Selection");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

constexpr const char* kSelectionIntrospection = R"xml(  <interface name="org.a11y.atspi.Selection">
    <property name="NSelectedChildren" type="i" access="read"/>
    <method name="GetSelectedChild">
      <arg direction="in" name="selectedChildIndex" type="i"/>
      <arg direction="out" type="(so)"/>
    </method>
    <method name="SelectChild">
      <arg direction="in" name="childIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
    <method name="DeselectSelectedChild">
      <arg direction="in" name="selectedChildIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
    <method name="IsChildSelected">
      <arg direction="in" name="childIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
    <method name="SelectAll">
      <arg direction="out" type="b"/>
    </method>
    <method name="ClearSelection">
      <arg direction="out" type="b"/>
    </method>
    <method name="DeselectChild">
      <arg direction="in" name="childIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
  </interface>
)xml";

// The last part of the path is the object's id in decimal: ".../accessible/42" looks up 42. A path
// ending in a word, or with more after the number, such as ".../42/hyperlink", gives null, as does
// an id that is not known.
QAccessibleInterface* InterfaceAt(const QString& path) {
    const QString prefix = kObjectsPath + u'/';
    if (!path.startsWith(prefix)) {
        return nullptr;
    }
    bool number = false;
    const QAccessible::Id id = path.mid(prefix.size()).toUInt(&number);
    return number ? QAccessible::accessibleInterface(id) : nullptr;
}

// Null also for an object that is there but offers no selection, so one test covers every reason
// to leave a message to Qt.
AccessibleSelection* SelectionAt(const QString& path) {
    QAccessibleInterface* object = InterfaceAt(path);
    return object != nullptr && object->isValid() ? dynamic_cast<AccessibleSelection*>(object)
                                                  : nullptr;
}

// The interfaces that Qt names for an object, and those the stand-in adds.
QStringList InterfacesWithOurs(QAccessibleInterface* object) {
    // A reply to GetInterfaces replaces Qt's whole list, so the standard interfaces must be named
    // here too; one left out would be hidden from the screen reader.
    QStringList names{kAccessible, QStringLiteral("org.a11y.atspi.Component")};
    if (object->actionInterface() != nullptr) {
        names << QStringLiteral("org.a11y.atspi.Action");
    }
    if (object->textInterface() != nullptr) {
        names << QStringLiteral("org.a11y.atspi.Text");
    }
    if (object->editableTextInterface() != nullptr) {
        names << QStringLiteral("org.a11y.atspi.EditableText");
    }
    if (object->valueInterface() != nullptr) {
        names << QStringLiteral("org.a11y.atspi.Value");
    }
    if (object->tableInterface() != nullptr) {
        names << QStringLiteral("org.a11y.atspi.Table");
    }
    if (dynamic_cast<AccessibleSelection*>(object) != nullptr) {
        names << kSelection;
    }
    return names + HypertextInterfaces(object);
}

// Stands in Qt's place on the bridge's object path: answers Selection for the
// objects that offer it, and hands every other message to Qt's own object.
class SelectionObjects : public QDBusVirtualObject {
  public:
    explicit SelectionObjects(QDBusVirtualObject* qt) : QDBusVirtualObject(qt), qt_(qt) {}

    QString introspect(const QString& path) const override {
        // Link paths come first, as their ending keeps InterfaceAt from finding an object there.
        if (QString object; HyperlinkPath(path, object)) {
            return HyperlinkIntrospection();
        }
        const QString qt = qt_->introspect(path);
        const QString links = HypertextIntrospection(InterfaceAt(path));
        // Qt's description stays and the added interfaces follow it; an object with both a
        // selection and links gets both.
        return (SelectionAt(path) != nullptr ? qt + QString::fromUtf8(kSelectionIntrospection)
                                             : qt) +
               links;
    }

    // The order is link paths, then texts with links, then selections, then Qt. Each step either
    // sends the reply and returns true or sends nothing and lets the next one try, so no call is
    // answered twice. Messages other than method calls go straight to Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.type() == QDBusMessage::MethodCallMessage) {
            if (QString link; HyperlinkPath(message.path(), link)) {
                // The link's object may be null here; AnswerHyperlink then replies with an error.
                return AnswerHyperlink(InterfaceAt(link), message, bus);
            }
            QAccessibleInterface* object = InterfaceAt(message.path());
            // Objects with links need their own GetInterfaces answer, since those without a
            // selection never reach answer() below.
            const bool extra = object != nullptr && !HypertextInterfaces(object).isEmpty();
            if (extra && message.interface() == kAccessible &&
                message.member() == QLatin1String("GetInterfaces")) {
                bus.send(message.createReply(InterfacesWithOurs(object)));
                return true;
            }
            if (extra && AnswerHypertext(object, message, bus)) {
                return true;
            }
            if (AccessibleSelection* selection = SelectionAt(message.path())) {
                if (answer(*selection, message, bus)) {
                    return true;
                }
            }
        }
        return qt_->handleMessage(message, bus);
    }

  private:
    // False is returned only before anything is sent, which lets handleMessage pass the message on
    // to Qt.
    bool answer(AccessibleSelection& selection, const QDBusMessage& message,
                const QDBusConnection& bus) {
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        if (message.interface() == kAccessible && member == QLatin1String("GetInterfaces")) {
            // The object cannot be null: SelectionAt has just found the selection at the same
            // path.
            bus.send(message.createReply(InterfacesWithOurs(InterfaceAt(message.path()))));
            return true;
        }
        // Only a Get for Selection is taken. Properties of other interfaces, and GetAll, go on to
        // Qt.
        if (message.interface() == kProperties && member == QLatin1String("Get") &&
            arguments.size() == 2 && arguments[0].toString() == kSelection) {
            if (arguments[1].toString() != QLatin1String("NSelectedChildren")) {
                bus.send(
                    message.createErrorReply(QDBusError::UnknownProperty, arguments[1].toString()));
            } else {
                bus.send(message.createReply(
                    QVariant::fromValue(QDBusVariant(selection.selectedCount()))));
            }
            return true;
        }
        if (message.interface() != kSelection) {
            return false;
        }
        // Only the signature "i" promises an integer to read. The -1 never reaches the selection,
        // because each branch that uses the index tests this flag too.
        const bool indexed = message.signature() == QLatin1String("i");
        const int index = indexed ? arguments[0].toInt() : -1;
        QVariant reply;
        if (member == QLatin1String("GetSelectedChild") && indexed) {
            // With no such child the reply is still a valid reference, to the null object.
            reply = AtSpiReference(bus, selection.selectedChild(index));
        } else if (member == QLatin1String("SelectChild") && indexed) {
            reply = selection.selectChild(index);
        } else if (member == QLatin1String("DeselectChild") && indexed) {
            reply = selection.deselectChild(index);
        } else if (member == QLatin1String("DeselectSelectedChild") && indexed) {
            QAccessibleInterface* child = selection.selectedChild(index);
            QAccessibleInterface* object = InterfaceAt(message.path());
            // The index counts selected children, while deselectChild counts all of them. With
            // children 1 and 3 selected, index 1 means child 3, so indexOfChild turns it into 3
            // before the call. When there is no such child the answer is false.
            reply = child != nullptr && selection.deselectChild(object->indexOfChild(child));
        } else if (member == QLatin1String("IsChildSelected") && indexed) {
            reply = selection.isChildSelected(index);
        } else if (member == QLatin1String("SelectAll") && message.signature().isEmpty()) {
            reply = selection.selectAll();
        } else if (member == QLatin1String("ClearSelection") && message.signature().isEmpty()) {
            reply = selection.clearSelection();
        } else {
            // The signature is part of the text, so a known member called with a wrong argument
            // can be told from an unknown one: "SelectChild (s)".
            bus.send(message.createErrorReply(
                QDBusError::UnknownMethod,
                member + QStringLiteral(" (") + message.signature() + u')'));
            return true;
        }
        bus.send(message.createReply(reply));
        return true;
    }

    // Belongs to Qt's bridge; the pointer turns null when that object is destroyed.
    QPointer<QDBusVirtualObject> qt_;
};

// Puts SelectionObjects in the place of Qt's object, once Qt has registered it.
void StandInForBridge() {
    // This looks up a connection already made under the name and opens none; if the bridge has not
    // connected, there is nothing to stand in for.
    QDBusConnection bus(kBusName);
    if (!bus.isConnected()) {
        return;
    }
    auto* qt = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(kObjectsPath));
    if (qt == nullptr || dynamic_cast<SelectionObjects*>(qt) != nullptr) {
        return;
    }
    auto* standIn = new SelectionObjects(qt);
    bus.unregisterObject(kObjectsPath);
    // SubPath brings in the messages for every path below this one as well, which is how calls on
    // single objects and their links arrive.
    if (!bus.registerVirtualObject(kObjectsPath, standIn, QDBusConnection::SubPath)) {
        // Qt's own object goes back: no Selection, but everything else.
        delete standIn;
        bus.registerVirtualObject(kObjectsPath, qt, QDBusConnection::SubPath);
    }
}

// Qt turns its bridge on when a screen reader asks for it and registers its
// objects right after: the stand-in follows on the next turn of the loop.
class BridgeWatch : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (active && QCoreApplication::instance() != nullptr) {
            QTimer::singleShot(0, QCoreApplication::instance(), &StandInForBridge);
        }
    }
};

}  // namespace

// Also used for links: an object with id 42 and "/hyperlink" as `below` gives
// "/org/a11y/atspi/accessible/42/hyperlink". For a null object `below` is ignored.
QVariant AtSpiReference(const QDBusConnection& bus, QAccessibleInterface* object,
                        const QString& below) {
    const QString path =
        object != nullptr
            ? kObjectsPath + u'/' + QString::number(QAccessible::uniqueId(object)) + below
            : kNullPath;
    // Writing both parts inside one structure gives the D-Bus type "(so)" that the introspection
    // promises; separate values would be two arguments.
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(path);
    reference.endStructure();
    return QVariant::fromValue(reference);
}

void OfferAccessibleSelection() {
    // One watch for the process: the toolkit keeps observers across applications. Qt's
    // bridge turns on from the event loop, once the accessibility bus has answered, so the
    // watch is in place before it can; asking now would only start the bridge early.
    // It is never destroyed: the toolkit may still tell its observers at the process's end.
    static BridgeWatch* const watch = new BridgeWatch;
    // Taking the watch out first leaves it installed once, however often this is called.
    QAccessible::removeActivationObserver(watch);
    QAccessible::installActivationObserver(watch);
}

}  // namespace platform
