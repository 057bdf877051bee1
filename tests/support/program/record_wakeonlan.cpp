// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the wake command in GUI tests: appends its argument vector
// to the file named by DORVALE_RECORD_FILE, one line per run, each argument
// hex-encoded so that any byte survives. Sends nothing.
//
// Two variables make it act as the command may:
//   DORVALE_STAND_IN_HANG=<file>    after recording, writes its process id to <file> and waits
//                                   600 s, as a command that hangs;
//   DORVALE_STAND_IN_WAIT_UP=<status>[:<line>]
//                                   a run with --wait-up writes <line> to standard error and
//                                   ends with <status> (0 when unset).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Append(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const char* file = std::getenv("DORVALE_RECORD_FILE");
    if (file == nullptr) {
        return 3;
    }
    std::string line = std::to_string(argc - 1);
    bool waitUp = false;
    for (int i = 1; i < argc; ++i) {
        waitUp = waitUp || std::strcmp(argv[i], "--wait-up") == 0;
        line += ' ';
        for (const char* c = argv[i]; *c != '\0'; ++c) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
            line += hex;
        }
        if (argv[i][0] == '\0') {
            line += '-';  // an empty argument
        }
    }
    line += '\n';
    if (!Append(file, line)) {
        return 3;
    }
    if (const char* hang = std::getenv("DORVALE_STAND_IN_HANG"); hang != nullptr && !waitUp) {
        Append(hang, std::to_string(::getpid()) + "\n");
        ::sleep(600);
    }
    if (const char* answer = std::getenv("DORVALE_STAND_IN_WAIT_UP"); answer != nullptr && waitUp) {
        const char* colon = std::strchr(answer, ':');
        if (colon != nullptr) {
            const std::string text = std::string(colon + 1) + "\nWakeOnLAN: a second line\n";
            [[maybe_unused]] const ssize_t written =
                ::write(STDERR_FILENO, text.data(), text.size());
        }
        return std::atoi(answer);
    }
    return 0;
}
