#include "devices/DeviceListFile.h"

#include "platform/ListView.h"

std::filesystem::path DeviceListPath(const std::filesystem::path& programDir) {
    return programDir / "bin" / "devlist";
}

ListFileReadResult LoadDeviceList(platform::ListView& list, const std::filesystem::path& path,
                                  platform::FileCalls& files) {
    // The file is read into the buffer its entries stay in, and the view is
    // told once, not for each of what may be a million entries.
    platform::EntryLines lines;
    ListFileReadResult result = ReadListFile(path, lines, files);
    list.append(std::move(lines));
    return result;
}

ListFileWriteResult SaveDeviceList(const platform::ListView& list,
                                   const std::filesystem::path& path, platform::FileCalls& files,
                                   const ListFileStamp* expected) {
    return WriteListFile(
        path, std::size_t(list.entries()),
        [&list](std::size_t first, std::size_t& count) { return list.lines(long(first), count); },
        files, expected);
}
