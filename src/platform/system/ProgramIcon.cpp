// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <memory>

#include "platform/DiskObject.h"
#include "toolkit/DeferredIcon.h"

namespace platform {

// Makes the program's icon from an image file's bytes, leaving the decoding to the function given
// to the deferred icon, with the style's computer icon for a missing or unreadable one.
const QImage& IconFile::image() {
    if (!image_) {
        // The file has no extension: the format is told from the bytes.
        image_ = QImage::fromData(bytes_);
        // A failed decode is kept as a null image, so the emptied bytes are not read again.
        bytes_.clear();
    }
    return *image_;
}

QIcon ProgramIcon(const DiskObject* diskObject) {
    if (diskObject == nullptr) {
        return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    }
    return DeferredIcon(
        [file = diskObject->file()] {
            const QImage& image = file->image();
            return image.isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                                  : QIcon(QPixmap::fromImage(image));
        },
        true);
}

}  // namespace platform
