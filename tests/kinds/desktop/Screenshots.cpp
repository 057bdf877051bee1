// SPDX-License-Identifier: GPL-3.0-or-later
// Renders each window of Dorvale offscreen, with sample devices and a real
// font, into PNG pictures: screenshots <folder> [<point size>...]
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTest>
#include <cstdio>
#include <string>

#include "EveryWindow.h"
#include "ProgramFixture.h"

// Starts the program once and keeps it running for all sizes: each size becomes the application
// font, then every window is shown, grabbed and hidden in turn. A picture that fails is counted
// and the rest still follow. The exit status is 2 for a missing folder argument, 1 for a failed
// start or any failed picture, otherwise 0.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [<point size>...]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::stoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes.push_back(10);
    }
    QDir().mkpath(folder);
    RunningProgram running({.listFile = SampleDeviceList()});
    if (running.started() != ErrNone) {
        std::fprintf(stderr, "Dorvale did not start\n");
        return 1;
    }
    int failures = 0;
    for (const int size : sizes) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), size));
        for (const ShownWindowInfo& info : EveryWindow()) {
            QWidget* window = ShowWindow(running, info.window);
            // Let the layouts settle in the new font before the picture is taken.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            // Only sizes other than the first go into the name: with sizes 10 and 14, a window
            // whose fileName is "Main" gives Main.png, then Main-14pt.png.
            const QString name = sizes.size() > 1 && size != sizes.front()
                                     ? QStringLiteral("%1-%2pt.png").arg(info.fileName).arg(size)
                                     : QStringLiteral("%1.png").arg(info.fileName);
            // The null test comes first, so grab() runs only on a real window; save() returns
            // false when the file cannot be written, as when the folder could not be made.
            if (window == nullptr || !window->grab().save(folder + u'/' + name)) {
                std::fprintf(stderr, "%s: not saved\n", qPrintable(name));
                ++failures;
            } else {
                std::printf("%s/%s\n", qPrintable(folder), qPrintable(name));
            }
            HideWindow(running, info.window);
        }
    }
    return failures == 0 ? 0 : 1;
}
