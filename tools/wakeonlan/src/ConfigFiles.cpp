// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/ConfigFiles.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "FileText.h"
#include "wol/ConfigTrust.h"
#include "wol/Password.h"
#include "wol/Text.h"

namespace wol {

// Finds, reads and parses the configuration files, keeping them strongest first in the order
// ConfigSources lists them. LoadConfig has ConfigFileRefusal look at a file's owner and mode
// before any of its text is parsed. An absent optional file is passed over silently and an
// unreadable one gives a warning, while a refused or malformed file ends the loading with an
// error.
ConfigEnvironment ProcessConfigEnvironment() {
    ConfigEnvironment environment;
    for (auto [name, into] : {std::pair{"HOME", &environment.home},
                              std::pair{"XDG_CONFIG_HOME", &environment.xdgConfigHome},
                              std::pair{"WAKEONLAN_CONFIG", &environment.only}}) {
        // An unset variable leaves the member's default; one set to nothing gives an empty string,
        // which ConfigSources treats like no value.
        if (const char* value = std::getenv(name)) {
            *into = value;
        }
    }
    return environment;
}

std::vector<ConfigSource> ConfigSources(const ConfigEnvironment& environment) {
    // A file named this way replaces the whole list and must be readable.
    if (!environment.only.empty()) {
        return {ConfigSource{environment.only, true}};
    }
    std::vector<ConfigSource> sources;
    // A relative XDG_CONFIG_HOME is ignored and HOME is used in its place.
    if (environment.xdgConfigHome.starts_with('/')) {
        sources.push_back(ConfigSource{environment.xdgConfigHome + "/wakeonlan/config", false});
    } else if (!environment.home.empty()) {
        sources.push_back(ConfigSource{environment.home + "/.config/wakeonlan/config", false});
    }
    sources.push_back(ConfigSource{environment.system, false});
    return sources;
}

LoadedConfig LoadConfig(const ConfigEnvironment& environment) {
    LoadedConfig loaded;
    for (const ConfigSource& source : ConfigSources(environment)) {
        SmallFile file = ReadSmallFile(source.path, kMaxConfigBytes, false);
        if (file.problem != SmallFile::Problem::None) {
            // ENOTDIR arises when a part of the path is not a folder, so the file cannot exist
            // either.
            const bool missing = file.problem == SmallFile::Problem::Open &&
                                 (file.error == ENOENT || file.error == ENOTDIR);
            if (!source.required && missing) {
                continue;
            }
            const std::string message =
                "cannot read configuration " + Quote(source.path, 256) + ": " + file.reason;
            if (source.required) {
                loaded.error = message;
                return loaded;
            }
            loaded.warnings.push_back(message + "; skipped");
            continue;
        }
        // It says where the wakes go and may hold a password: a file that someone else could
        // have changed is not used at all, as a password file would not be.
        if (const std::string refusal =
                ConfigFileRefusal(source.path, file.mode, file.owner, file.group);
            !refusal.empty()) {
            loaded.error = "configuration " + Quote(source.path, 256) + " " + refusal +
                           "; only its owner (or root) may be able to change it and the folders "
                           "above it";
            return loaded;
        }
        ConfigParseOptions options;
        // Decides whether ParseConfig accepts a `password` key in this file.
        options.isPrivate = !ReadableByOthers(file.mode);
        options.home = environment.home;
        ConfigFile config;
        // Files loaded earlier stay in the result, so a caller must look at `error` first, as Wake
        // does.
        if (!ParseConfig(file.text, source.path, options, config, loaded.error)) {
            return loaded;
        }
        loaded.files.push_back(std::move(config));
    }
    return loaded;
}

}  // namespace wol
