// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Application.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "Minimise.h"
#include "TextEscapes.h"
#include "ToolkitWindows.h"
#include "WindowFit.h"
#include "WindowPlacement.h"
#include "locale/Translations.h"
#include "platform/Catalog.h"
#include "platform/DiskObject.h"
#include "platform/Errors.h"
#include "platform/MenuStrip.h"
#include "platform/ScriptPort.h"
#include "platform/Toolkit.h"
#include "platform/TrayIcon.h"
#include "platform/Window.h"
#include "platform/help/HelpViewer.h"
#include "session/SessionEnd.h"
#include "system/ProgramIcon.h"

namespace platform {

namespace {

// Nobody can answer a question on a platform without a screen.
bool SomeoneCanAnswer() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Orders that ask `orders` as it is when each is given, so that the program can give its own
// after the port and the tray are made.
DeviceOrders ForwardedTo(const DeviceOrders& orders) {
    return {.devices =
                [&orders](std::size_t most) {
                    return orders.devices ? orders.devices(most) : std::vector<ShownDevice>{};
                },
            .wakeNamed =
                [&orders](const std::string& nameOrMac) {
                    return orders.wakeNamed ? orders.wakeNamed(nameOrMac) : WakeOrder{};
                },
            .wakeAt =
                [&orders](std::size_t position) {
                    return orders.wakeAt ? orders.wakeAt(position) : WakeOrder{};
                },
            .add =
                [&orders](const std::string& name, const std::string& mac) {
                    return orders.add ? orders.add(name, mac) : AddAnswer::NameRefused;
                },
            .busy = [&orders] { return orders.busy && orders.busy(); }};
}

}  // namespace

Application::Application(QObject* object, ApplicationAttributes attributes)
    : Object(object), attributes_(std::move(attributes)) {}

Application* Application::Create(ApplicationAttributes attributes) {
    const bool complete = attributes.menuStrip != nullptr &&
                          std::find(attributes.windows.begin(), attributes.windows.end(),
                                    nullptr) == attributes.windows.end();
    if (!complete) {
        for (Window* window : attributes.windows) {
            if (window != nullptr) {
                delete window->widget();
            }
        }
        if (attributes.menuStrip != nullptr) {
            delete attributes.menuStrip->widget();
        }
        return nullptr;
    }
    auto* object = new QObject;
    object->setObjectName(QStringLiteral("App"));
    auto* app = new Application(object, std::move(attributes));
    app->translations_ = std::make_unique<ToolkitTranslations>(app->attributes_.catalog);
    // No display name: Qt would add it to every window's title (" — Dorvale"), and each window
    // is titled as its text says, no more.
    QApplication::setApplicationVersion(QString::fromStdString(app->versionNumber()));
    QApplication::setWindowIcon(ProgramIcon(app->attributes_.diskObject));
    app->applySavedLook();

    // The menus go to the first window that offers them.
    auto* bar = static_cast<QMenuBar*>(app->attributes_.menuStrip->widget());
    bool barPlaced = false;
    for (Window* window : app->attributes_.windows) {
        window->attach(app);
        if (!barPlaced && !window->attributes().noMenus) {
            window->widget()->layout()->setMenuBar(bar);
            bar->setParent(window->widget());
            barPlaced = true;
        }
    }
    if (!barPlaced) {
        bar->setParent(nullptr);
        bar->deleteLater();
    }

    ScriptPortCommands commands;
    commands.quit = [app] { app->returnId(kReturnIdQuit); };
    commands.hide = [app] { app->setIconified(true); };
    commands.show = [app] { app->setIconified(false); };
    commands.info = [app] {
        const ApplicationAttributes& a = app->attributes_;
        return ApplicationInfo{a.title,   a.author, a.copyright, a.description,
                               a.version, a.base,   a.listFile};
    };
    commands.devices = ForwardedTo(app->deviceOrders_);
    app->scriptPort_ = ScriptPort::Open(app->attributes_.base, std::move(commands));
    app->sessionEnd_ = SessionEnd::Watch({.ended = [app] { app->endFromOutside(); },
                                          .saveNow =
                                              [app] {
                                                  if (!app->saveForSession_) {
                                                      return 0;
                                                  }
                                                  // Whatever happens, nobody is asked now.
                                                  const bool saving = app->savingForSession_;
                                                  app->savingForSession_ = true;
                                                  const int status = app->saveForSession_();
                                                  app->savingForSession_ = saving;
                                                  return status;
                                              }});
    return app;
}

Application::~Application() {
    // The sources of outside commands go first. Their callbacks use the application and its
    // windows, and one arriving later would reach windows already deleted.
    sessionEnd_.reset();
    scriptPort_.reset();
    tray_.reset();
    CloseHelpWindows();
    // Windows remember where they were, then go with everything in them.
    for (Window* window : attributes_.windows) {
        window->setOpen(false);
    }
    // Dialogs first: they are children of the first window and would go
    // with it.
    for (auto window = attributes_.windows.rbegin(); window != attributes_.windows.rend();
         ++window) {
        delete (*window)->widget();
    }
    // These two are made on first use and are not in the window list, so they need their own
    // delete; one never opened is null, which delete accepts.
    delete aboutToolkit_;
    delete configWindow_;
}

void Application::Dispose(Application* application) {
    if (application != nullptr) {
        delete application->qobject();
    }
}

void Application::applySavedLook() {
    ApplySavedLook(attributes_.base);
}

// The catalog's translated file wins if there is one. Otherwise the name is taken relative to
// programDir, unless it is an absolute path, which then replaces programDir altogether.
std::filesystem::path Application::helpFilePath() const {
    if (attributes_.catalog != nullptr) {
        if (auto translated = attributes_.catalog->translatedFile(attributes_.helpFile)) {
            return *translated;
        }
    }
    return attributes_.programDir / attributes_.helpFile;
}

std::string Application::versionNumber() const {
    // "$VER: <name> <version> (<date>)" gives the version.
    const std::string& text = attributes_.version;
    // Looks for the second space. In "$VER: Demo 1.2 (x)" the first is at 5 and the second at 10,
    // so the version starts at 11. With no space at all, npos + 1 wraps round to 0, the search
    // again finds nothing and the whole text is returned.
    const std::size_t afterName = text.find(' ', text.find(' ') + 1);
    if (afterName == std::string::npos) {
        return text;
    }
    // The space at 14 ends the version, giving 14 - 10 - 1 = 3 characters, "1.2". Without a
    // further space the version runs to the end of the text.
    const std::size_t end = text.find(' ', afterName + 1);
    return text.substr(afterName + 1,
                       end == std::string::npos ? std::string::npos : end - afterName - 1);
}

// One turn of the program's own loop: it handles what is pending without waiting, then returns the
// id left by returnId and clears it, so that each id is delivered once. 0 means that there is
// none.
long Application::newInput(std::uint32_t& signalMask) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves deferred deletes alone when no Qt event loop is running, so without
    // this line objects given to deleteLater would pile up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    signalMask = 1;
    const long id = pendingId_;
    pendingId_ = 0;
    return id;
}

