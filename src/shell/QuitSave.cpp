// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuitSave.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <string>

#include "devices/DeviceListFile.h"
#include "devices/ListFileLocation.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/ListView.h"
#include "platform/Trace.h"
#include "shell/texts/ListFileTexts.h"
#include "shell/texts/QuitTexts.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Dorvale";
constexpr int kMostNamesTried = 100;

std::string Text(const Program& p, TextId text) {
    return CatText(p.catalog.get(), text);
}

// "devlist.this-run.2026-12-21T03-40-12" beside "devlist": what the file holds and when it was
// written, in local time; "-2", "-3", ... when that name is taken.
fs::path BesideName(const fs::path& list, const char* what, platform::FileCalls& files) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H-%M-%S", &local);
    const std::string stem = list.filename().string() + "." + what + "." + when;
    fs::path name = list.parent_path() / stem;
    struct stat info {};
    for (int n = 2; n <= kMostNamesTried && files.lstat(name.c_str(), &info) == 0; ++n) {
        name = list.parent_path() / (stem + "-" + std::to_string(n));
    }
    return name;
}

// Says on standard error what was done, where it can still be read once the windows are gone.
void Say(const std::string& line) {
    platform::SayOnStandardError(kTitle, line);
}

// Keeps what another program saved in the list file under a name of its own, before this run's
// list replaces it. Reports where on standard error.
bool KeepTheOther(const Program& p, const fs::path& list) {
    platform::FileCalls& files = p.files;
    const fs::path kept = BesideName(list, "replaced", files);
    if (KeepListFileAs(list, kept, files) != 0) {
        return false;
    }
    Say(FillIn(Text(p, quit_texts::kOtherKeptBeside), {list.string(), kept.string()}));
    return true;
}

// Writes this run's list beside the list file, which stays as it is. Reports where on standard
// error.
QuitSave SaveBeside(Program& p, const fs::path& list) {
    const fs::path beside = BesideName(list, "this-run", p.files);
    const ListFileStamp none;  // nothing may be there yet
    const ListFileWriteResult result =
        SaveDeviceList(*p.objects.DeviceListView, beside, p.files, &none);
    if (!result.ok() && result.failedStep != ListFileSaveStep::SyncDirectory) {
        Say(FillIn(Text(p, quit_texts::kNotSavedBeside),
                   {list.string(), result.reason.in(p.catalog.get())}));
        return QuitSave::Failed;
    }
    Say(FillIn(Text(p, quit_texts::kSavedBeside), {list.string(), beside.string()}));
    return QuitSave::Saved;
}

// Puts a list file that could not be read beside under a name of its own, before the list of
// this run takes its name: renaming needs no right to read it, and keeps its bytes whatever they
// are. Reports where on standard error.
ListFileWriteResult KeepUnreadableBeside(const Program& p, const fs::path& list) {
    const fs::path kept = BesideName(list, "unreadable", p.files);
    if (p.files.rename(list.c_str(), kept.c_str()) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            return {};  // gone meanwhile: nothing to keep
        }
        return {ListFileSaveStep::Rename,
                error,
                {list_file_texts::kCannotReplace, list.string(), platform::ErrorText(error)},
                {}};
    }
    Say(FillIn(Text(p, quit_texts::kUnreadableKeptBeside), {list.string(), kept.string()}));
    return {};
}

enum class Choice { Replace, Keep, Back };

// The answers of a question about the list file at quit: replace it, keep it and quit, and,
// where the run is not ending anyway, a way back into the program, which Escape takes.
platform::Question FileQuestion(const Program& p, std::string text, TextId replace, TextId keep) {
    enum { kReplace, kKeep, kBack };
    platform::Question question{.title = kTitle,
                                .text = std::move(text),
                                .answers = {Text(p, replace), Text(p, keep)},
                                .defaultAnswer = kKeep,
                                .escapeAnswer = kKeep,
                                .noOneAnswer = kKeep};
    if (!p.objects.App->endingAnyway()) {
        question.answers.push_back(Text(p, quit_texts::kBackToProgram));
        question.escapeAnswer = kBack;
    }
    return question;
}

struct FileAnswer {
    Choice choice;
    bool noOne;  // no one was there to answer
};

FileAnswer AskAboutFile(Program& p, const platform::Question& question) {
    const platform::Answer answer = p.objects.App->request(question);
    switch (answer.index) {
        case 0:
            return {Choice::Replace, answer.noOne};
        case 2:
            return {Choice::Back, answer.noOne};
        default:
            return {Choice::Keep, answer.noOne};
    }
}

// A file that was there but could not be read is the user's own list: it is only replaced when
// the user says so.
FileAnswer AskAboutUnreadable(Program& p) {
    return AskAboutFile(p, FileQuestion(p,
                                        FillIn(Text(p, quit_texts::kUnreadableAtQuit),
                                               {p.loaded.reason.in(p.catalog.get())}),
                                        quit_texts::kReplaceFile, quit_texts::kQuitWithoutSaving));
}

