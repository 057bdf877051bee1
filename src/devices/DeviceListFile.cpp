#include "devices/DeviceListFile.h"

#include <utility>

#include "platform/Aside.h"
#include "platform/ListView.h"

std::filesystem::path DeviceListPath(const std::filesystem::path& programDir) {
    return programDir / "bin" / "devlist";
}

DeviceListReading::DeviceListReading(std::filesystem::path path, platform::FileCalls& files)
    // The file is read into the buffer its entries stay in.
    : read_(platform::StartAside([path = std::move(path), &files] {
          Read done;
          done.result = ReadListFile(path, done.lines, files);
          return done;
      })) {}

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
