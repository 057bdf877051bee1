// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon as the windows, the tray and the About window show it.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <optional>

namespace platform {

class DiskObject;

// An image file's bytes, decoded when first asked for.
class IconFile {
  public:
    explicit IconFile(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // Null when the bytes hold no image that can be read.
    const QImage& image();

  private:
    QByteArray bytes_;
    std::optional<QImage> image_;
};

// The program icon, decoded when it is first drawn; the style's computer icon when there is no
// program icon or its file holds no image.
QIcon ProgramIcon(const DiskObject* diskObject);

}  // namespace platform
