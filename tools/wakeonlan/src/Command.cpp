#include "wol/Command.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netdb.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "FileText.h"
#include "wol/Config.h"
#include "wol/ConfigFiles.h"
#include "wol/Entries.h"
#include "wol/Interfaces.h"
#include "wol/NeighboursCommand.h"
#include "wol/Options.h"
#include "wol/Output.h"
#include "wol/Packet.h"
#include "wol/PacketText.h"
#include "wol/Plan.h"
#include "wol/Report.h"
#include "wol/Resolve.h"
#include "wol/Send.h"
#include "wol/Text.h"
#include "wol/Wait.h"

namespace wol {
namespace {

constexpr std::string_view kHelp =
#include "Help.inc"
    ;

struct Status {
    int value = kExitOk;
    void raise(int s) { value = std::max(value, s); }
};

ConfigEnvironment EnvironmentForConfig() {
    ConfigEnvironment environment;
    for (auto [name, into] : {std::pair{"HOME", &environment.home},
                              std::pair{"XDG_CONFIG_HOME", &environment.xdgConfigHome},
                              std::pair{"WAKEONLAN_CONFIG", &environment.only}}) {
        if (const char* value = std::getenv(name)) {
            *into = value;
        }
    }
    return environment;
}

// ---- the work -----------------------------------------------------------------

struct Group {
    const Settings* listed = nullptr;  // the address and port of its list lines
    const Settings* sections[2] = {nullptr, nullptr};
    std::vector<mac::MacAddress> macs;
    // Filled by Prepare:
    Resolved settings;
    Plan plan;
    std::optional<Password> password;
    bool ready = false;
    // Packets the kernel took, per destination of the plan.
    std::vector<std::size_t> taken;
};

std::string ForWhom(const Group& group) {
    if (group.macs.size() == 1) {
        return mac::FormatMac(group.macs.front());
    }
    return std::to_string(group.macs.size()) + " devices";
}

void SleepUntil(const timespec& start, unsigned ms) {
    timespec when = start;
    when.tv_sec += ms / 1000;
    when.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (when.tv_nsec >= 1000000000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

class Run {
  public:
    // `waitLookUp` gives the look-up of --wait's host name.
    Run(Writer& out, Writer& err, HostLookup lookUp,
        std::function<WaitLookup(const std::string& host)> waitLookUp)
        : out_(out), err_(err), lookUp_(std::move(lookUp)), waitLookUp_(std::move(waitLookUp)) {}

    int main(std::span<const std::string_view> args);

  private:
    void reportProblem(int status, const std::string& message) {
        status_.raise(status);
        out_.flush();  // keep what was printed before the message before it
        err_ << "WakeOnLAN: " << message << '\n';
    }
    void readEntries(const Options& options);
    void makeGroups();
    void prepare(Group& group);
    void sendAll();
    void summarize();
    void waitForDevice(long long startMs);

    void reportNote(const std::string& message) {
        if (options_.verbosity == Verbosity::Quiet || !notesShown_.insert(message).second) {
            return;
        }
        out_.flush();
        err_ << "WakeOnLAN: " << message << '\n';
    }

    Writer& out_;
    Writer& err_;
    HostLookup lookUp_;
    std::function<WaitLookup(const std::string& host)> waitLookUp_;
    Status status_;
    std::set<std::string> notesShown_;
    Options options_;
    LoadedConfig config_;
    EntryList entries_;
    std::vector<Group> groups_;
    std::optional<std::vector<Interface>> interfaces_;
    std::string interfacesError_;
    std::map<std::string, std::optional<Password>> passwordFiles_;
};

// Feeds the file to the parser 64 kB at a time, until its end or until the
// parser takes nothing more; false and `reason` on failure.
bool ReadList(int fd, ListParser& parser, std::string& reason) {
    static char buffer[64 * 1024];
    while (!parser.stopped()) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        parser.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    parser.finish();
    return true;
}

void Run::readEntries(const Options& options) {
    const NameLookup lookUp = LookUpInEthers;
    for (std::string_view mac : options.macs) {
        AddArgument(entries_, mac, lookUp);
    }
    for (std::string_view file : options.files) {
        const std::string display = file == "-" ? "(standard input)" : std::string(file);
        const int fd = file == "-" ? STDIN_FILENO : open(display.c_str(), O_RDONLY | O_CLOEXEC);
        std::string reason;
        struct stat st {};
        if (fd < 0) {
            reason = std::strerror(errno);
        } else if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            reason = std::strerror(EISDIR);
        } else {
            // Nothing is reserved from the file's size: a sparse file may
            // claim any size. The list grows as devices are found.
            ListParser parser(entries_, display, lookUp);
            ReadList(fd, parser, reason);
        }
        if (fd > STDIN_FILENO) {
            close(fd);
        }
        if (!reason.empty()) {
            reportProblem(kExitUsage, "cannot read " + Quote(display, 256) + ": " + reason);
        }
    }
    for (const std::string& problem : entries_.problems) {
        reportProblem(kExitUsage, problem);
    }
    if (entries_.problemCount > entries_.problems.size()) {
        reportProblem(kExitUsage, std::to_string(entries_.problemCount - entries_.problems.size()) +
                                      " more bad entries not shown");
    }
    if (entries_.macs.empty() && status_.value == kExitOk) {
        reportProblem(kExitUsage,
                      "nothing to wake: " +
                          (options.files.size() == 1
                               ? (options.files[0] == "-" ? std::string("(standard input)")
                                                          : Quote(options.files[0], 256))
                               : std::string("the lists")) +
                          " named no device");
    }
}

void Run::makeGroups() {
    const bool sections = std::any_of(config_.files.begin(), config_.files.end(),
                                      [](const ConfigFile& f) { return f.hasSections(); });
    if (!sections && entries_.destinations.empty()) {
        if (entries_.macs.empty()) {
            return;
        }
        Group group;
        group.macs = std::move(entries_.macs);
        groups_.push_back(std::move(group));
        return;
    }
    // Devices with the same layers of settings are planned together.
    using Key = std::tuple<const Settings*, const Settings*, const Settings*>;
    std::map<Key, std::size_t> index;
    for (std::size_t device = 0; device < entries_.macs.size(); ++device) {
        const mac::MacAddress& mac = entries_.macs[device];
        const Settings* s[2] = {nullptr, nullptr};
        for (std::size_t i = 0; i < config_.files.size() && i < 2; ++i) {
            s[i] = config_.files[i].sectionFor(mac);
        }
        const std::uint32_t destination =
            entries_.destinationOf.empty() ? 0 : entries_.destinationOf[device];
        const Settings* listed =
            destination != 0 ? &entries_.destinations[destination - 1] : nullptr;
        auto [it, added] = index.emplace(Key{listed, s[0], s[1]}, groups_.size());
        if (added) {
            groups_.emplace_back();
            groups_.back().listed = listed;
            groups_.back().sections[0] = s[0];
            groups_.back().sections[1] = s[1];
        }
        groups_[it->second].macs.push_back(mac);
    }
}

void Run::prepare(Group& group) {
    // Precedence: the address and port of the device's list line, the
    // command line, the MAC's sections (user file, system file), the general
    // keys (user file, system file).
    const Settings* layers[6] = {group.listed,
                                 &options_.settings,
                                 group.sections[0],
                                 group.sections[1],
                                 config_.files.size() > 0 ? &config_.files[0].general : nullptr,
                                 config_.files.size() > 1 ? &config_.files[1].general : nullptr};
    group.settings = Resolve(layers);
    const Resolved& r = group.settings;
    std::string forWhom =
        group.listed || group.sections[0] || group.sections[1] ? " for " + ForWhom(group) : "";

    Target target;
    const Resolution resolution = TargetFor(r, lookUp_, target);
    if (resolution.status != kExitOk) {
        reportProblem(resolution.status, resolution.error + forWhom);
        return;
    }

    std::span<const Interface> table;
    if (target.mode != Mode::Address || !target.interface.empty()) {
        if (!interfaces_) {  // getifaddrs only when the plan needs the interfaces
            interfaces_.emplace();
            if (!ReadInterfaces(*interfaces_, interfacesError_)) {
                interfaces_->clear();
            }
        }
        if (!interfacesError_.empty()) {
            reportProblem(kExitSendFailed,
                          "cannot list the network interfaces: " + interfacesError_);
            return;
        }
        table = *interfaces_;
    }
    group.plan = MakePlan(target, table);
    for (const std::string& note : group.plan.notes) {
        reportNote(note);
    }
    if (!group.plan.error.empty()) {
        reportProblem(group.plan.errorIsUsage ? kExitUsage : kExitSendFailed,
                      group.plan.error + forWhom);
        return;
    }
    group.taken.assign(group.plan.destinations.size(), 0);

    switch (r.password.kind) {
        case PasswordSetting::Kind::None:
            break;
        case PasswordSetting::Kind::Inline:
            group.password = r.password.value;
            break;
        case PasswordSetting::Kind::File: {
            auto it = passwordFiles_.find(r.password.file);
            if (it == passwordFiles_.end()) {
                std::string error;
                auto password = ReadPasswordFile(r.password.file, error);
                if (!password) {
                    reportProblem(kExitUsage, error);
                }
                it = passwordFiles_.emplace(r.password.file, password).first;
            }
            if (!it->second) {
                return;
            }
            group.password = it->second;
            break;
        }
    }
    group.ready = true;
}

void Run::sendAll() {
    // Every copy of every group has its time: copy k of a group goes at
    // k * delay. Copies due at the same time go out together, in the order
    // of the groups. The copies are taken in time order from a queue that
    // holds the next copy of each group: its size is the number of groups,
    // not of copies.
    struct Event {
        unsigned atMs;
        std::size_t group;
        unsigned copy;
    };
    const auto later = [](const Event& a, const Event& b) {
        return std::tie(a.atMs, a.group, a.copy) > std::tie(b.atMs, b.group, b.copy);
    };
    std::priority_queue<Event, std::vector<Event>, decltype(later)> events(later);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].ready && groups_[g].settings.count > 0) {
            events.push(Event{0, g, 0});
        }
    }

