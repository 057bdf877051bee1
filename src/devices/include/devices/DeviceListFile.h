// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <future>
#include <string_view>

#include "devices/ListFile.h"
#include "devices/ListFileLocation.h"

namespace platform {
class ListView;
}

// The list file, read on a thread of its own from the moment this is made, so that a long list
// is read while the windows are being built; without a thread to spare, when the list takes it.
// Destroying it waits for the read to end. Nothing else may use `files` until LoadDeviceList has
// taken the read. Where the list file is not there yet, its starting list is read instead, if
// there is one and it can be read whole.
class DeviceListReading {
  public:
    DeviceListReading(ListFileLocation location, platform::FileCalls& files);
    DeviceListReading(DeviceListReading&&) = default;
    DeviceListReading& operator=(DeviceListReading&&) = default;

  private:
    friend ListFileReadResult LoadDeviceList(platform::ListView& list, DeviceListReading&& reading);
    struct Read {
        EntryLines lines;
        ListFileReadResult result;
    };
    std::future<Read> read_;
};

// Appends every entry of the list file to the list, in the file's order, selecting none, once
// the read has ended. The result tells whether the file could be read.
ListFileReadResult LoadDeviceList(platform::ListView& list, DeviceListReading&& reading);

// Writes every entry of the list to the list file, the top entry first; with `expected`, only
// while the file is still as expected (WriteListFile).
ListFileWriteResult SaveDeviceList(const platform::ListView& list,
                                   const std::filesystem::path& path, platform::FileCalls& files,
                                   const ListFileStamp* expected = nullptr);

// Writes every entry of the list to a new file beside the list file (WriteListFileBeside).
ListFileWriteResult SaveDeviceListBeside(const platform::ListView& list,
                                         const std::filesystem::path& path, std::string_view what,
                                         platform::FileCalls& files);
