// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace platform {

namespace {

constexpr const char* kRoleProperty = "dorvaleWindowRole";

// A plain widget shown as a window. Qt gives it the role of a client area,
// which screen readers read as a "filler" and never announce as a window.
class AccessibleWindow : public QAccessibleWidget {
  public:
    explicit AccessibleWindow(QWidget* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override {
        // A widget asked about before it was put into its window is a window
        // only until then.
        if (!widget()->isWindow()) {
            return QAccessibleWidget::role();
        }
        const QVariant set = widget()->property(kRoleProperty);
        if (set.isValid()) {
            return WindowRole(set.toInt()) == WindowRole::Dialog ? QAccessible::Dialog
                                                                 : QAccessible::Window;
        }
        // A dialog's window type can come later than its first question,
        // when it is given to its owner: asked each time.
        return widget()->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
    }
};

}  // namespace

void SetWindowRole(QWidget* window, WindowRole role) {
    window->setProperty(kRoleProperty, int(role));
}

QAccessibleInterface* WindowAccessibleFactory(const QString& className, QObject* object) {
    // Only a widget of no class but QWidget's own: Qt's dialogs, message
    // boxes and main windows say what they are themselves.
    if (className != QLatin1String("QWidget") || object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    const Qt::WindowType type = widget->windowType();
    // Pop-ups and tool tips are no windows to a screen reader.
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog)
               ? new AccessibleWindow(widget)
               : nullptr;
}

}  // namespace platform
