// SPDX-License-Identifier: GPL-3.0-or-later
// A value given to a password-ish option never shows in a message: a
// shortened --password-file (--pa, --pas, ...), a file name that reads as a
// password, and -p (the password option of other wake tools, the port here),
// on every way reading the password file can fail. The real binary, with
// --dry-run: nothing is sent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Process.h"

namespace {

using woltest::Describe;
using woltest::Result;
using woltest::RunWakeOnLan;
using woltest::TempFile;

constexpr const char* kMac = "00:11:22:33:44:55";

TEST(SecretOptions, NoValueOfAPasswordOptionIsEverShown) {
    // The password files, one for each way reading one fails; each file's name
    // reads as a password, as if it had been typed where a file name belongs.
    const std::string name = "11:22:33:44:55:66";
    TempFile open("1.2.3.4\n", 0644, name);
    TempFile writable("1.2.3.4\n", 0602, name);
    TempFile large(std::string(2000, '#'), 0600, name);
    TempFile bad("not a password\n", 0600, name);
    TempFile empty("# nothing\n", 0600, name);
    TempFile folderHolder("", 0600, "x");
    const std::string folder = folderHolder.folder() + "/" + name;
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    chmod(writable.path().c_str(), 0602);  // past the umask
    struct FileCase {
        const char* label;
        std::string value;
        std::string reason;  // the end of the message
    };
    const std::vector<FileCase> files = {
        {"missing", name, ": No such file or directory"},
        {"readable by others", open.path(), " can be read by others; make it private (chmod 600)"},
        {"writable by others", writable.path(),
         " can be changed by others; make it private (chmod 600)"},
        {"a folder", folder, " is not a regular file"},
        {"too large", large.path(), " is larger than 1023 bytes"},
        {"not a password", bad.path(), ": line 1: not a SecureOn password"},
        {"no password", empty.path(), ": no password in the file"},
    };
    // Each spelling, and the start of its message.
    struct Spelling {
        std::string option;
        std::string shown;
    };
    const std::vector<Spelling> spellings = {
        {"--pa", "password file given to '--pa' (--password-file; the value is not shown"},
        {"--pas", "password file given to '--pas' (--password-file; the value is not shown"},
        {"--password-f",
         "password file given to '--password-f' (--password-file; the value is not shown"},
        {"--password-file", "password file (the name is not shown: it reads as a password"},
    };
    for (const Spelling& spelling : spellings) {
        for (const FileCase& file : files) {
            for (const bool attached : {true, false}) {
                SCOPED_TRACE(spelling.option + (attached ? "=" : " ") + file.label);
                const std::vector<std::string> args =
                    attached
                        ? std::vector<std::string>{"-n", spelling.option + "=" + file.value, kMac}
                        : std::vector<std::string>{"-n", spelling.option, file.value, kMac};
                const Result r = RunWakeOnLan(args);
                EXPECT_EQ(r.status, 2) << Describe(r);
                EXPECT_EQ(r.err.find(name), std::string::npos) << Describe(r);
                EXPECT_EQ(r.out.find(name), std::string::npos) << Describe(r);
                EXPECT_NE(r.err.find(spelling.shown), std::string::npos) << Describe(r);
                EXPECT_NE(r.err.find(file.reason), std::string::npos) << Describe(r);
            }
        }
    }
}

TEST(SecretOptions, PasswordsGivenToOtherOptionsAreNotShown) {
    struct Case {
        std::vector<std::string> args;
        std::string secret;
        std::string error;  // the whole of standard error
    };
    const std::vector<Case> cases = {
        // Other wake tools take the password with -p: here it is the port.
        {{"-p", "11:22:33:44:55:66", kMac},
         "11:22",
         "WakeOnLAN: --port needs a number from 1 to 65535; the value is not shown, as it reads "
         "as a password (give one with --password-file FILE)\n"},
        {{"-p10.20.30.40", kMac}, "10.20", ""},
        {{"--port=aabbccddeeff", kMac}, "aabb", ""},
        {{"--po", "11-22-33-44-55-66", kMac}, "11-22", ""},
        // Options that do not exist and would take a password.
        {{"--password=11:22:33:44:55:66", kMac}, "11:22", ""},
        {{"--passw", "11:22:33:44:55:66", kMac}, "11:22", ""},
        {{"--secureon=11:22:33:44:55:66", kMac}, "11:22", ""},
        {{"--p=11:22:33:44:55:66", kMac}, "11:22", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = {"-n"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = RunWakeOnLan(args);
        EXPECT_EQ(r.status, 2) << Describe(r);
        EXPECT_EQ(r.err.find(c.secret), std::string::npos) << Describe(r);
        if (!c.error.empty()) {
            EXPECT_EQ(r.err, c.error);
        }
    }
    // A plain file name given in full is shown: it is no secret, and it tells which file.
    const Result plain = RunWakeOnLan({"-n", "--password-file", "/nonexistent/nas.pw", kMac});
    EXPECT_EQ(plain.status, 2) << Describe(plain);
    EXPECT_EQ(plain.err,
              "WakeOnLAN: cannot read password file '/nonexistent/nas.pw': No such file or "
              "directory\n");
}

}  // namespace
