// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

#include "FocusSpoken.h"
#include "RememberedPlace.h"
#include "TextEscapes.h"
#include "WindowAccessible.h"
#include "WindowFit.h"
#include "WindowPlacement.h"
#include "WindowWidget.h"
#include "platform/Application.h"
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
    if (event->type() == QEvent::WindowStateChange && window != nullptr &&
        window->application() != nullptr && !(windowState() & Qt::WindowMinimized)) {
        window->application()->windowRestored(window);
    }
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    // What no field or button took: Escape in a dialog is its close button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        window != nullptr && window->attributes().escapeCloses) {
        event->accept();
        window->closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

Window::Window(WindowWidget* widget, WindowAttributes attributes)
    : Object(widget), attributes_(std::move(attributes)) {
    widget->window = this;
    SetWindowRole(widget, attributes_.dialog ? WindowRole::Dialog : WindowRole::Frame);
}

Window* Window::Create(const WindowAttributes& attributes) {
    if (attributes.root == nullptr) {
        return nullptr;
    }
    auto* widget = new WindowWidget;
    widget->setObjectName(QString::fromStdString(attributes.objectName));
    widget->setWindowTitle(PlainTitle(QString::fromStdString(attributes.title)));
    widget->setProperty("screenTitle", QString::fromStdString(attributes.screenTitle));
    widget->setProperty("windowId", QString::fromStdString(attributes.id));
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(attributes.root->widget());
    FitWindow(widget, layout, attributes.dialog ? WindowSizing::ToContent : WindowSizing::Free);
    auto* window = new Window(widget, attributes);
    if (!attributes.helpNode.empty()) {
        for (const QKeySequence& key : {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Help)}) {
            auto* shortcut = new QShortcut(key, widget);
            QObject::connect(shortcut, &QShortcut::activated, widget, [window] {
                if (Application* app = window->application()) {
                    OpenHelp(app->helpFilePath(), window->attributes().helpNode, window->widget(),
                             {.catalog = app->attributes().catalog,
                              .settingsGroup = app->attributes().base,
                              .keepsPlace = [app] { return !app->positionsForgotten(); },
                              .contentsWhenMissing = true});
                }
            });
        }
    }
    return window;
}

void Window::attached(const ApplicationAttributes&) {}

void Window::attach(Application* application) {
    application_ = application;
    attached(application->attributes());
}

void Window::setOpen(bool open) {
    QWidget* w = widget();
    if (open == w->isVisible()) {
        if (open) {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    if (open) {
        opening();
        placeAsDialog();
        if (!restoreGeometry() && !shownBefore_ && attributes_.dialog) {
            CentreOver(w, w->parentWidget());
        }
        shownBefore_ = true;
        w->show();
        w->raise();
        w->activateWindow();
        // Each opening starts at the first object of the focus order, not
        // wherever the focus was when the window last closed.
        if (!cycleChain_.empty() && cycleChain_.front()->widget() != nullptr) {
            cycleChain_.front()->widget()->setFocus(Qt::ActiveWindowFocusReason);
        }
    } else {
        saveGeometry();
        const bool active = w->isActiveWindow();
        w->hide();
        // The keyboard goes back to the window the dialog was opened over, as a desktop
        // without a window manager would not do of its own.
        if (QWidget* owner = w->parentWidget(); active && owner != nullptr && owner->isVisible()) {
            owner->activateWindow();
        }
    }
}

bool Window::isOpen() const {
    return widget()->isVisible();
}

void Window::setSleep(bool asleep) {
    const bool wasAsleep = asleep_;
    asleep_ = asleep;
    QWidget* w = widget();
    auto* own = static_cast<WindowWidget*>(w);
    if (asleep && !wasAsleep) {
        QWidget* focus = w->focusWidget();
        own->focusBeforeSleep = focus != nullptr && w->isAncestorOf(focus) ? focus : nullptr;
    }
    for (QObject* child : w->children()) {
        // Its dialogs are windows of their own and stay awake.
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) {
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
        // The disabled widget lost the focus; a keyboard user goes on where they were.
        if (wasAsleep && own->focusBeforeSleep != nullptr && w->focusWidget() == nullptr) {
            own->focusBeforeSleep->setFocus(Qt::OtherFocusReason);
        }
        own->focusBeforeSleep = nullptr;
    }
}

void Window::setActiveObject(Object* object) {
    if (object != nullptr && object->widget() != nullptr) {
        MoveFocusSpoken(widget(), object->widget());
    }
}

void Window::setCycleChain(const std::vector<Object*>& chain) {
    cycleChain_ = chain;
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
    if (application_ == nullptr || attributes_.id.empty() || !widget()->isVisible() ||
        application_->positionsForgotten() || !WindowPlacesKnown()) {
        return;
    }
    QSettings settings;
    settings.beginGroup(QString::fromStdString(application_->attributes().base));
    const QString key = QStringLiteral("windows/") + QString::fromStdString(attributes_.id);
    const QByteArray geometry = widget()->saveGeometry();
    // A window closed where it was opened leaves the settings file alone:
    // rewriting it costs more than the rest of quitting.
    if (settings.value(key).toByteArray() != geometry) {
        settings.setValue(key, geometry);
    }
}

void Window::placeAsDialog() {
    QWidget* w = widget();
    if (!attributes_.dialog || application_ == nullptr || w->parentWidget() != nullptr) {
        return;
    }
    const std::vector<Window*>& windows = application_->attributes().windows;
    if (windows.empty() || windows.front() == this) {
        return;
    }
    // A child window of the owner: the desktop keeps it above the owner.
    w->setParent(windows.front()->widget(), DialogWindowFlags());
}

bool Window::restoreGeometry() {
    if (geometryRestored_ || application_ == nullptr || attributes_.id.empty()) {
        return false;
    }
    geometryRestored_ = true;
    QSettings settings;
    settings.beginGroup(QString::fromStdString(application_->attributes().base));
    const QByteArray geometry =
        settings.value(QStringLiteral("windows/") + QString::fromStdString(attributes_.id))
            .toByteArray();
    if (geometry.isEmpty()) {
        return false;
    }
    // A dialog whose place is on no screen any more, its screen gone, opens as on its first
    // opening, over its owner; a main window comes back into sight where Qt puts it.
    if (attributes_.dialog && !SavedPlaceOnAScreen(geometry)) {
        return false;
    }
    return RestoreRememberedPlace(widget(), geometry);
}

}  // namespace platform
