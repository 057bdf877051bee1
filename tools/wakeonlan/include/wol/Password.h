// SPDX-License-Identifier: GPL-3.0-or-later
// SecureOn passwords: 4 or 6 bytes appended to the magic packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wol {

struct Password {
    std::array<std::uint8_t, 6> bytes{};
    std::uint8_t size = 0;  // 4 or 6
    friend bool operator==(const Password&, const Password&) = default;
};

// "a.b.c.d" (four decimal bytes 0-255) or six hex bytes in any MAC form
// (aa:bb:cc:dd:ee:ff, aa-bb-..., aabb.ccdd.eeff, aabbccddeeff). Blanks and
// carriage returns around it are ignored.
std::optional<Password> ParsePassword(std::string_view text);

// The text of a password file: '#' comment lines and blank lines are
// skipped, exactly one line must remain and hold the password. The message
// on failure never contains the file's text.
std::optional<Password> ParsePasswordFileText(std::string_view text, std::string& error);

// True when the file mode lets the group or others read the file: such a
// file may not hold a password.
bool ReadableByOthers(unsigned mode);
// True when the group or others may write the file: they could change the
// password, so it is refused as well.
bool WritableByOthers(unsigned mode);

// A password file holds one short line and perhaps a few comments.
inline constexpr std::size_t kMaxPasswordFileBytes = 1023;

// How messages name a password file: "password file 'PATH'"; without the
// path when the option was given shortened (`givenAs`, such as "--pas") or
// when the name reads as a SecureOn password itself, since then it is most
// likely a password typed where a file name belongs.
std::string PasswordFileShown(std::string_view path, std::string_view givenAs);

// Reads and parses a password file (a private regular file of at most
// kMaxPasswordFileBytes, checked before it is read); on failure `error` holds a one-line
// message (naming the file as PasswordFileShown does, never its contents).
std::optional<Password> ReadPasswordFile(const std::string& path, std::string& error,
                                         std::string_view givenAs = {});

// "--password-file -": the password from standard input, as a relay's
// caller sends it over ssh (never on a command line). Within
// kMaxPasswordFileBytes; the message never holds what was read.
std::optional<Password> ReadPasswordFromInput(std::string& error);

struct PasswordSetting;
class Reporter;

// The passwords of `settings`, one for each: an inline one as it is, a file
// read once however many settings name it. A file that cannot be read gives
// nullopt, and its message goes to `reporter` (exit status 2).
std::vector<std::optional<Password>> ReadPasswords(const std::vector<PasswordSetting>& settings,
                                                   Reporter& reporter);

}  // namespace wol
