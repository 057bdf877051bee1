// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleHypertext.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace platform {

namespace {

// Answers the AT-SPI calls about links in a text, both for the text and for each link. Callers
// pass in an accessible object and a D-Bus message; the object is first resolved to its link
// provider or its link, and one of two answering functions then sends the reply. A link's
// Hyperlink lives at the link's own object path with a fixed ending added, which GetLink hands out
// and HyperlinkPath takes off again. The returned bool says whether the message has been dealt
// with, so a caller must send nothing more after true.
const QString kHypertext = QStringLiteral("org.a11y.atspi.Hypertext");
const QString kHyperlink = QStringLiteral("org.a11y.atspi.Hyperlink");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kHyperlinkPart = QStringLiteral("/hyperlink");

constexpr const char* kHypertextIntrospection = R"xml(  <interface name="org.a11y.atspi.Hypertext">
    <method name="GetNLinks">
      <arg direction="out" type="i"/>
    </method>
    <method name="GetLink">
      <arg direction="in" name="linkIndex" type="i"/>
      <arg direction="out" type="(so)"/>
    </method>
    <method name="GetLinkIndex">
      <arg direction="in" name="characterIndex" type="i"/>
      <arg direction="out" type="i"/>
    </method>
  </interface>
)xml";

constexpr const char* kHyperlinkIntrospection = R"xml(  <interface name="org.a11y.atspi.Hyperlink">
    <property name="NAnchors" type="n" access="read"/>
    <property name="StartIndex" type="i" access="read"/>
    <property name="EndIndex" type="i" access="read"/>
    <method name="GetObject">
      <arg direction="in" name="i" type="i"/>
      <arg direction="out" type="(so)"/>
    </method>
    <method name="GetURI">
      <arg direction="in" name="i" type="i"/>
      <arg direction="out" type="s"/>
    </method>
    <method name="IsValid">
      <arg direction="out" type="b"/>
    </method>
  </interface>
)xml";

// The links are not part of the accessible interface itself: they come from a named direct child
// of the widget behind it. An object that is null, no longer valid or without a QObject has none.
AccessibleHypertext* HypertextOf(QAccessibleInterface* object) {
    if (object == nullptr || !object->isValid() || object->object() == nullptr) {
        return nullptr;
    }
    // Looking at direct children only keeps a container from passing off the links of a text
    // inside it as its own.
    return dynamic_cast<AccessibleHypertext*>(object->object()->findChild<QObject*>(
        QLatin1String(AccessibleHypertext::kHypertextName), Qt::FindDirectChildrenOnly));
}

AccessibleHyperlink* HyperlinkOf(QAccessibleInterface* object) {
    return object != nullptr && object->isValid() ? dynamic_cast<AccessibleHyperlink*>(object)
                                                  : nullptr;
}

// Sends exactly one reply on every path, an error for an unknown member or wrong arguments, and so
// returns true throughout.
bool AnswerText(AccessibleHypertext& text, const QDBusMessage& message,
                const QDBusConnection& bus) {
    const QString member = message.member();
    // The signature check also guards the argument list: only "i" promises a first argument to
    // read. The -1 is never used, as each branch that reads the index asks for this flag as well.
    const bool indexed = message.signature() == QLatin1String("i");
    const int index = indexed ? message.arguments()[0].toInt() : -1;
    if (member == QLatin1String("GetNLinks") && message.signature().isEmpty()) {
        bus.send(message.createReply(text.linkCount()));
    } else if (member == QLatin1String("GetLink") && indexed) {
        // Below the link's accessible object: AT-SPI clients keep one object for each path.
        QAccessibleInterface* link = text.link(index);
        bus.send(message.createReply(
            AtSpiReference(bus, link, link != nullptr ? kHyperlinkPart : QString())));
    } else if (member == QLatin1String("GetLinkIndex") && indexed) {
        bus.send(message.createReply(text.linkAt(index)));
    } else {
        bus.send(message.createErrorReply(QDBusError::UnknownMethod, member));
    }
    return true;
}

