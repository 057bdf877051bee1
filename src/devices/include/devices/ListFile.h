// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "devices/EntryStore.h"
#include "devices/ListFileStamp.h"
#include "platform/Catalog.h"
#include "platform/FileCalls.h"
#include "texts/FillIn.h"
#include "texts/Texts.h"

// The device list on disk: the entries in list order as the entry store holds them, each
// entry's bytes followed by a line feed, nothing else (kLineFeed, devices/EntryStore.h). Bytes
// are kept exactly (carriage returns, zero bytes, anything).

// Why the list file could not be read or saved, for the user: a text of the catalog with the
// file's path and the system's reason filled in, which are never translated.
struct ListFileReason {
    TextId text{-1, ""};
    std::string path;
    std::string detail;  // the system's reason, if any

    // In the catalog's language; in English without one.
    std::string in(const platform::Catalog* catalog) const {
        return FillIn(CatText(catalog, text), {path, detail});
    }
    std::string english() const { return in(nullptr); }
    bool empty() const { return text.id < 0; }
};

enum class ListFileReadStatus {
    Loaded,      // every entry in the file was appended
    Missing,     // there is no such file: the list is empty
    Unreadable,  // the file exists but could not be opened or read to its end, or is not a
                 // regular file (a folder, a named pipe, a device, a socket)
};

struct ListFileReadResult {
    ListFileReadStatus status = ListFileReadStatus::Loaded;
    int error = 0;            // errno, when Unreadable
    ListFileReason reason;    // for the user, when Unreadable
    std::size_t entries = 0;  // entries appended; when Unreadable, the list is incomplete
    std::uint64_t bytes = 0;  // bytes read from the file
    ListFileStamp stamp;      // the file as it was read; not present when Missing
    // The entries came from the starting list, as the list file is not there yet (its stamp
    // says so).
    bool fromStartingList = false;

    bool anythingRead() const { return bytes > 0; }
};

// Appends every line of the file as an entry, without limits on line length or count. Text after
// the last line feed is the last entry. Anything but a regular file is never opened, so a named
// pipe or a device cannot block the call. The bytes go straight into `into`'s buffer, where the
// entries stay.
ListFileReadResult ReadListFile(const std::filesystem::path& path, EntryLines& into,
                                platform::FileCalls& files);

// The same, handing each entry to `appendEntry`; the view is only valid during the call.
ListFileReadResult ReadListFile(const std::filesystem::path& path,
                                const std::function<void(std::string_view entry)>& appendEntry,
                                platform::FileCalls& files);

enum class ListFileSaveStep {
    None,           // saved
    Resolve,        // following a symbolic link at the path
    Create,         // creating the temporary file next to the list
    Permissions,    // giving it the old file's permissions
    Write,          // writing the lines
    Sync,           // flushing the temporary file to disk
    Close,          // closing it
    Rename,         // putting it in place of the old file
    SyncDirectory,  // flushing the directory: the new list is in place but may not survive a crash
    Changed,        // another program changed the file since it was seen: it was left as it is
    Refused,        // the file, a link on the way to it or its folder can be changed by another
                    // user, a link leads to no file, or the file is write-protected: nothing
                    // was written
};

struct ListFileWriteResult {
    ListFileSaveStep failedStep = ListFileSaveStep::None;
    int error = 0;               // errno of the failed step
    ListFileReason reason;       // for the user, naming the file or directory
    ListFileStamp stamp;         // the file as written, when the new list is in place
    std::filesystem::path file;  // the file written: for a list saved beside, its new name

    bool ok() const { return failedStep == ListFileSaveStep::None; }
};

// Replaces the list file with `count` entries, entry i given by entryAt(i) (its view need only
// last until the next call). The new text goes to a temporary file in the same directory which
// is flushed and renamed over the old one, so a failed or interrupted save leaves the old file
// whole. A symbolic link at the path stays and its target is replaced; the old file's
// permissions and, where allowed, its owner are kept. The directory is never created. After a
// save, temporary files of this list left by processes that no longer run are removed. A file
// that its owner could not read or write becomes readable and writable by its owner.
//
// With `expected`, the file is only replaced while it is still as expected (CompareWithDisk,
// checked just before the new file is put in place); otherwise the result is Changed and the
// file stays as it is.
ListFileWriteResult WriteListFile(const std::filesystem::path& path, std::size_t count,
                                  const std::function<std::string_view(std::size_t)>& entryAt,
                                  platform::FileCalls& files,
                                  const ListFileStamp* expected = nullptr);

// The list as runs of whole lines: the bytes of one or more entries from entry `first` on, each
// followed by its line feed; `count` receives how many entries they hold.
using ListLineRuns = std::function<std::string_view(std::size_t first, std::size_t& count)>;

// The same, for a list that keeps its entries as lines: long runs are written as they stand.
ListFileWriteResult WriteListFile(const std::filesystem::path& path, std::size_t count,
                                  const ListLineRuns& linesFrom, platform::FileCalls& files,
                                  const ListFileStamp* expected = nullptr);

// Whether WriteListFile would replace the list file at `path`, or refuse it (Resolve or Refused
// with the reason): the links to it, its folder and the file itself checked, nothing written.
ListFileWriteResult CheckListFileReplaceable(const std::filesystem::path& path,
                                             platform::FileCalls& files);

// The name of a file beside the list that holds what `what` says, written now:
// "devlist.this-run.2026-12-21T03-40-12.<random>" beside "devlist", the time local; each call
// draws another random part.
std::filesystem::path BesideName(const std::filesystem::path& list, std::string_view what);

// Writes the list to a new file beside the list file, with a name of BesideName, which nothing
// held before: created with O_EXCL and O_NOFOLLOW, for the user alone (0600), a taken name drawn
// again. The result's `file` names it.
ListFileWriteResult WriteListFileBeside(const std::filesystem::path& list, std::string_view what,
                                        std::size_t count, const ListLineRuns& linesFrom,
                                        platform::FileCalls& files);

// Keeps the list file as it is now under a second name beside it (BesideName with `what`), before
// it is replaced: the file itself where the folder allows, else a copy for the user alone. A name
// that is taken is never replaced but drawn again. Returns 0, also when there is no file to keep
// (`kept` then empty), or the errno of the failure.
int KeepListFileAs(const std::filesystem::path& list, std::string_view what,
                   platform::FileCalls& files, std::filesystem::path& kept);

// Moves the list file (or the link at its place) to a new name beside it, never replacing
// anything there. Returns 0, also when there is no file to move (`kept` then empty), or the
// errno of the failure.
int MoveListFileAside(const std::filesystem::path& list, std::string_view what,
                      platform::FileCalls& files, std::filesystem::path& kept);
