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
#include "platform/Catalog.h"
#include "platform/Errors.h"
#include "platform/ListView.h"
#include "platform/Trace.h"
#include "texts/FillIn.h"
#include "texts/FixedTexts.h"
#include "texts/Texts.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = fixed_texts::kProgramName;

// Says on standard error what was done, where it can still be read once the windows are gone.
void Say(const std::string& line) {
    platform::SayOnStandardError(kTitle, line);
}

// Keeps what another program saved in the list file under a name of its own, before this run's
// list replaces it. Reports where on standard error.
bool KeepTheOther(const Program& p, const fs::path& list) {
    fs::path kept;
    if (KeepListFileAs(list, "replaced", p.files, kept) != 0) {
        return false;
    }
    if (kept.empty()) {
        return true;  // gone meanwhile: nothing to keep
    }
    Say(FillIn(CatText(p.catalog.get(), texts::kOtherKeptBeside), {list.string(), kept.string()}));
    return true;
}

// Writes this run's list beside the list file, which stays as it is. Reports where on standard
// error.
QuitSave SaveBeside(Program& p, const fs::path& list) {
    const ListFileWriteResult result =
        SaveDeviceListBeside(*p.objects.DeviceListView, list, "this-run", p.files);
    if (!result.ok() && result.failedStep != ListFileSaveStep::SyncDirectory) {
        Say(FillIn(CatText(p.catalog.get(), texts::kNotSavedBeside),
                   {list.string(), result.reason.in(p.catalog.get())}));
        return QuitSave::Failed;
    }
    Say(FillIn(CatText(p.catalog.get(), texts::kSavedBeside),
               {list.string(), result.file.string()}));
    return QuitSave::Saved;
}

// Puts a list file that could not be read beside under a name of its own, before the list of
// this run takes its name: renaming needs no right to read it, and keeps its bytes whatever they
// are. Reports where on standard error.
ListFileWriteResult KeepUnreadableBeside(const Program& p, const fs::path& list) {
    // Only a file this user may replace is moved: the save would refuse it after all.
    if (ListFileWriteResult refused = CheckListFileReplaceable(list, p.files); !refused.ok()) {
        return refused;
    }
    fs::path kept;
    if (const int error = MoveListFileAside(list, "unreadable", p.files, kept); error != 0) {
        return {ListFileSaveStep::Rename,
                error,
                {texts::kCannotReplace, list.string(), platform::ErrorText(error)},
                {},
                {}};
    }
    if (kept.empty()) {
        return {};  // gone meanwhile: nothing to keep
    }
    Say(FillIn(CatText(p.catalog.get(), texts::kUnreadableKeptBeside),
               {list.string(), kept.string()}));
    return {};
}

enum class Choice { Replace, Keep, Back };

// Whether keeping the file drops this run's list, or puts it beside the file.
enum class Keeping { DropsTheRun, KeepsBoth };