// Expects a call on Hyperlink itself or a Properties Get for it; AnswerHyperlink has turned away
// everything else.
bool AnswerLink(QAccessibleInterface* object, AccessibleHyperlink& link,
                const QDBusMessage& message, const QDBusConnection& bus) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    if (message.interface() == kProperties) {
        // The arguments of Get are the interface and then the property. A missing second one reads
        // as an empty name and ends in the UnknownProperty error.
        const QString property = arguments.value(1).toString();
        QVariant value;
        if (property == QLatin1String("NAnchors")) {
            // The introspection declares this property as "n", a 16-bit integer; a plain int would
            // go out as "i".
            value = QVariant::fromValue(qint16(1));
        } else if (property == QLatin1String("StartIndex")) {
            value = link.startIndex();
        } else if (property == QLatin1String("EndIndex")) {
            value = link.endIndex();
        } else {
            bus.send(message.createErrorReply(QDBusError::UnknownProperty, property));
            return true;
        }
        // Get returns a D-Bus variant, so the value is wrapped once more.
        bus.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
    // Each link has one anchor, so 0 is the only index accepted; GetURI with 1 gets InvalidArgs.
    const bool first = message.signature() == QLatin1String("i") && arguments[0].toInt() == 0;
    if (member == QLatin1String("GetObject") && first) {
        // This reference has no ending added: it names the link's accessible object, not its
        // Hyperlink.
        bus.send(message.createReply(AtSpiReference(bus, object)));
    } else if (member == QLatin1String("GetURI") && first) {
        bus.send(message.createReply(link.uri()));
    } else if (member == QLatin1String("IsValid") && message.signature().isEmpty()) {
        bus.send(message.createReply(object->isValid()));
    } else {
        bus.send(message.createErrorReply(QDBusError::InvalidArgs, member));
    }
    return true;
}

}  // namespace

QStringList HypertextInterfaces(QAccessibleInterface* object) {
    QStringList names;
    if (HypertextOf(object) != nullptr) {
        names << kHypertext;
    }
    return names;
}

QString HypertextIntrospection(QAccessibleInterface* object) {
    return HypertextOf(object) != nullptr ? QString::fromUtf8(kHypertextIntrospection) : QString();
}

// False leaves the message unanswered, so the caller can still try other interfaces or pass it to
// Qt.
bool AnswerHypertext(QAccessibleInterface* object, const QDBusMessage& message,
                     const QDBusConnection& bus) {
    AccessibleHypertext* text = HypertextOf(object);
    return text != nullptr && message.interface() == kHypertext && AnswerText(*text, message, bus);
}

bool HyperlinkPath(const QString& path, QString& objectPath) {
    if (!path.endsWith(kHyperlinkPart)) {
        return false;
    }
    // With the ending cut, "/org/a11y/atspi/accessible/42/hyperlink" gives
    // "/org/a11y/atspi/accessible/42". The output is left untouched when the path does not match.
    objectPath = path.chopped(kHyperlinkPart.size());
    return true;
}

QString HyperlinkIntrospection() {
    return QString::fromUtf8(kHyperlinkIntrospection);
}

bool AnswerHyperlink(QAccessibleInterface* link, const QDBusMessage& message,
                     const QDBusConnection& bus) {
    AccessibleHyperlink* hyperlink = HyperlinkOf(link);
    // A client may still hold the path of a link that has gone; it gets an error instead of
    // waiting for a reply.
    if (hyperlink == nullptr) {
        bus.send(message.createErrorReply(QDBusError::UnknownObject, message.path()));
        return true;
    }
    // Of the Properties interface only Get for Hyperlink is served; GetAll, for one, ends in the
    // UnknownInterface error below.
    const bool property = message.interface() == kProperties &&
                          message.member() == QLatin1String("Get") &&
                          message.arguments().value(0).toString() == kHyperlink;
    if (message.interface() != kHyperlink && !property) {
        bus.send(message.createErrorReply(QDBusError::UnknownInterface, message.interface()));
        return true;
    }
    return AnswerLink(link, *hyperlink, message, bus);
}

}  // namespace platform
