// SPDX-License-Identifier: GPL-3.0-or-later
// Which configuration files the command reads, and reading them. The
// environment is passed in, so the choice is tested without starting the
// command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "wol/Config.h"

namespace wol {

// A configuration is a short text; the limit keeps a file named by mistake
// (a disk image, a log) from being read whole.
inline constexpr std::size_t kMaxConfigBytes = std::size_t{1} << 20;

struct ConfigEnvironment {
    std::string home;           // $HOME
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME
    std::string only;           // $WAKEONLAN_CONFIG: the only file, which must be readable
    std::string system = "/etc/wakeonlan.conf";
};

// The environment of this process: $HOME, $XDG_CONFIG_HOME, $WAKEONLAN_CONFIG.
ConfigEnvironment ProcessConfigEnvironment();

struct ConfigSource {
    std::string path;
    bool required = false;  // a file that cannot be read stops the command
};

// The files to read, highest precedence first: only $WAKEONLAN_CONFIG when it
// is set; otherwise $XDG_CONFIG_HOME/wakeonlan/config (an absolute
// $XDG_CONFIG_HOME; else ~/.config/wakeonlan/config) and the system file,
// both optional.
std::vector<ConfigSource> ConfigSources(const ConfigEnvironment& environment);

struct LoadedConfig {
    std::vector<ConfigFile> files;      // highest precedence first
    std::vector<std::string> warnings;  // optional files that exist but could not be read
    std::string error;                  // non-empty: one line; nothing may be sent
};

// Reads and parses the files of ConfigSources. A missing optional file is
// skipped silently, one that exists but cannot be read (no permission, not a
// regular file, too large) with a warning; a required one is an error, and
// so is any bad line, and so is any file that someone other than the reader or root can change
// (ConfigFileRefusal).
LoadedConfig LoadConfig(const ConfigEnvironment& environment);

}  // namespace wol
