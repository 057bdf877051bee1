// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Locale.h"

#include <QLocale>
#include <utility>

namespace platform {

// Takes the system locale's name from Qt in Open and stores it in the new object; construction and
// destruction each leave a trace record.
Locale::Locale(std::string name, Trace trace) : name_(std::move(name)), trace_(std::move(trace)) {
    Record(trace_, "open locale");
}

Locale::~Locale() {
    Record(trace_, "close locale");
}

std::unique_ptr<Locale> Locale::Open(Trace trace) {
    return std::unique_ptr<Locale>(new Locale(QLocale::system().name().toStdString(), trace));
}

}  // namespace platform