void Application::wait(std::uint32_t) {
    // Blocking with an id already set would hold it back until some unrelated event came in. The
    // mask passed in plays no part.
    if (pendingId_ == 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void Application::returnId(long id) {
    // There is one slot and no queue: a second id set before newInput runs replaces the first.
    pendingId_ = id;
}

long Application::callHook(const Hook& hook, long actionCode) {
    return hook.procedure ? hook.procedure(actionCode) : 0;
}

void Application::setIconified(bool iconified) {
    // Where the desktop never says that the user brought a minimised window back, the state
    // kept here may be stale: Hide then always asks again.
    const bool stateKnown = MinimiseIsUndoable() || QSystemTrayIcon::isSystemTrayAvailable();
    if (iconified == iconified_ && (stateKnown || !iconified)) {
        return;
    }
    iconified_ = iconified;
    Window* main = attributes_.windows.empty() ? nullptr : attributes_.windows.front();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the main window stands for the application.
        if (main != nullptr) {
            // Minimised, it stays shown: where nothing but a D-Bus Show could bring back a
            // hidden window, hiding it could not be undone by the user.
            if (iconified) {
                main->widget()->showMinimized();
            } else {
                ShowAgain(main->widget());
            }
        }
        return;
    }
    if (iconified) {
        hiddenWindows_.clear();
        for (Window* window : attributes_.windows) {
            if (window->isOpen()) {
                hiddenWindows_.push_back(window);
                window->widget()->hide();
            }
        }
        if (tray_ == nullptr) {
            TrayCommands commands;
            commands.windowsShown = [this] { return windowsShown(); };
            commands.showWindows = [this] { setIconified(false); };
            commands.hideWindows = [this] { setIconified(true); };
            commands.quit = [this] { returnId(kReturnIdQuit); };
            commands.devices = ForwardedTo(deviceOrders_);
            tray_ = TrayIcon::Create(*this, attributes_.diskObject, attributes_.title,
                                     attributes_.catalog, std::move(commands));
        }
        tray_->setVisible(true);
    } else {
        if (tray_ != nullptr) {
            tray_->setVisible(false);
        }
        for (Window* window : hiddenWindows_) {
            window->widget()->show();
        }
        hiddenWindows_.clear();
    }
}

bool Application::windowsShown() const {
    return !iconified_;
}

void Application::windowRestored(Window* window) {
    // Restored from the task bar: the application is shown again.
    // Where the desktop does not tell of minimising, a state change says nothing of it.
    if (iconified_ && !QSystemTrayIcon::isSystemTrayAvailable() && MinimiseIsUndoable() &&
        !attributes_.windows.empty() && window == attributes_.windows.front()) {
        iconified_ = false;
    }
}

void Application::aboutToolkit() {
    if (aboutToolkit_ == nullptr) {
        aboutToolkit_ = CreateAboutToolkitWindow(attributes_.catalog);
    }
    showToolkitWindow(aboutToolkit_);
}

void Application::openConfigWindow() {
    if (configWindow_ == nullptr) {
        configWindow_ = CreateSettingsWindow(
            attributes_.base, attributes_.catalog,
            [this] {
                ForgetWindowPositions(attributes_.base);
                // Windows closed from now on, and at the end, keep their places to themselves,
                // so that the next start opens them at their first places.
                positionsForgotten_ = true;
            },
            attributes_.switches);
    }
    showToolkitWindow(configWindow_);
}

bool Application::switchOn(const std::string& key) const {
    for (const SettingSwitch& choice : attributes_.switches) {
        if (choice.key == key) {
            return SwitchOn(attributes_.base, choice);
        }
    }
    return false;
}

void Application::showToolkitWindow(QWidget* window) {
    // Each opening is over the window that asked; one already open stays where it is.
    if (!window->isVisible()) {
        QWidget* main =
            attributes_.windows.empty() ? nullptr : attributes_.windows.front()->widget();
        CentreOver(window, AskingWindow(main));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool Application::canAsk() const {
    // The first flag is set once the end has come from outside; the second holds just while the
    // session's save function runs, after which questions are possible again.
    return !endingAnyway_ && !savingForSession_;
}

void Application::onSaveForSession(std::function<int()> save) {
    // saveNow looks this function up at each call, so it may be set after Create; a later one
    // replaces it.
    saveForSession_ = std::move(save);
}

void Application::finished() {
    if (sessionEnd_ != nullptr) {
        sessionEnd_->finished();
    }
}

void Application::endFromOutside() {
    // Set before the open question is closed, because request tests it as soon as its box returns
    // and must then give the answer for no one, not the escape answer.
    endingAnyway_ = true;
    returnId(kReturnIdQuit);
    // A question still open cannot be answered any more: it takes the answer for no one.
    if (auto* question = static_cast<QMessageBox*>(openQuestion_)) {
        question->done(QDialog::Rejected);
    }
}

Answer Application::request(const Question& question) {
    const Answer noOne{question.noOneAnswer, true};
    if (!canAsk()) {
        return noOne;
    }
    if (attributes_.requester != nullptr) {
        return {attributes_.requester->ask(question.title, question.text, question.answers,
                                           question.noOneAnswer)};
    }
    if (!SomeoneCanAnswer()) {
        return noOne;
    }
    QMessageBox box;
    box.setObjectName(QStringLiteral("Requester"));
    box.setWindowTitle(QString::fromStdString(question.title));
    box.setText(QString::fromStdString(question.text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Warning);
    std::vector<QPushButton*> buttons;
    for (const std::string& answer : question.answers) {
        QPushButton* button =
            box.addButton(QString::fromStdString(answer).replace(u'&', QStringLiteral("&&")),
                          QMessageBox::AcceptRole);
        button->setObjectName(QStringLiteral("RequesterAnswer%1").arg(buttons.size()));
        buttons.push_back(button);
    }
    if (question.defaultAnswer < buttons.size()) {
        box.setDefaultButton(buttons[question.defaultAnswer]);
    }
    if (question.escapeAnswer < buttons.size()) {
        box.setEscapeButton(buttons[question.escapeAnswer]);
    }
    openQuestion_ = &box;
    box.exec();
    openQuestion_ = nullptr;
    if (endingAnyway_) {
        return noOne;
    }
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return {chosen == buttons.end() ? question.escapeAnswer
                                    : std::size_t(chosen - buttons.begin())};
}

void Application::tell(const std::string& title, const std::string& text) {
    if (!canAsk() || (attributes_.requester == nullptr && !SomeoneCanAnswer())) {
        SayOnStandardError(title, text);
        return;
    }
    if (attributes_.requester != nullptr) {
        attributes_.requester->tell(title, text);
        return;
    }
    QWidget* over = attributes_.windows.empty() ? nullptr : attributes_.windows.front()->widget();
    auto* notice = new QMessageBox(QMessageBox::Information, QString::fromStdString(title),
                                   QString::fromStdString(text), QMessageBox::Ok, over);
    notice->setObjectName(QStringLiteral("Notice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowModality(Qt::WindowModal);
    // Once the window it speaks of is on the screen, placed by the desktop: the notice is
    // centred over where that window is, not where it was before the desktop placed it.
    QTimer::singleShot(0, notice, [notice, over] {
        WhenOnScreen(over, notice, [notice, over] {
            notice->open();
            // By its size as shown, which the box takes only then, and over the window's place
            // should the desktop's word of it come later.
            KeepCentredOver(notice, over);
        });
    });
}

}  // namespace platform
