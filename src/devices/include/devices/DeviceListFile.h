#pragma once

#include <filesystem>

#include "devices/ListFile.h"

namespace platform {
class ListView;
}

// The list file of the program folder: bin/devlist.
std::filesystem::path DeviceListPath(const std::filesystem::path& programDir);

// Appends every entry of the list file to the list, in the file's order,
// selecting none. The result tells whether the file could be read.
ListFileReadResult LoadDeviceList(platform::ListView& list, const std::filesystem::path& path,
                                  platform::FileCalls& files);

// Writes every entry of the list to the list file, the top entry first; with `expected`, only
// while the file is still as expected (WriteListFile).
ListFileWriteResult SaveDeviceList(const platform::ListView& list,
                                   const std::filesystem::path& path, platform::FileCalls& files,
                                   const ListFileStamp* expected = nullptr);
