// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/texts/CatText.h"
#include "shell/texts/FillIn.h"

// The questions and notices about the list file: at start, when it could not be read, and at
// quit, when it cannot be saved or another program changed it. "%1", "%2" stand for the texts
// filled in with FillIn.
namespace quit_texts {
// Holds the wording of the questions, their button labels and the one-line notices, with ids 73 to
// 90 listed again in kAll in the same order. Some messages take a whole sentence as "%1", others a
// file path, so the values to pass depend on the constant chosen. The longer questions set their
// parts off with blank lines, while the texts whose names end in Line say the same in one line.
inline constexpr TextId kNotSaved{
    73, "The device list could not be saved.\n\n%1\n\nThe list file on disk is unchanged."};
// For a failure after the file was replaced, when kNotSaved's promise of an unchanged file would
// be untrue.
inline constexpr TextId kSavedNotSafe{
    74, "The device list was saved, but may not be safe on disk yet.\n\n%1"};
inline constexpr TextId kRetry{75, "Retry"};
inline constexpr TextId kQuitWithoutSaving{76, "Quit without saving"};
inline constexpr TextId kBackToProgram{77, "Cancel"};
// "%1" opens the message as a paragraph of its own, so it takes a complete sentence and not a bare
// path.
inline constexpr TextId kUnreadableAtQuit{
    78, "%1\n\nThe list shown did not come from that file. Saving it would replace the file."};
inline constexpr TextId kReplaceFile{79, "Replace the file"};
inline constexpr TextId kUnreadableNotice{
    80,
    "The device list %1 could not be read.\n\n%2\n\nThe list shown is empty. The file is kept "
    "as it is, unless you choose to replace it when you quit."};
// Adjacent literals join without a gap, so each piece ends in its own space. The program's name is
// written out here and does not follow a change of DORVALE_PROGRAM_NAME.
inline constexpr TextId kChanged{
    81,
    "Another program changed the device list %1 after Dorvale read it.\n\nReplace it with the "
    "list shown in this window, or quit and keep the other program's list? The list that is "
    "not kept is saved beside it."};
inline constexpr TextId kReplaceWithThisList{82, "Replace with this list"};
inline constexpr TextId kKeepTheOther{83, "Quit and keep the other"};
// "%1" is the list file and "%2" the copy beside it; swapped, the message would name the wrong
// file as untouched.
inline constexpr TextId kSavedBeside{
    84, "The device list %1 was left as it is. The list of this window was saved as %2."};
inline constexpr TextId kOtherKeptBeside{
    85, "The list that another program had saved in %1 was kept as %2."};
// Here "%2" is the reason for the failure, not the name of a copy.
inline constexpr TextId kNotSavedBeside{
    86,
    "The device list %1 was left as it is. The list of this window could not be saved beside "
    "it either: %2"};
inline constexpr TextId kUnreadableKeptBeside{
    87, "The device list %1, which could not be read, was kept as %2."};
inline constexpr TextId kUnreadableLeft{
    88, "The device list %1 could not be read and was left as it is."};
inline constexpr TextId kNotSavedLine{
    89, "The device list could not be saved, and the list file on disk is unchanged: %1"};
inline constexpr TextId kSavedNotSafeLine{
    90, "The device list was saved, but may not be safe on disk yet: %1"};

// A new text needs an entry here as well as its definition above.
inline constexpr TextId kAll[] = {kNotSaved,
                                  kSavedNotSafe,
                                  kRetry,
                                  kQuitWithoutSaving,
                                  kBackToProgram,
                                  kUnreadableAtQuit,
                                  kReplaceFile,
                                  kUnreadableNotice,
                                  kChanged,
                                  kReplaceWithThisList,
                                  kKeepTheOther,
                                  kSavedBeside,
                                  kOtherKeptBeside,
                                  kNotSavedBeside,
                                  kUnreadableKeptBeside,
                                  kUnreadableLeft,
                                  kNotSavedLine,
                                  kSavedNotSafeLine};
}  // namespace quit_texts
