// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: a bare Qt program that shows one window and quits. Built
// with SHOW_TEXT, the window holds one line of text, so that it pays for
// loading fonts as every window with text does.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
#ifdef SHOW_TEXT
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Bare")));
#endif
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
