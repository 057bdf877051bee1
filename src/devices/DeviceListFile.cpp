#include "devices/DeviceListFile.h"

#include "platform/ListView.h"

std::filesystem::path DeviceListPath(const std::filesystem::path& programDir) {
    return programDir / "bin" / "devlist";
}

ListFileReadResult LoadDeviceList(platform::ListView& list, const std::filesystem::path& path,
                                  platform::FileCalls& files) {
    // The view is told once at the end, not for each of what may be a
    // million entries.
    list.setQuiet(true);
    ListFileReadResult result = ReadListFile(
        path,
        [&list](std::string_view entry) { list.insert(entry, platform::ListView::kInsertBottom); },
        files);
    list.setQuiet(false);
    return result;
}

ListFileWriteResult SaveDeviceList(const platform::ListView& list,
                                   const std::filesystem::path& path, platform::FileCalls& files) {
    const long count = list.entries();
    return WriteListFile(
        path, std::size_t(count),
        [&list](std::size_t position) { return list.entry(long(position)); }, files);
}
