// SPDX-License-Identifier: GPL-3.0-or-later
// Which configuration files are read, and what is read of them, with the
// environment given as plain values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Process.h"
#include "wol/ConfigFiles.h"
#include "wol/Password.h"

namespace {

using wol::ConfigEnvironment;
using wol::ConfigSource;
using woltest::TempFile;

// Turns the sources into plain strings, with the required flag as a suffix, so that one comparison
// covers paths, order and flags and a mismatch prints readably.
std::vector<std::string> Paths(const ConfigEnvironment& environment) {
    std::vector<std::string> out;
    for (const ConfigSource& source : wol::ConfigSources(environment)) {
        out.push_back(source.path + (source.required ? " (required)" : ""));
    }
    return out;
}

TEST(ConfigFiles, Sources) {
    struct Case {
        const char* label;
        ConfigEnvironment environment;
        std::vector<std::string> paths;
    };
    // The three strings are the home folder, the XDG folder and the file named by
    // WAKEONLAN_CONFIG; the system path keeps its default. The user's file comes first, and a
    // named file replaces both others.
    const Case cases[] = {
        {"home", {"/home/u", "", ""}, {"/home/u/.config/wakeonlan/config", "/etc/wakeonlan.conf"}},
        {"xdg", {"/home/u", "/x", ""}, {"/x/wakeonlan/config", "/etc/wakeonlan.conf"}},
        {"relative xdg is ignored",
         {"/home/u", "rel", ""},
         {"/home/u/.config/wakeonlan/config", "/etc/wakeonlan.conf"}},
        {"no home", {"", "", ""}, {"/etc/wakeonlan.conf"}},
        {"only", {"/home/u", "/x", "/tmp/w.conf"}, {"/tmp/w.conf (required)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Paths(c.environment), c.paths);
    }
}

// A folder that holds the user's file and a system file, pointed at by the
// environment.
struct Files {
    TempFile scratch{"", 0600};
    ConfigEnvironment environment;
    // Makes the folders but neither file, so a test that writes nothing starts with both missing.
    // The outer folder has to come first, as mkdir makes one level at a time.
    Files() {
        environment.xdgConfigHome = scratch.folder() + "/xdg";
        environment.system = scratch.folder() + "/system.conf";
        mkdir(environment.xdgConfigHome.c_str(), 0700);
        mkdir((environment.xdgConfigHome + "/wakeonlan").c_str(), 0700);
    }
    std::string user() const { return environment.xdgConfigHome + "/wakeonlan/config"; }
    // Runs before the members are destroyed, so the tree is gone before scratch cleans up.
    // Failures are ignored, because a test need not have created both files.
    ~Files() {
        unlink(user().c_str());
        unlink(environment.system.c_str());
        rmdir((environment.xdgConfigHome + "/wakeonlan").c_str());
        rmdir(environment.xdgConfigHome.c_str());
    }
};

// The umask can take bits away from the mode given here, so a test that depends on exact
// permissions has to call chmod afterwards.
void Write(const std::string& path, const std::string& text, unsigned mode = 0644) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

TEST(ConfigFiles, UserFileOverSystemFile) {
    Files files;
    Write(files.user(), "port = 7\n");
    Write(files.environment.system, "port = 8\ncount = 2\n");
    wol::LoadedConfig loaded = wol::LoadConfig(files.environment);
    ASSERT_EQ(loaded.error, "");
    // The files are kept apart and not merged: index 0 is the user's with port 7, index 1 the
    // system's with count 2. The order carries the precedence.
    ASSERT_EQ(loaded.files.size(), 2u);
    EXPECT_EQ(loaded.files[0].general.port, 7);
    EXPECT_EQ(loaded.files[1].general.count, 2u);
    EXPECT_TRUE(loaded.warnings.empty());
}

// Puts something unreadable in place of the user's file and loads it twice: as an optional file,
// where it costs one warning, and as the named file, where it is an error.
TEST(ConfigFiles, WhatCannotBeReadIsSkippedOnlyWhenOptional) {
    struct Case {
        const char* label;
        std::string path;  // made a symbolic link to this, or "" for a folder
        std::string reason;
    };
    const Case cases[] = {
        {"endless device", "/dev/zero", "not a regular file"},
        {"folder", "", "not a regular file"},
        {"too large", "big", "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Files files;
        if (c.path.empty()) {
            ASSERT_EQ(mkdir(files.user().c_str(), 0700), 0);
        } else if (c.path == "big") {
            // Sparse: nothing is reserved from the size a file claims.
            int fd = open(files.user().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            // 1 << 40 bytes is a tebibyte, far above the limit of 1048576. The shift is done in
            // off_t because it would overflow an int.
            ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
            close(fd);
        } else {
            ASSERT_EQ(symlink(c.path.c_str(), files.user().c_str()), 0);
        }
        Write(files.environment.system, "port = 8\n");
        wol::LoadedConfig loaded = wol::LoadConfig(files.environment);
        EXPECT_EQ(loaded.error, "");
        ASSERT_EQ(loaded.warnings.size(), 1u);
        EXPECT_EQ(loaded.warnings[0],
                  "cannot read configuration '" + files.user() + "': " + c.reason + "; skipped");
        // The system file is still read after the user's file was skipped, and the skipped one
        // leaves no empty entry behind.
        ASSERT_EQ(loaded.files.size(), 1u);
        EXPECT_EQ(loaded.files[0].general.port, 8);

        // Named by WAKEONLAN_CONFIG, the same file stops the command.
        ConfigEnvironment only = files.environment;
        only.only = files.user();
        loaded = wol::LoadConfig(only);
        EXPECT_EQ(loaded.error, "cannot read configuration '" + files.user() + "': " + c.reason);
        EXPECT_TRUE(loaded.files.empty());
        // Needed for the folder case, as the unlink in the destructor of Files cannot remove a
        // folder. In the other cases the call fails and changes nothing.
        rmdir(files.user().c_str());
    }
}

TEST(ConfigFiles, MissingFilesAndTheNullDevice) {
    Files files;
    wol::LoadedConfig loaded = wol::LoadConfig(files.environment);
    EXPECT_EQ(loaded.error, "");
    // A missing optional file is the normal case and gives no warning, unlike one that exists but
    // cannot be read.
    EXPECT_TRUE(loaded.warnings.empty());
    EXPECT_TRUE(loaded.files.empty());

    ConfigEnvironment only = files.environment;
    // The null device is no regular file either, but it is accepted where /dev/zero is refused: it
    // loads as one configuration with nothing set.
    only.only = "/dev/null";  // reads none
    loaded = wol::LoadConfig(only);
    EXPECT_EQ(loaded.error, "");
    ASSERT_EQ(loaded.files.size(), 1u);
    EXPECT_FALSE(loaded.files[0].general.port.has_value());

    only.only = files.scratch.folder() + "/missing.conf";
    loaded = wol::LoadConfig(only);
    EXPECT_EQ(loaded.error,
              "cannot read configuration '" + only.only + "': No such file or directory");
}

TEST(ConfigFiles, BadLineInAnyFileIsAnError) {
    Files files;
    // The first line is good and the second has a colon for the equals sign. Even in the optional
    // system file this is an error and not a warning: the file could be read, but what it says is
    // unclear.
    Write(files.environment.system, "port = 9\nport: 7\n");
    wol::LoadedConfig loaded = wol::LoadConfig(files.environment);
    EXPECT_EQ(loaded.error, files.environment.system +
                                ":2: expected 'key = value' or '[MAC]' (the key 'port' needs '=')");
}

TEST(PasswordFiles, CheckedBeforeTheyAreRead) {
    struct Case {
        const char* label;
        std::string target;  // symbolic link target; "" for a file of `text` and `mode`
        std::string text;
        unsigned mode;
        std::string error;  // after "password file 'PATH'"
    };
    // The size rows stand on both sides of the limit: 1024 bytes are refused, while 7 characters,
    // 1000 blanks and a newline make 1008 and are accepted. Mode 0 in the device rows is not used,
    // as those only make a link.
    const Case cases[] = {
        {"endless device", "/dev/zero", "", 0, " is not a regular file"},
        {"null device", "/dev/null", "", 0, ": no password in the file"},
        {"open mode", "", "1.2.3.4\n", 0640, " can be read by others; make it private (chmod 600)"},
        {"others may write", "", "1.2.3.4\n", 0602,
         " can be changed by others; make it private (chmod 600)"},
        {"the group may write", "", "1.2.3.4\n", 0620,
         " can be changed by others; make it private (chmod 600)"},
        {"only the owner may read", "", "1.2.3.4\n", 0400, ""},
        {"a kibibyte", "", std::string(1024, '#'), 0600, " is larger than 1023 bytes"},
        {"blanks after it", "", "1.2.3.4" + std::string(1000, ' ') + "\n", 0600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile scratch("", 0600);
        const std::string path = scratch.folder() + "/pw";
        if (c.target.empty()) {
            Write(path, c.text, c.mode);
            // Sets the exact mode after the file is created. Under a umask of 022 a requested 0620
            // would have become 0600, and the row would test nothing.
            chmod(path.c_str(), c.mode);
        } else {
            ASSERT_EQ(symlink(c.target.c_str(), path.c_str()), 0);
        }
        std::string error;
        const auto password = wol::ReadPasswordFile(path, error);
        // An empty expected error marks the rows that must yield a password.
        if (c.error.empty()) {
            EXPECT_TRUE(password.has_value()) << error;
        } else {
            EXPECT_FALSE(password.has_value());
            EXPECT_EQ(error, "password file '" + path + "'" + c.error);
        }
        // Removes the file or the link itself, not the device it points to, before scratch is
        // destroyed.
        unlink(path.c_str());
    }
}

}  // namespace
