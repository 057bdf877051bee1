// SPDX-License-Identifier: GPL-3.0-or-later
// Texts with links, as a screen reader reads them: the AT-SPI Hypertext interface on the text
// and a Hyperlink for each link, which this Qt's bridge lacks. The stand-in on the bridge's
// bus (AccessibleSelection.cpp) answers them; each link is also an accessible object of its
// own, with the role of a link and its words as its name, which Qt's bridge serves.
#pragma once

#include <QObject>
#include <QString>

class QAccessibleInterface;
class QDBusConnection;
class QDBusMessage;
class QVariant;

namespace platform {

// One link of a text: where it lies in the text's characters, and where it leads.
class AccessibleHyperlink {
  public:
    virtual ~AccessibleHyperlink() = default;
    virtual int startIndex() const = 0;
    virtual int endIndex() const = 0;  // the first character after the link
    virtual QString uri() const = 0;
};

// The links of a text widget, offered by a child object of it named kHypertextName.
class AccessibleHypertext : public QObject {
  public:
    static constexpr const char* kHypertextName = "AccessibleHypertext";
    explicit AccessibleHypertext(QObject* text) : QObject(text) {
        setObjectName(QLatin1String(kHypertextName));
    }
    virtual int linkCount() const = 0;
    // The link's accessible object, which is also an AccessibleHyperlink; null if none.
    virtual QAccessibleInterface* link(int index) const = 0;
    // The link that holds the character at `offset`, or -1.
    virtual int linkAt(int offset) const = 0;
};

// The AT-SPI interfaces beyond Qt's that `object` offers (Hypertext), and their introspection.
QStringList HypertextInterfaces(QAccessibleInterface* object);
QString HypertextIntrospection(QAccessibleInterface* object);

// Answers a call of Hypertext on `object`; false when it is no such call or `object` offers no
// links.
bool AnswerHypertext(QAccessibleInterface* object, const QDBusMessage& message,
                     const QDBusConnection& bus);

// Whether `path` is a link's Hyperlink, which lies below the link's object at `objectPath`.
bool HyperlinkPath(const QString& path, QString& objectPath);
QString HyperlinkIntrospection();
// Answers every call on a link's Hyperlink path; `link` is the link's object, or null.
bool AnswerHyperlink(QAccessibleInterface* link, const QDBusMessage& message,
                     const QDBusConnection& bus);

// An object reference as AT-SPI writes it: the bus name and the object's path, with `below`
// added (the null object's path for none).
QVariant AtSpiReference(const QDBusConnection& bus, QAccessibleInterface* object,
                        const QString& below = {});

}  // namespace platform
