// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>

#include "platform/Trace.h"

class QImage;

namespace platform {

class IconFile;

// The program icon, read from an image file at start. Shown only while the application is
// hidden to the tray, and where a window shows it, so it is decoded when it is first shown:
// decoding the first image loads every image format plugin that Qt has.
class DiskObject {
  public:
    // Null when the file is missing or cannot be read.
    static std::unique_ptr<DiskObject> Load(const std::filesystem::path& file, Trace trace);
    ~DiskObject();
    // The image, decoded on the first call; a null image when the file holds none.
    const QImage& image() const;
    // The file as read, shared with the icons made from it.
    const std::shared_ptr<IconFile>& file() const { return file_; }

  private:
    DiskObject(std::shared_ptr<IconFile> file, Trace trace);
    std::shared_ptr<IconFile> file_;
    Trace trace_;
};

}  // namespace platform