    Sender sender;
    // A way out for a driver that mishandles UDP segmentation, and for
    // measuring without it.
    if (const char* noGso = std::getenv("WAKEONLAN_NO_GSO"); noGso && *noGso) {
        sender.disableGso();
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const bool verbose = options_.verbosity == Verbosity::Verbose;
    while (!events.empty()) {
        const Event event = events.top();
        events.pop();
        Group& group = groups_[event.group];
        if (event.copy + 1 < group.settings.count) {
            events.push(Event{event.atMs + group.settings.delayMs, event.group, event.copy + 1});
        }
        const Password* password = group.password ? &*group.password : nullptr;
        if (options_.dryRun) {
            for (const Destination& d : group.plan.destinations) {
                for (const mac::MacAddress& mac : group.macs) {
                    out_ << PacketText(d, mac, password,
                                       CopyInfo{event.copy + 1, group.settings.count, event.atMs});
                }
            }
            continue;
        }
        if (event.atMs) {
            SleepUntil(start, event.atMs);
        }
        for (std::size_t index = 0; index < group.plan.destinations.size(); ++index) {
            const Destination& d = group.plan.destinations[index];
            const std::size_t before = sender.sent();
            if (verbose) {
                std::string tail = " to " + d.describe() + (d.ifindex ? "" : " (routed)") +
                                   ", copy " + std::to_string(event.copy + 1) + " of " +
                                   std::to_string(group.settings.count) + "\n";
                std::function<void(const mac::MacAddress&)> onSent =
                    [&](const mac::MacAddress& mac) {
                        char text[17];
                        mac::FormatMac(mac, text);
                        out_ << "sent " << std::string_view(text, sizeof text) << tail;
                    };
                sender.send(d, group.macs, password, &onSent);
            } else {
                sender.send(d, group.macs, password, nullptr);
            }
            group.taken[index] += sender.sent() - before;
        }
        if (verbose) {
            out_.flush();  // each copy's lines as it goes, not all at the end
        }
    }
    for (const SendFailure& failure : sender.failures()) {
        reportProblem(kExitSendFailed, FailureText(failure));
    }
}

void Run::summarize() {
    if (options_.verbosity != Verbosity::Normal || options_.dryRun) {
        return;
    }
    for (const Group& group : groups_) {
        if (!group.ready) {
            continue;
        }
        const std::string line =
            SentSummary(ForWhom(group), group.plan.destinations, group.taken,
                        group.macs.size() * group.settings.count, group.password.has_value());
        if (!line.empty()) {
            out_ << line << '\n';
        }
    }
}

void Run::waitForDevice(long long startMs) {
    const WaitSettings& wait = *options_.wait;
    const std::string where =
        Escape(wait.target.host) + " port " + std::to_string(wait.target.port);
    const bool quiet = options_.verbosity == Verbosity::Quiet;
    if (options_.dryRun) {
        if (!quiet) {
            out_ << "then wait up to " << std::to_string(wait.timeoutSeconds) << " s for " << where
                 << (wait.resendSeconds > 0
                         ? ", sending again every " + std::to_string(wait.resendSeconds) + " s"
                         : std::string())
                 << "\n";
        }
        return;
    }
    const bool anySent = std::any_of(groups_.begin(), groups_.end(), [](const Group& group) {
        return std::any_of(group.taken.begin(), group.taken.end(),
                           [](std::size_t taken) { return taken > 0; });
    });
    if (!anySent) {
        reportProblem(kExitSendFailed, "nothing was sent: not waiting for " + where);
        return;
    }
    if (options_.verbosity == Verbosity::Verbose) {
        out_ << "waiting up to " << std::to_string(wait.timeoutSeconds) << " s for " << where
             << "\n";
    }
    out_.flush();  // what was sent is known before the wait
    std::function<void(const std::string&)> progress;
    if (options_.verbosity == Verbosity::Verbose) {
        progress = [this](const std::string& line) {
            out_ << line << '\n';
            out_.flush();
        };
    }
    const WaitResult result = WaitUntilUp(
        wait, waitLookUp_(wait.target.host),
        [this] {
            sendAll();
            out_.flush();
        },
        startMs, progress);
    // Whether the device answered is the outcome; only a usage error wins
    // over it, as it needs fixing first.
    const bool usage = status_.value == kExitUsage;
    status_.value = usage ? kExitUsage : result.status;
    if (result.status == kExitOk) {
        if (!quiet) {
            out_ << result.message << "\n";
        }
        return;
    }
    out_.flush();
    err_ << "WakeOnLAN: " << result.message << '\n';
}

int Run::main(std::span<const std::string_view> args) {
    ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        reportProblem(kExitUsage, parsed.error);
        return status_.value;
    }
    options_ = std::move(parsed.options);
    if (options_.help) {
        out_ << kHelp;
        return kExitOk;
    }
    if (options_.version) {
        out_ << VersionText() << '\n';
        return kExitOk;
    }
    if (options_.neighbours) {
        NeighbourRequest request;
        request.interface = options_.settings.interface.value_or("");
        request.probe = options_.probe;
        request.dryRun = options_.dryRun;
        request.format = options_.format;
        request.verbosity = options_.verbosity;
        return ListNeighbours(request, out_, err_);
    }
    config_ = LoadConfig(EnvironmentForConfig());
    for (const std::string& warning : config_.warnings) {
        if (options_.verbosity != Verbosity::Quiet) {
            err_ << "WakeOnLAN: warning: " << warning << '\n';
        }
    }
    if (!config_.error.empty()) {
        reportProblem(kExitUsage, config_.error);
        return status_.value;
    }

