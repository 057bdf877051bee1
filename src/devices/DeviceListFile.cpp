#include "devices/DeviceListFile.h"

#include <system_error>
#include <utility>

#include "platform/ListView.h"

std::filesystem::path DeviceListPath(const std::filesystem::path& programDir) {
    return programDir / "bin" / "devlist";
}

DeviceListReading::DeviceListReading(std::filesystem::path path, platform::FileCalls& files) {
    // The file is read into the buffer its entries stay in.
    auto read = [path = std::move(path), &files] {
        Read done;
        done.result = ReadListFile(path, done.lines, files);
        return done;
    };
    try {
        read_ = std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        // No thread to spare: the file is read when the list asks for it.
        read_ = std::async(std::launch::deferred, read);
    }
}

DeviceListReading::~DeviceListReading() {
    if (read_.valid()) {
        read_.wait();
    }
}

ListFileReadResult LoadDeviceList(platform::ListView& list, DeviceListReading&& reading) {
    DeviceListReading::Read done = reading.read_.get();
    // The view is told once, not for each of what may be a million entries.
    list.append(std::move(done.lines));
    return done.result;
}

ListFileWriteResult SaveDeviceList(const platform::ListView& list,
                                   const std::filesystem::path& path, platform::FileCalls& files,
                                   const ListFileStamp* expected) {
    return WriteListFile(
        path, std::size_t(list.entries()),
        [&list](std::size_t first, std::size_t& count) { return list.lines(long(first), count); },
        files, expected);
}
