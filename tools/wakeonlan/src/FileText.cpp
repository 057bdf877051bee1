#include "FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace wol {

bool ReadWholeFd(int fd, std::string& text, std::string& reason) {
    struct stat st {};
    std::size_t chunk = 64 * 1024;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        chunk = static_cast<std::size_t>(st.st_size) + 1;  // one read, then EOF
    std::size_t used = text.size();
    for (;;) {
        if (text.size() - used < chunk)
            text.resize(used + chunk);
        ssize_t got = read(fd, text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reason = std::strerror(errno);
            text.resize(used);
            return false;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    text.resize(used);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text, unsigned* mode, std::string& reason,
                   int* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
        if (error)
            *error = e;
        reason = std::strerror(e);
        close(fd);
        return false;
    }
    if (mode)
        *mode = st.st_mode;
    bool ok = ReadWholeFd(fd, text, reason);
    if (!ok && error)
        *error = EIO;
    close(fd);
    return ok;
}

}  // namespace wol