    if (options_.wait) {
        // A wait that cannot work is refused before anything is sent.
        WaitSettings& wait = *options_.wait;
        wait.ipv6First = options_.settings.ipv6.value_or(false);
        if (options_.settings.interface) {
            wait.scope = if_nametoindex(options_.settings.interface->c_str());
        }
        const Resolution checked = CheckWaitTarget(wait);
        if (checked.status != kExitOk) {
            reportProblem(checked.status, checked.error);
            return status_.value;
        }
    }
    readEntries(options_);
    makeGroups();
    for (Group& group : groups_) {
        prepare(group);
    }
    const long long startMs = NowMs();
    sendAll();
    summarize();
    if (options_.wait) {
        waitForDevice(startMs);
    }
    return status_.value;
}

}  // namespace

std::string_view HelpText() {
    return kHelp;
}

std::string_view VersionText() {
    return "WakeOnLAN " WOL_VERSION;
}

int RunCommand(int argc, char** argv) {
    // Output is a courtesy: a reader gone away must not kill the command.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string_view> args;
    args.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    // A descriptor closed by whoever started us gets /dev/null in its place,
    // so that no file or socket opened later takes its number; output meant
    // for a closed standard output then fails as a write to it would.
    const bool outputClosed = fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", O_RDWR);  // the lowest free number: this one
        }
    }
    Writer out(STDOUT_FILENO);
    Writer err(STDERR_FILENO, true);
    if (outputClosed) {
        out.failWrites(EBADF);
    }
    Run run(
        out, err, [](const std::string& host, bool ipv6Only) { return LookUpHost(host, ipv6Only); },
        [](const std::string& host) -> WaitLookup {
            auto lookUp = std::make_shared<RepeatedLookup>(host, AF_UNSPEC);
            return [lookUp](int limitMs) { return lookUp->next(limitMs); };
        });
    int status = kExitOk;
    try {
        status = run.main(args);
    } catch (const std::bad_alloc&) {
        // Written directly: the message itself must not need memory.
        static constexpr std::string_view kMessage = "WakeOnLAN: out of memory\n";
        out.flush();
        if (write(STDERR_FILENO, kMessage.data(), kMessage.size()) < 0) {
            // Nothing is left to tell it with; the status still says it.
        }
        return kExitSendFailed;
    }
    if (!out.flush()) {
        err << "WakeOnLAN: cannot write to standard output: " << std::strerror(out.Error()) << '\n';
        status = std::max(status, kExitSendFailed);
    }
    return status;
}

}  // namespace wol
