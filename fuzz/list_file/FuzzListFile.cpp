// SPDX-License-Identifier: GPL-3.0-or-later
// The whole input is a list file. It is read (once in whole reads, once in short reads), then the
// entries read are saved over it. Checks: the entries are the file's lines, split at each line
// feed, the text after the last one being a last entry, whatever the reads' sizes; the save gives
// back the input byte for byte, plus a line feed at the end where there was none, even through
// short writes; it keeps the file's permissions, owner and group (the list is the user's own: the
// save replaces no one else's), leaves no temporary file and no open descriptor, and removes a
// temporary file left by a process that no longer runs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ListFile.h"
#include "list_file/MemoryFileCalls.h"
#include "support/FuzzCheck.h"

namespace {

using fuzz::MemoryFileCalls;

const std::string kFolder = "/list";
const std::string kList = kFolder + "/devlist";

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::vector<std::string> Read(MemoryFileCalls& files, std::size_t readLimit) {
    files.readLimit = readLimit;
    std::vector<std::string> entries;
    const ListFileReadResult result = ReadListFile(
        kList, [&](std::string_view entry) { entries.emplace_back(entry); }, files);
    FUZZ_CHECK(result.status == ListFileReadStatus::Loaded);
    FUZZ_CHECK(result.entries == entries.size());
    FUZZ_CHECK(result.bytes == files.files.at(kList).bytes.size());
    FUZZ_CHECK(files.openDescriptors() == 0);
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Cut points that vary with the input without taking bytes from it.
    std::size_t sum = 0;
    for (const std::uint8_t byte : input) {
        sum += byte;
    }
    const std::size_t readLimit = 1 + sum % 61;
    const std::size_t writeLimit = 1 + (sum / 61 + size) % 113;

    MemoryFileCalls files;
    files.directories.insert(kFolder);
    files.files[kList] = {std::string(input), 0640, ::geteuid(), 100};
    const std::string stale = kFolder + "/.devlist.77.tmp";     // process 77 has ended
    const std::string notOurs = kFolder + "/.devlist.077.tmp";  // not a name the program makes
    files.files[stale] = {"half a list", 0600, ::geteuid(), 0};
    files.files[notOurs] = {"someone's", 0600, 0, 0};

    const std::vector<std::string> entries = Read(files, 0);
    FUZZ_CHECK(entries == Lines(input));
    FUZZ_CHECK(Read(files, readLimit) == entries);

    files.writeLimit = writeLimit;
    const ListFileWriteResult saved = WriteListFile(
        kList, entries.size(), [&](std::size_t i) -> std::string_view { return entries.at(i); },
        files);
    FUZZ_CHECK(saved.ok());

    std::string expected(input);
    if (!expected.empty() && expected.back() != '\n') {
        expected += '\n';
    }
    const MemoryFileCalls::File& list = files.files.at(kList);
    FUZZ_CHECK(list.bytes == expected);
    FUZZ_CHECK(list.mode == 0640);
    FUZZ_CHECK(list.owner == ::geteuid() && list.group == 100);
    FUZZ_CHECK(files.files.size() == 2 && files.files.contains(notOurs));
    FUZZ_CHECK(files.openDescriptors() == 0);
    return 0;
}
