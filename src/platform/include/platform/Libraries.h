// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/Trace.h"

namespace platform {

// A system library opened by name and version. Closing it is destroying it.
class Library {
  public:
    Library(std::string name, int version, Trace trace);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& name() const { return name_; }
    int version() const { return version_; }

  private:
    std::string name_;
    int version_;
    Trace trace_;
};

// The libraries the program may ask for, with the version each one offers.
// The locale and icon libraries are always present; the toolkit library is
// present when a Qt platform can start. A test marks any of them missing.
class LibraryRegistry {
  public:
    LibraryRegistry(std::set<std::string> missing, Trace trace);

    // Null when the library is missing or older than the version asked for.
    std::unique_ptr<Library> open(const std::string& name, int version) const;
    bool isMissing(const std::string& name) const { return missing_.count(name) != 0; }
    const Trace& trace() const { return trace_; }

    static constexpr int kOfferedVersion = 50;

  private:
    std::set<std::string> missing_;
    Trace trace_;
};

}  // namespace platform
