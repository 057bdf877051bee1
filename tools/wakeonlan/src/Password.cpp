// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Password.h"

#include <sys/stat.h>

#include <map>

#include "FileText.h"
#include "mac/Mac.h"
#include "wol/Config.h"
#include "wol/ExitStatus.h"
#include "wol/Lines.h"
#include "wol/Output.h"
#include "wol/Text.h"

namespace wol {

// Passwords come from inline settings, files or standard input, and each text form ends in
// ParsePassword. ReadPasswords walks the settings, ReadPasswordFile fetches the text and turns
// file problems into messages, and ParsePasswordFileText accepts exactly one password among blank
// and # lines. Failures travel as nullopt plus an error string, which never quotes the rejected
// text.
std::optional<Password> ParsePassword(std::string_view text) {
    text = mac::TrimBlanks(text);
    if (auto mac = mac::ParseMac(text)) {
        Password password;
        password.bytes = mac->bytes;
        password.size = 6;
        return password;
    }
    Password password;
    password.size = 4;
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The fourth part takes the rest of the text, so nothing can trail unseen. "1.2.3" fails
        // at the third part, where no dot is found.
        std::size_t end = i < 3 ? text.find('.', start) : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view part = text.substr(start, end - start);
        unsigned long value = 0;
        // Three characters at most, so a zero-padded part such as "0001" is refused even though
        // its value would fit a byte.
        if (part.size() > 3 || !ParseUnsigned(part, 255, value)) {
            return std::nullopt;
        }
        password.bytes[i] = static_cast<std::uint8_t>(value);
        start = end + 1;
    }
    return password;
}

std::optional<Password> ParsePasswordFileText(std::string_view text, std::string& error) {
    std::optional<Password> found;
    LineSplitter lines;
    lines.feed(text);
    while (const std::optional<Line> next = lines.NextOrFinish()) {
        const std::size_t lineNumber = next->number;
        if (next->kind != Line::Kind::Text) {
            error = "line " + std::to_string(lineNumber) + ": " + LineProblem(next->kind);
            return std::nullopt;
        }
        std::string_view line = mac::TrimBlanks(next->text);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Checked before parsing, so a second line of text is refused whether or not it reads as a
        // password.
        if (found) {
            error = "line " + std::to_string(lineNumber) + ": more than one password";
            return std::nullopt;
        }
        found = ParsePassword(line);
        if (!found) {
            // Never show the text: it is meant to be secret.
            error = "line " + std::to_string(lineNumber) +
                    ": not a SecureOn password (expected a.b.c.d or six hex bytes such as "
                    "aa:bb:cc:dd:ee:ff)";
            return std::nullopt;
        }
    }
    if (!found) {
        error = "no password in the file";
    }
    return found;
}

// Looks at the group and other read bits: 0640 gives true, 0600 gives false.
bool ReadableByOthers(unsigned mode) {
    return (mode & (S_IRGRP | S_IROTH)) != 0;
}

bool WritableByOthers(unsigned mode) {
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string PasswordFileShown(std::string_view path, std::string_view givenAs) {
    // A value given to an option is described by the option's name alone, because a user may have
    // typed the password where the path belongs.
    if (!givenAs.empty()) {
        return "password file given to " + Quote(givenAs, 32) +
               " (--password-file; the value is not shown: it may be a password)";
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (ParsePassword(name)) {
        return "password file (the name is not shown: it reads as a password, which belongs in "
               "the file)";
    }
    return "password file " + Quote(path, 256);
}

std::optional<Password> ReadPasswordFile(const std::string& path, std::string& error,
                                         std::string_view givenAs) {
    // "-" means standard input, which has no mode bits to check and no name to show.
    if (path == "-") {
        return ReadPasswordFromInput(error);
    }
    // Built once up front, so every message below uses the form that hides a possible password.
    const std::string named = PasswordFileShown(path, givenAs);
    SmallFile file = ReadSmallFile(path, kMaxPasswordFileBytes, true);
    switch (file.problem) {
        case SmallFile::Problem::None:
            break;
        case SmallFile::Problem::NotPrivate:
            error = named + " can be " + (file.reason == kWritableByOthers ? "changed" : "read") +
                    " by others; make it private (chmod 600)";
            return std::nullopt;
        case SmallFile::Problem::NotRegular:
        case SmallFile::Problem::TooLarge:
            error = named + " is " + file.reason;
            return std::nullopt;
        case SmallFile::Problem::Open:
        case SmallFile::Problem::Read:
            error = "cannot read " + named + ": " + file.reason;
            return std::nullopt;
    }
    std::string detail;
    auto password = ParsePasswordFileText(file.text, detail);
    if (!password) {
        error = named + ": " + detail;
    }
    return password;
}

std::vector<std::optional<Password>> ReadPasswords(const std::vector<PasswordSetting>& settings,
                                                   Reporter& reporter) {
    std::vector<std::optional<Password>> passwords(settings.size(), std::nullopt);
    // Each path is read once, however many settings name it. This matters for "-": standard input
    // is used up by the first read.
    std::map<std::string, std::optional<Password>> files;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const PasswordSetting& setting = settings[i];
        if (setting.kind == PasswordSetting::Kind::Inline) {
            passwords[i] = setting.value;
            continue;
        }
        auto it = files.find(setting.file);
        if (it == files.end()) {
            std::string error;
            auto password = ReadPasswordFile(setting.file, error, setting.givenAs);
            if (!password) {
                reporter.problem(kExitUsage, error);
            }
            // A failed read is stored too, so a bad file is reported once and its later settings
            // also get nullopt.
            it = files.emplace(setting.file, password).first;
        }
        passwords[i] = it->second;
    }
    // Entry i belongs to settings[i]; nullopt marks a password that could not be read.
    return passwords;
}

}  // namespace wol
