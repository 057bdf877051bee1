// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include <unistd.h>

#include "platform/Application.h"
#include "platform/Window.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Runs the program inside the test process, in a temporary folder, with scripted answers to its
// questions. The RunningProgram constructor lays out the files and the environment, builds the
// Program and calls StartUp; quit or runUntilQuit later runs the event loop and releases it, with
// released_ keeping Release from running twice. RecordedWakes reads the record file back into
// argument lists, one for each line.
std::string Unhex(const std::string& hex) {
    // An empty argument needs a visible mark, since fields are split at white space and an empty
    // one would vanish.
    if (hex == "-") {
        return {};
    }
    std::string bytes;
    // Two digits make one byte, so "4e4153" gives "NAS"; an odd digit at the end is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

}  // namespace

TemporaryProgramFolder::TemporaryProgramFolder(const std::string& name)
    : path_(name.empty() ? folder_.path() : folder_ / name) {
    std::filesystem::create_directories(path_ / "bin");
}

void TemporaryProgramFolder::writeListFile(const std::string& bytes) const {
    WriteBytes(listFile(), bytes);
}

std::string TemporaryProgramFolder::readListFile() const {
    return ReadBytes(listFile());
}

// whenAsked runs before the answers are looked at, so it can still add one for this very question.
// Answers are used up in order, and `noOne` is returned when none is left.
std::size_t ScriptedRequester::ask(const std::string& title, const std::string& text,
                                   const std::vector<std::string>& choices, std::size_t noOne) {
    questions.push_back(title + ": " + text);
    offered.insert(offered.end(), choices.begin(), choices.end());
    if (whenAsked) {
        whenAsked();
    }
    if (answers.empty()) {
        return noOne;
    }
    const std::size_t answer = answers.front();
    answers.pop_front();
    return answer;
}

// The leading count is read only to step past it: "2 2d61 -" gives {"-a", ""}. A file that does
// not exist gives an empty list.
std::vector<std::vector<std::string>> RecordedWakes(const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> runs;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::size_t count = 0;
        fields >> count;
        std::vector<std::string> arguments;
        std::string hex;
        while (fields >> hex) {
            arguments.push_back(Unhex(hex));
        }
        runs.push_back(arguments);
    }
    return runs;
}

namespace {

// The settings and remembered window places of this test process, apart from every other test
// process running at the same time; they last from one run of the program to the next.
void UseOwnSettingsFolder() {
    static const TemporaryFolder settings;
    ::setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
}

}  // namespace

RunningProgram::RunningProgram(Options options)
    : folder_(options.folderName), trace_(std::make_shared<std::vector<std::string>>()) {
    UseOwnSettingsFolder();
    if (!options.noListFile) {
        folder_.writeListFile(options.listFile);
    }
    if (!options.iconBytes.empty()) {
        std::ofstream(folder_.path() / "bin" / "sleep", std::ios::binary) << options.iconBytes;
    }
    for (const auto& [language, bytes] : options.catalogs) {
        const auto dir = folder_.path() / "catalogs" / language;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "dorvale.catalog", std::ios::binary) << bytes;
    }
    standInDir_ = folder_.path() / "stand-in";
    std::filesystem::create_directories(standInDir_);
    using WakeCommand = Options::WakeCommand;
    if (options.wakeCommand == WakeCommand::OnSearchPath) {
        std::filesystem::create_symlink(RECORD_WAKEONLAN_PATH, standInDir_ / "WakeOnLAN");
    } else if (options.wakeCommand == WakeCommand::InProgramFolder) {
        std::filesystem::create_symlink(RECORD_WAKEONLAN_PATH, folder_.path() / "WakeOnLAN");
    } else if (options.wakeCommand == WakeCommand::Real) {
        std::filesystem::create_symlink(REAL_WAKEONLAN_PATH, standInDir_ / "WakeOnLAN");
    }
    recordFile_ = folder_.path() / "wakes.txt";
    // The stand-in finds its record file through the environment it inherits.
    ::setenv("DORVALE_RECORD_FILE", recordFile_.c_str(), 1);

    if (options.beforeStart) {
        options.beforeStart(folder_);
    }
    Environment environment;
    environment.programDir = folder_.path();
    environment.commandPath = standInDir_.string();
    environment.preferredLanguages = options.languages;
    environment.missingLibraries = options.missingLibraries;
    environment.requester = options.noRequester ? nullptr : &requester_;
    environment.files = options.files;
    environment.trace = [trace = trace_](std::string_view event) { trace->emplace_back(event); };
    program_ = std::make_unique<Program>(std::move(environment));
    startFailure_ = StartUp(*program_);
    program_->failure = startFailure_;
}

// The quit id is handed over before the loop starts, so no user action is needed to end it.
int RunningProgram::quit() {
    if (startFailure_ == ErrNone && !released_) {
        program_->objects.App->returnId(platform::Application::kReturnIdQuit);
    }
    return runUntilQuit();
}

// A failed start skips the event loop but still goes through Release. Once released, further calls
// return 0, not the earlier result.
int RunningProgram::runUntilQuit() {
    if (released_) {
        return 0;
    }
    if (startFailure_ == ErrNone) {
        RunEventLoop(*program_);
        program_->objects.MainWindow->setOpen(false);
    }
    released_ = true;
    return Release(*program_);
}

RunningProgram::~RunningProgram() {
    if (!released_) {
        // A test that did not quit leaves without saving.
        released_ = true;
        Release(*program_);
    }
}
