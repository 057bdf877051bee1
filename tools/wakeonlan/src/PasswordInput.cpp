// SPDX-License-Identifier: GPL-3.0-or-later
// The password from standard input: what a relay's WakeOnLAN reads from
// the ssh connection of its caller.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "wol/Password.h"
#include "wol/Text.h"

namespace wol {

// Standard input is read to its end, within the size limit for password files, and parsed by the
// same line rules as a file.
std::optional<Password> ReadPasswordFromInput(std::string& error) {
    std::string text;
    // The extra byte lets a single read reveal input over the limit, while input of exactly the
    // limit still passes.
    char buffer[kMaxPasswordFileBytes + 1];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read the password from standard input: " + ErrorText(errno);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // Tested after each read, so endless input is refused early instead of filling memory.
        if (text.size() > kMaxPasswordFileBytes) {
            error = "the password on standard input is longer than " +
                    std::to_string(kMaxPasswordFileBytes) + " bytes";
            return std::nullopt;
        }
    }
    std::string detail;
    std::optional<Password> password = ParsePasswordFileText(text, detail);
    if (!password) {
        error = "the password on standard input: " + detail;
    }
    return password;
}

}  // namespace wol
