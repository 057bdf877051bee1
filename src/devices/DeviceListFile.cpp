// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/DeviceListFile.h"

#include <cerrno>
#include <utility>

#include "platform/Aside.h"
#include "platform/ListView.h"

DeviceListReading::DeviceListReading(ListFileLocation location, platform::FileCalls& files)
    // The file is read into the buffer its entries stay in.
    : read_(platform::StartAside([location = std::move(location), &files] {
          Read done;
          // A folder of the user's own list that others can change is not read from: what is
          // there may have been put there by someone else.
          if (ListFileReason refused = UserListFolderRefusal(location, files); !refused.empty()) {
              done.result.status = ListFileReadStatus::Unreadable;
              done.result.error = EPERM;
              done.result.reason = std::move(refused);
              return done;
          }
          done.result = ReadListFile(location.file, done.lines, files);
          if (done.result.status != ListFileReadStatus::Missing || location.startingList.empty()) {
              return done;
          }
          Read starting;
          starting.result = ReadListFile(location.startingList, starting.lines, files);
          if (starting.result.status != ListFileReadStatus::Loaded) {
              return done;  // none, or none to start from: an empty list
          }
          // The list file itself is still not there: that is what a save expects to find.
          starting.result.stamp = {};
          starting.result.fromStartingList = true;
          return starting;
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

ListFileWriteResult SaveDeviceListBeside(const platform::ListView& list,
                                         const std::filesystem::path& path, std::string_view what,
                                         platform::FileCalls& files) {
    return WriteListFileBeside(
        path, what, std::size_t(list.entries()),
        [&list](std::size_t first, std::size_t& count) { return list.lines(long(first), count); },
        files);
}
