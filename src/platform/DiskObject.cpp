#include "platform/DiskObject.h"

#include <QImage>
#include <QImageReader>
#include <utility>

namespace platform {

DiskObject::DiskObject(std::unique_ptr<QImage> image, Trace trace)
    : image_(std::move(image)), trace_(std::move(trace)) {
    Record(trace_, "open icon");
}

DiskObject::~DiskObject() {
    Record(trace_, "free icon");
}

std::unique_ptr<DiskObject> DiskObject::Load(const std::filesystem::path& file, Trace trace) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return nullptr;  // no icon: nothing to probe
    }
    // The file has no extension: the reader tells the format from its bytes.
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setDecideFormatFromContent(true);
    auto image = std::make_unique<QImage>(reader.read());
    if (image->isNull()) {
        return nullptr;
    }
    return std::unique_ptr<DiskObject>(new DiskObject(std::move(image), std::move(trace)));
}

}  // namespace platform
