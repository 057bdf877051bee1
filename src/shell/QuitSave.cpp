#include "QuitSave.h"

#include <cerrno>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "devices/DeviceListFile.h"
#include "platform/Application.h"
#include "platform/ListView.h"
#include "platform/Trace.h"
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

// Keeps what another program saved in the list file under a name of its own, before this run's
// list replaces it. Reports where on standard error.
bool KeepTheOther(const Program& p, const fs::path& list) {
    platform::FileCalls& files = p.files;
    const fs::path kept = BesideName(list, "replaced", files);
    if (KeepListFileAs(list, kept, files) != 0) {
        return false;
    }
    std::cerr << kTitle << ": "
              << FillIn(Text(p, quit_texts::kOtherKeptBeside), {list.string(), kept.string()})
              << '\n';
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
        std::cerr << kTitle << ": "
                  << FillIn(Text(p, quit_texts::kNotSavedBeside),
                            {list.string(), result.reason.in(p.catalog.get())})
                  << '\n';
        return QuitSave::Failed;
    }
    std::cerr << kTitle << ": "
              << FillIn(Text(p, quit_texts::kSavedBeside), {list.string(), beside.string()})
              << '\n';
    return QuitSave::Saved;
}

enum class Choice { Replace, Keep, Back };

// A file that was there but could not be read is the user's own list: it is only replaced when
// the user says so.
Choice AskAboutUnreadable(Program& p) {
    enum { kReplace, kKeep };
    const std::size_t answer = p.objects.App->request(
        {.title = kTitle,
         .text =
             FillIn(Text(p, quit_texts::kUnreadableAtQuit), {p.loaded.reason.in(p.catalog.get())}),
         .answers = {Text(p, quit_texts::kReplaceFile), Text(p, quit_texts::kQuitWithoutSaving)},
         .defaultAnswer = kKeep,
         .escapeAnswer = kKeep,
         .noOneAnswer = kKeep});
    return answer == kReplace ? Choice::Replace : Choice::Keep;
}

Choice AskAboutChange(Program& p, const fs::path& list) {
    enum { kReplace, kKeep };
    const std::size_t answer = p.objects.App->request(
        {.title = kTitle,
         .text = FillIn(Text(p, quit_texts::kChanged), {list.string()}),
         .answers = {Text(p, quit_texts::kReplaceWithThisList), Text(p, quit_texts::kKeepTheOther)},
         .defaultAnswer = kKeep,
         .escapeAnswer = kKeep,
         .noOneAnswer = kKeep});
    return answer == kReplace ? Choice::Replace : Choice::Keep;
}

enum class AfterFailure { Retry, Leave, Back };

AfterFailure AskAboutFailure(Program& p, const ListFileWriteResult& result) {
    platform::Application& app = *p.objects.App;
    // Only the folder could not be flushed: the new list is in place, but may not survive a
    // crash until it is.
    const bool inPlace = result.failedStep == ListFileSaveStep::SyncDirectory;
    const std::string text =
        FillIn(Text(p, inPlace ? quit_texts::kSavedNotSafe : quit_texts::kNotSaved),
               {result.reason.in(p.catalog.get())});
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
    switch (app.request(question)) {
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
    const fs::path path = DeviceListPath(p.environment.programDir);
    platform::Application& app = *p.objects.App;

    // What the file must still be for this run's list to replace it without asking; none once
    // the user agreed to replace whatever is there.
    const ListFileStamp* expected = &p.seen;
    if (p.unreadable) {
        struct stat info {};
        if (p.files.stat(path.c_str(), &info) == 0) {
            if (AskAboutUnreadable(p) != Choice::Replace) {
                // With no one to agree, this run's list goes beside the file, unless it has
                // nothing to keep.
                if (!app.canAsk() && p.objects.DeviceListView->entries() > 0) {
                    return SaveBeside(p, path);
                }
                return QuitSave::Kept;
            }
        }
        expected = nullptr;
    }
    while (true) {
        const ListFileWriteResult result =
            SaveDeviceList(*p.objects.DeviceListView, path, p.files, expected);
        if (result.ok()) {
            p.seen = result.stamp;
            p.unreadable = false;
            return QuitSave::Saved;
        }
        if (result.failedStep == ListFileSaveStep::Changed) {
            if (AskAboutChange(p, path) == Choice::Replace && KeepTheOther(p, path)) {
                expected = nullptr;
                continue;
            }
            return SaveBeside(p, path);
        }
        if (result.failedStep == ListFileSaveStep::SyncDirectory) {
            p.seen = result.stamp;
            p.unreadable = false;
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
