// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WakeNotices.h"

#include "platform/Catalog.h"
#include "texts/FillIn.h"
#include "texts/Texts.h"

// Picks a catalog text by outcome and fills in its values; NotStarted and Failed share the text
// kNotWoken and differ only in the reason given.
std::string WakeNoticeText(const platform::Catalog* catalog, WakeOutcome outcome,
                           const std::string& name, const std::string& reason, int exitStatus,
                           long long seconds) {
    switch (outcome) {
        case WakeOutcome::Up:
            return FillIn(CatText(catalog, texts::kWokeUp), {name, std::to_string(seconds)});
        case WakeOutcome::NotUp:
            return FillIn(CatText(catalog, texts::kWokeNotUp), {name});
        case WakeOutcome::NoAddress:
            return FillIn(CatText(catalog, texts::kWokeUnwatched), {name, reason});
        case WakeOutcome::NotStarted:
            return FillIn(CatText(catalog, texts::kNotWoken),
                          {name, CatText(catalog, texts::kWakeNotStarted)});
        case WakeOutcome::Failed:
            break;
    }
    // With an empty reason and exit status 3, "3" is filled into kWakeFailedStatus first, and that
    // finished sentence becomes the second value of kNotWoken. A reason that is present hides the
    // exit status.
    const std::string why = !reason.empty() ? reason
                                            : FillIn(CatText(catalog, texts::kWakeFailedStatus),
                                                     {std::to_string(exitStatus)});
    return FillIn(CatText(catalog, texts::kNotWoken), {name, why});
}
