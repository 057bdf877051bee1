// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

class Window;

// The Qt side of a window: it turns the close button into a request.
class WindowWidget : public QWidget {
  public:
    WindowWidget() = default;
    Window* window = nullptr;
    // What had the keyboard focus when the window went to sleep: it has it again on waking.
    QPointer<QWidget> focusBeforeSleep;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace platform
