#pragma once

#include <filesystem>
#include <memory>

#include "platform/Trace.h"

class QImage;

namespace platform {

// The program icon, read from an image file. Shown while the application is
// hidden to the tray.
class DiskObject {
  public:
    // Null when the file is missing or is no image that can be read.
    static std::unique_ptr<DiskObject> Load(const std::filesystem::path& file, Trace trace);
    ~DiskObject();
    const QImage& image() const { return *image_; }

  private:
    DiskObject(std::unique_ptr<QImage> image, Trace trace);
    std::unique_ptr<QImage> image_;
    Trace trace_;
};

}  // namespace platform
