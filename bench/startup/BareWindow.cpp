// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: a bare Qt program that shows one window, draws it once and quits. Built
// with SHOW_TEXT, the window holds one line of text, so that it pays for loading fonts and
// drawing text as every window with text does. It quits once its window is drawn, as Dorvale
// in the harness does: a window that never reaches the screen is no start to compare with.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!drawn_) {
            drawn_ = true;
            // After this turn, in which the window's children are drawn as well.
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
    }

  private:
    bool drawn_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
#ifdef SHOW_TEXT
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Bare")));
#endif
    window.show();
    return app.exec();
}
