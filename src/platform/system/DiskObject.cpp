// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DiskObject.h"

#include <QFile>
#include <QImage>
#include <utility>

#include "ProgramIcon.h"

namespace platform {

// Reads an icon file whole into memory and hands the bytes to a shared IconFile, which supplies
// the image. Load gives null when the path is no regular file, can't be opened or fails while
// being read.
DiskObject::DiskObject(std::shared_ptr<IconFile> file, Trace trace)
    : file_(std::move(file)), trace_(std::move(trace)) {
    Record(trace_, "open icon");
}

DiskObject::~DiskObject() {
    Record(trace_, "free icon");
}

std::unique_ptr<DiskObject> DiskObject::Load(const std::filesystem::path& file, Trace trace) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return nullptr;
    }
    QFile icon(QString::fromStdString(file.string()));
    if (!icon.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    QByteArray bytes = icon.readAll();
    // readAll returns the bytes it got even when reading breaks off, so only the error state tells
    // a partial read from a complete one.
    if (icon.error() != QFileDevice::NoError) {
        return nullptr;
    }
    return std::unique_ptr<DiskObject>(
        new DiskObject(std::make_shared<IconFile>(std::move(bytes)), std::move(trace)));
}

const QImage& DiskObject::image() const {
    return file_->image();
}

}  // namespace platform