// The answers of a question about the list file at quit: replace it, keep it and quit, and,
// where the run is not ending anyway, a way back into the program, which Escape takes. Return
// never drops this run's changes: where keeping the file would, Return takes the way back, or
// where there is none, the answer that saves them.
platform::Question FileQuestion(const Program& p, std::string text, TextId replace, TextId keep,
                                Keeping keeping) {
    enum { kReplace, kKeep, kBack };
    platform::Question question{
        .title = kTitle,
        .text = std::move(text),
        .answers = {CatText(p.catalog.get(), replace), CatText(p.catalog.get(), keep)},
        .defaultAnswer = keeping == Keeping::KeepsBoth ? std::size_t{kKeep} : std::size_t{kReplace},
        .escapeAnswer = kKeep,
        .noOneAnswer = kKeep};
    if (!p.objects.App->endingAnyway()) {
        question.answers.push_back(CatText(p.catalog.get(), texts::kBackToProgram));
        question.escapeAnswer = kBack;
        if (keeping == Keeping::DropsTheRun) {
            question.defaultAnswer = kBack;
        }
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
    return AskAboutFile(
        p, FileQuestion(p,
                        FillIn(CatText(p.catalog.get(), texts::kUnreadableAtQuit),
                               {p.loaded.reason.in(p.catalog.get())}),
                        texts::kReplaceFile, texts::kQuitWithoutSaving, Keeping::DropsTheRun));
}

FileAnswer AskAboutChange(Program& p, const fs::path& list) {
    return AskAboutFile(
        p, FileQuestion(p, FillIn(CatText(p.catalog.get(), texts::kChanged), {list.string()}),
                        texts::kReplaceWithThisList, texts::kKeepTheOther, Keeping::KeepsBoth));
}

// Leave: quit without saving; Beside: no one could answer about a list that is not the user's
// to replace, so this run's list goes beside it.
enum class AfterFailure { Retry, Leave, Back, Beside };

AfterFailure AskAboutFailure(Program& p, const ListFileWriteResult& result) {
    platform::Application& app = *p.objects.App;
    // Only the folder could not be flushed: the new list is in place, but may not survive a
    // crash until it is.
    const bool inPlace = result.failedStep == ListFileSaveStep::SyncDirectory;
    const std::string reason = result.reason.in(p.catalog.get());
    const std::string text = FillIn(
        CatText(p.catalog.get(), inPlace ? texts::kSavedNotSafe : texts::kNotSaved), {reason});
    enum { kRetry, kLeave, kBack };
    platform::Question question{.title = kTitle,
                                .text = text,
                                .answers = {CatText(p.catalog.get(), texts::kRetry),
                                            CatText(p.catalog.get(), texts::kQuitWithoutSaving)},
                                .defaultAnswer = kRetry,
                                .escapeAnswer = kLeave,
                                .noOneAnswer = kLeave};
    // A way back into the program, where the run is not ending anyway.
    if (!app.endingAnyway()) {
        question.answers.push_back(CatText(p.catalog.get(), texts::kBackToProgram));
        question.escapeAnswer = kBack;
    }
    const platform::Answer answer = app.request(question);
    if (answer.noOne && result.failedStep == ListFileSaveStep::Refused) {
        return AfterFailure::Beside;
    }
    if (answer.noOne) {
        Say(FillIn(
            CatText(p.catalog.get(), inPlace ? texts::kSavedNotSafeLine : texts::kNotSavedLine),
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

// Whether the list file is an empty one, as an instance that started without a list leaves when
// it changed nothing; `stamp` then tells it.
bool StillEmpty(const Program& p, const fs::path& path, ListFileStamp& stamp) {
    struct stat info {};
    if (p.files.stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) {
        return false;
    }
    stamp = ListFileStamp::Of(info);
    return true;
}

// A run that started without a list file and changed nothing still leaves the empty list file
// behind, as a first save does, where its folder is there. The file must still be missing: one
// that another instance saved meanwhile is left as it is, and nothing is asked or told, as
// nothing of this run is lost.
void CreateTheFirstList(Program& p) {
    if (p.unreadable || p.seen.present || p.loaded.fromStartingList ||
        !UserListFolderRefusal(p.listFile, p.files).empty()) {
        return;
    }
    const ListFileStamp none;
    const ListFileWriteResult result =
        SaveDeviceList(*p.objects.DeviceListView, p.listFile.file, p.files, &none);
    if (result.ok() || result.failedStep == ListFileSaveStep::SyncDirectory) {
        p.seen = result.stamp;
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
        CreateTheFirstList(p);
        return QuitSave::Unchanged;
    }

    // What the file must still be for this run's list to replace it without asking; none once
    // the user agreed to replace whatever is there.
    const ListFileStamp* expected = &p.seen;
    const ListFileStamp none;  // no file: one that appears meanwhile is another program's
    ListFileStamp emptyFile;   // the empty file another instance made meanwhile
    bool keepUnreadable = false;
    // A list folder of the user's that others can change is refused before anything is asked
    // about the file in it: the failed save's question tells why.
    const bool folderRefused = !UserListFolderRefusal(p.listFile, p.files).empty();
    if (p.unreadable && !folderRefused) {
        // Only a file that is surely gone is not asked about. Whatever else kept it from being
        // read (no right to look, a link the kernel would not follow, too large) leaves it the
        // user's file, replaced only when the user says so.
        struct stat info {};
        if (p.files.lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
            expected = &none;
        } else {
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
                    Say(FillIn(CatText(p.catalog.get(), texts::kUnreadableLeft), {path.string()}));
                }
                return QuitSave::Kept;
            }
            keepUnreadable = true;
            expected = nullptr;
        }
    } else if (p.unreadable) {
        expected = nullptr;
    }
    while (true) {
        ListFileWriteResult result;
        if (ListFileReason refused = UserListFolderRefusal(p.listFile, p.files); !refused.empty()) {
            result = {ListFileSaveStep::Refused, EPERM, std::move(refused), {}, {}};
        } else {
            // The user's own folder for the list, at its first save. Should it fail, the save
            // says why it cannot make its file there.
            MakeListFolder(p.listFile);
            result = keepUnreadable ? KeepUnreadableBeside(p, path) : ListFileWriteResult{};
        }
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
        if (result.failedStep == ListFileSaveStep::Changed && expected != nullptr &&
            !expected->present && StillEmpty(p, path, emptyFile)) {
            // Another instance that started without a list too made the first, empty one:
            // replacing it loses nothing. Only while it is still that empty file.
            expected = &emptyFile;
            continue;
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
            case AfterFailure::Beside:
                return SaveBeside(p, path);
            case AfterFailure::Leave:
                return result.failedStep == ListFileSaveStep::SyncDirectory ? QuitSave::Saved
                                                                            : QuitSave::Failed;
        }
    }
}

int ExitStatusAfter(QuitSave save) {
    return save == QuitSave::Failed ? 1 : 0;
}
