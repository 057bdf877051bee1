// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the wake command in GUI tests: appends its argument vector
// to the file named by DORVALE_RECORD_FILE, one line per run, each argument
// hex-encoded so that any byte survives. Sends nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* file = std::getenv("DORVALE_RECORD_FILE");
    if (file == nullptr) {
        return 3;
    }
    std::string line = std::to_string(argc - 1);
    for (int i = 1; i < argc; ++i) {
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
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) {
        return 3;
    }
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return written ? 0 : 3;
}
