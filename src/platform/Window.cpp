/*
 * Wraps a top-level widget as a window that the program opens, closes and puts to sleep. A close
 * event does not hide the window: it is passed on to the callback from onCloseRequest, and setOpen
 * does the showing and hiding. The window's place is kept in QSettings under the application's
 * base name and the window's id, so the window must be attached before it opens for its place to
 * be restored. It is read back once, and written when setOpen closes the window.
 */
#include "platform/Window.h"

#include <QCloseEvent>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/WindowWidget.h"
#include "platform/help/HelpViewer.h"

namespace platform {

void WindowWidget::closeEvent(QCloseEvent* event) {
    // The window stays; the program decides what a close request means.
    event->ignore();
    if (window != nullptr) {
        window->closeRequested();
    }
}

void WindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Any state change that leaves the window not minimized is reported, so maximizing it counts
    // as well as bringing it back.
    if (event->type() == QEvent::WindowStateChange && window != nullptr &&
        window->application() != nullptr && !(windowState() & Qt::WindowMinimized)) {
        window->application()->windowRestored(window);
    }
}

Window::Window(WindowWidget* widget, WindowAttributes attributes)
    : Object(widget), attributes_(std::move(attributes)) {
    widget->window = this;
}

Window* Window::Create(const WindowAttributes& attributes) {
    if (attributes.root == nullptr) {
        return nullptr;
    }
    auto* widget = new WindowWidget;
    widget->setObjectName(QString::fromStdString(attributes.objectName));
    widget->setWindowTitle(QString::fromStdString(attributes.title));
    widget->setProperty("screenTitle", QString::fromStdString(attributes.screenTitle));
    widget->setProperty("windowId", QString::fromStdString(attributes.id));
    auto* layout = new QVBoxLayout(widget);
    // The layout makes the root a child of the widget, so it is deleted with the window, and
    // setSleep finds it among the children.
    layout->addWidget(attributes.root->widget());
    auto* window = new Window(widget, attributes);
    if (!attributes.helpNode.empty()) {
        for (const QKeySequence& key : {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Help)}) {
            auto* shortcut = new QShortcut(key, widget);
            // The application is looked up when the key is pressed, because the window is not
            // attached yet at this point. The plain pointer holds, as the widget that owns the
            // shortcut also takes the wrapper along.
            QObject::connect(shortcut, &QShortcut::activated, widget, [window] {
                if (Application* app = window->application()) {
                    OpenHelp(app->helpFilePath(), window->attributes().helpNode, window->widget());
                }
            });
        }
    }
    return window;
}

void Window::attached(const ApplicationAttributes&) {}

// The pointer is set before attached() runs, so an override can already use application(). The
// application must not be null.
void Window::attach(Application* application) {
    application_ = application;
    attached(application->attributes());
}

void Window::setOpen(bool open) {
    QWidget* w = widget();
    // Asking for the state the window already has skips opening() and the geometry steps; an open
    // window just comes to the front.
    if (open == w->isVisible()) {
        if (open) {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    if (open) {
        opening();
        // Done before show(), so that the window does not appear in one place and then jump to
        // another.
        restoreGeometry();
        w->show();
        w->raise();
        w->activateWindow();
    } else {
        // Must come before hide(), since saveGeometry() writes nothing for a window that is not
        // visible.
        saveGeometry();
        w->hide();
    }
}

bool Window::isOpen() const {
    return widget()->isVisible();
}

void Window::setSleep(bool asleep) {
    asleep_ = asleep;
    QWidget* w = widget();
    // Disabling the direct children is enough, as Qt disables what is inside them too. The window
    // itself stays enabled, so closeRequested() has to check asleep_ on its own.
    for (QObject* child : w->children()) {
        if (child->isWidgetType()) {
            static_cast<QWidget*>(child)->setEnabled(!asleep);
        }
    }
    // Its keys, F1 among them, sleep with it.
    for (QShortcut* shortcut : w->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        shortcut->setEnabled(!asleep);
    }
    if (asleep) {
        w->setCursor(Qt::BusyCursor);
    } else {
        w->unsetCursor();
    }
}

void Window::setActiveObject(Object* object) {
    if (object != nullptr && object->widget() != nullptr) {
        object->widget()->setFocus(Qt::OtherFocusReason);
    }
}

void Window::setCycleChain(const std::vector<Object*>& chain) {
    // Written as i + 1 because size() - 1 would wrap around for an empty chain. A, B, C gives the
    // pairs A-B and B-C; a single object gives none. Every object in a longer chain needs a
    // widget.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i]->widget(), chain[i + 1]->widget());
    }
}

void Window::onCloseRequest(std::function<void()> notify) {
    closeRequest_ = std::move(notify);
}

void Window::closeRequested() {
    // A sleeping window takes no input, its close button included.
    if (!asleep_ && closeRequest_) {
        closeRequest_();
    }
}

void Window::saveGeometry() const {
    if (application_ == nullptr || attributes_.id.empty() || !widget()->isVisible()) {
        return;
    }
    QSettings settings;
    settings.beginGroup(QString::fromStdString(application_->attributes().base));
    // Base "app" and id "main" give the key "app/windows/main", inside the group that the settings
    // window's forget button removes.
    settings.setValue(QStringLiteral("windows/") + QString::fromStdString(attributes_.id),
                      widget()->saveGeometry());
}

void Window::restoreGeometry() {
    if (geometryRestored_ || application_ == nullptr || attributes_.id.empty()) {
        return;
    }
    // Set before the lookup, so a window with nothing saved is not looked up again. The early
    // return above leaves it unset, so a window attached later can still get its place back.
    geometryRestored_ = true;
    QSettings settings;
    settings.beginGroup(QString::fromStdString(application_->attributes().base));
    const QByteArray geometry =
        settings.value(QStringLiteral("windows/") + QString::fromStdString(attributes_.id))
            .toByteArray();
    if (!geometry.isEmpty()) {
        widget()->restoreGeometry(geometry);
    }
}

}  // namespace platform
