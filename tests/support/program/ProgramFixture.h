// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TemporaryFolder.h"
#include "platform/FileCalls.h"
#include "platform/Requester.h"
#include "shell/Lifecycle.h"

// A program folder of its own in a temporary directory, with bin/ and,
// optionally, a list file.
class TemporaryProgramFolder {
  public:
    // `name`: the program folder's own name, inside the temporary directory;
    // empty: the temporary directory itself.
    explicit TemporaryProgramFolder(const std::string& name = {});
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path listFile() const { return path_ / "bin" / "devlist"; }
    void writeListFile(const std::string& bytes) const;
    std::string readListFile() const;

  private:
    TemporaryFolder folder_;
    std::filesystem::path path_;
};

// Answers the program's questions from a script and remembers them.
class ScriptedRequester : public platform::Requester {
  public:
    std::deque<std::size_t> answers;  // used in turn; when empty, the no-one answer
    std::vector<std::string> questions;
    std::vector<std::string> offered;  // the answers offered, of every question in turn
    std::function<void()> whenAsked;   // runs before each answer: to fix what failed
    std::vector<std::string> notices;  // what the program told, without a question
    std::size_t ask(const std::string& title, const std::string& text,
                    const std::vector<std::string>& choices,
                    std::size_t answerWhenNoOneCanAnswer) override;
    void tell(const std::string& title, const std::string& text) override {
        notices.push_back(title + ": " + text);
    }
};

// Reads what the recording stand-in for the wake command was run with:
// one argument vector per run.
std::vector<std::vector<std::string>> RecordedWakes(const std::filesystem::path& file);

// A whole program, started in this process against a temporary folder, the
// recording wake command and scripted answers.
class RunningProgram {
  public:
    struct Options {
        std::string listFile = {};  // written to bin/devlist unless `noListFile`
        bool noListFile = false;
        std::vector<std::string> languages{"en"};
        std::set<std::string> missingLibraries = {};
        // The program icon, bin/sleep, when not empty.
        std::string iconBytes = {};
        // Catalog files to put in place before start-up, by language.
        std::map<std::string, std::string> catalogs = {};
        // Where the recording wake command is found, if anywhere; or the real WakeOnLAN on
        // the search path, which sends where WAKEONLAN_CONFIG says (loopback only, in tests).
        enum class WakeCommand { OnSearchPath, InProgramFolder, Missing, Real };
        WakeCommand wakeCommand = WakeCommand::OnSearchPath;
        platform::FileCalls* files = nullptr;  // null: the system's; must outlive the program
        bool noRequester = false;  // the program's own answer for when no one can answer
        // Runs once the folder is made, before the program starts in it.
        std::function<void(const TemporaryProgramFolder&)> beforeStart = {};
        // The program folder's own name; empty: a temporary folder's.
        std::string folderName = {};
    };
    explicit RunningProgram(Options options);
    RunningProgram() : RunningProgram(Options{}) {}
    ~RunningProgram();

    FailureCode started() const { return startFailure_; }
    Program& program() { return *program_; }
    TemporaryProgramFolder& folder() { return folder_; }
    ScriptedRequester& requester() { return requester_; }
    std::vector<std::vector<std::string>> wakes() const { return RecordedWakes(recordFile_); }
    const std::vector<std::string>& trace() const { return *trace_; }

    // Runs the event loop until the quit id that the test asked for (with
    // the close button or the Quit menu item) arrives, then releases.
    int runUntilQuit();
    // Asks for the quit as the Quit menu item does, then runs until it.
    int quit();

    template <typename T = QWidget>
    static T* find(const char* objectName) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String(objectName)) {
                if (auto* found = qobject_cast<T*>(top)) {
                    return found;
                }
            }
            if (T* found = top->findChild<T*>(QLatin1String(objectName))) {
                return found;
            }
        }
        return nullptr;
    }

  private:
    TemporaryProgramFolder folder_;
    std::filesystem::path standInDir_;
    std::filesystem::path recordFile_;
    ScriptedRequester requester_;
    std::shared_ptr<std::vector<std::string>> trace_;
    std::unique_ptr<Program> program_;
    FailureCode startFailure_ = ErrNone;
    bool released_ = false;
};