FileAnswer AskAboutChange(Program& p, const fs::path& list) {
    return AskAboutFile(p,
                        FileQuestion(p, FillIn(Text(p, quit_texts::kChanged), {list.string()}),
                                     quit_texts::kReplaceWithThisList, quit_texts::kKeepTheOther));
}

enum class AfterFailure { Retry, Leave, Back };

AfterFailure AskAboutFailure(Program& p, const ListFileWriteResult& result) {
    platform::Application& app = *p.objects.App;
    // Only the folder could not be flushed: the new list is in place, but may not survive a
    // crash until it is.
    const bool inPlace = result.failedStep == ListFileSaveStep::SyncDirectory;
    const std::string reason = result.reason.in(p.catalog.get());
    const std::string text =
        FillIn(Text(p, inPlace ? quit_texts::kSavedNotSafe : quit_texts::kNotSaved), {reason});
    enum { kRetry, kLeave, kBack };
    platform::Question question{
        .title = kTitle,
        .text = text,
        .answers = {Text(p, quit_texts::kRetry), Text(p, quit_texts::kQuitWithoutSaving)},
        .defaultAnswer = kRetry,
        .escapeAnswer = kLeave,
        .noOneAnswer = kLeave};
    // A way back into the program, where the run is not ending anyway.
    if (!app.endingAnyway()) {
        question.answers.push_back(Text(p, quit_texts::kBackToProgram));
        question.escapeAnswer = kBack;
    }
    const platform::Answer answer = app.request(question);
    if (answer.noOne) {
        Say(FillIn(Text(p, inPlace ? quit_texts::kSavedNotSafeLine : quit_texts::kNotSavedLine),
                   {reason}));
    }
    switch (answer.index) {
        case kRetry:
            return AfterFailure::Retry;
        case kBack:
            return AfterFailure::Back;
        default:
            return AfterFailure::Leave;
    }
}

}  // namespace

QuitSave SaveOnQuit(Program& p) {
    platform::Record(p.environment.trace, "save list");
    const fs::path& path = p.listFile.file;
    platform::ListView& list = *p.objects.DeviceListView;
    // Nothing changed since the list was read or saved: the file holds it already, or holds
    // what another program saved since, which this run has nothing to add to. It stays as it
    // is, and nothing is asked.
    if (list.changes() == p.savedChanges) {
        return QuitSave::Unchanged;
    }

    // What the file must still be for this run's list to replace it without asking; none once
    // the user agreed to replace whatever is there.
    const ListFileStamp* expected = &p.seen;
    bool keepUnreadable = false;
    if (p.unreadable) {
        struct stat info {};
        if (p.files.stat(path.c_str(), &info) == 0) {
            const FileAnswer answer = AskAboutUnreadable(p);
            if (answer.choice == Choice::Back) {
                return QuitSave::BackToProgram;
            }
            if (answer.choice == Choice::Keep) {
                // With no one to agree, this run's list goes beside the file, unless it has
                // nothing to keep.
                if ((answer.noOne || !p.objects.App->canAsk()) && list.entries() > 0) {
                    return SaveBeside(p, path);
                }
                if (answer.noOne) {
                    Say(FillIn(Text(p, quit_texts::kUnreadableLeft), {path.string()}));
                }
                return QuitSave::Kept;
            }
            keepUnreadable = true;
        }
        expected = nullptr;
    }
    while (true) {
        // The user's own folder for the list, at its first save. Should it fail, the save
        // says why it cannot make its file there.
        MakeListFolder(p.listFile);
        ListFileWriteResult result =
            keepUnreadable ? KeepUnreadableBeside(p, path) : ListFileWriteResult{};
        if (result.ok()) {
            keepUnreadable = false;
            result = SaveDeviceList(list, path, p.files, expected);
        }
        if (result.ok()) {
            p.seen = result.stamp;
            p.unreadable = false;
            p.savedChanges = list.changes();
            return QuitSave::Saved;
        }
        if (result.failedStep == ListFileSaveStep::Changed) {
            const FileAnswer answer = AskAboutChange(p, path);
            if (answer.choice == Choice::Back) {
                return QuitSave::BackToProgram;
            }
            if (answer.choice == Choice::Replace && KeepTheOther(p, path)) {
                expected = nullptr;
                continue;
            }
            return SaveBeside(p, path);
        }
        if (result.failedStep == ListFileSaveStep::SyncDirectory) {
            p.seen = result.stamp;
            p.unreadable = false;
            p.savedChanges = list.changes();
        }
        switch (AskAboutFailure(p, result)) {
            case AfterFailure::Retry:
                continue;
            case AfterFailure::Back:
                return QuitSave::BackToProgram;
            case AfterFailure::Leave:
                return result.failedStep == ListFileSaveStep::SyncDirectory ? QuitSave::Saved
                                                                            : QuitSave::Failed;
        }
    }
}

int ExitStatusAfter(QuitSave save) {
    return save == QuitSave::Failed ? 1 : 0;
}
