// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Libraries.h"

#include <utility>

#include "platform/Toolkit.h"

namespace platform {

// Hands out libraries as objects whose lifetime is the time the library is open: the constructor
// traces the opening and the destructor the closing, while a refused request gives a null pointer
// and traces nothing here.
Library::Library(std::string name, int version, Trace trace)
    : name_(std::move(name)), version_(version), trace_(std::move(trace)) {
    Record(trace_, "open " + name_);
}

Library::~Library() {
    Record(trace_, "close " + name_);
}

LibraryRegistry::LibraryRegistry(std::set<std::string> missing, Trace trace)
    : missing_(std::move(missing)), trace_(std::move(trace)) {}

std::unique_ptr<Library> LibraryRegistry::open(const std::string& name, int version) const {
    if (isMissing(name) || version > kOfferedVersion) {
        return nullptr;
    }
    if (name == Toolkit::kLibraryName && !Toolkit::CanStart()) {
        return nullptr;
    }
    // The library carries the offered version, not the requested one, so asking for an older
    // version succeeds.
    return std::make_unique<Library>(name, kOfferedVersion, trace_);
}

}  // namespace platform
