// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "wol/AddressText.h"
#include "wol/Config.h"
#include "wol/ConfigFiles.h"
#include "wol/Entries.h"
#include "wol/Ethers.h"
#include "wol/FailureLog.h"
#include "wol/Interfaces.h"
#include "wol/NeighboursCommand.h"
#include "wol/Options.h"
#include "wol/Output.h"
#include "wol/Packet.h"
#include "wol/PacketText.h"
#include "wol/Plan.h"
#include "wol/Repeats.h"
#include "wol/Report.h"
#include "wol/Resolve.h"
#include "wol/Send.h"
#include "wol/Text.h"
#include "wol/Wait.h"
#include "wol/Wakes.h"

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

// How long after its last copy is due a packet that could not be queued is
// still tried again.
constexpr unsigned kRetryMs = 1000;

class Run {
  public:
    // `waitLookUp` gives the look-up of --wait's host name.
    Run(Writer& out, Writer& err, HostLookup lookUp,
        std::function<WaitLookup(const std::string& host)> waitLookUp)
        : out_(out),
          err_(err),
          lookUp_(std::move(lookUp)),
          destinationLookUp_(OncePerName(lookUp_)),
          waitLookUp_(std::move(waitLookUp)) {}

    int main(std::span<const std::string_view> args);

  private:
    void reportProblem(int status, const std::string& message) {
        status_.raise(status);
        out_.flush();  // keep what was printed before the message before it
        err_ << "WakeOnLAN: " << message << '\n';
    }
    void readEntries(const Options& options);
    void makeGroups();
    void dropRepeats();
    void askForHostNames();
    void prepare(WakeRoute& route);
    void preparePasswords();
    std::string forWhom(std::uint32_t route) const;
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
    HostLookup destinationLookUp_;  // lookUp_, once per name for the destinations
    std::function<WaitLookup(const std::string& host)> waitLookUp_;
    EthersFile ethers_;
    Status status_;
    std::set<std::string> notesShown_;
    Options options_;
    LoadedConfig config_;
    EntryList entries_;
    WakeTable table_;
    // Per entry of table_.passwords: the password, once read.
    std::vector<std::optional<Password>> passwords_;
    // Packets the kernel took, per wake and destination of its route's plan.
    std::vector<std::uint32_t> taken_;
    std::optional<std::vector<Interface>> interfaces_;
    std::string interfacesError_;
    std::map<std::string, std::optional<Password>> passwordFiles_;
    FailureLog failureLog_;  // send failures told so far, for the rounds of --resend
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
    const NameLookup lookUp = [this](const std::string& name) { return ethers_.find(name); };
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
    if (!ethers_.problem().empty() && options.verbosity != Verbosity::Quiet) {
        out_.flush();
        err_ << "WakeOnLAN: warning: " << ethers_.problem() << '\n';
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
    table_ = GroupDevices(std::move(entries_.macs), entries_.destinationOf, entries_.destinations,
                          options_.settings, config_.files);
    std::vector<std::uint32_t>().swap(entries_.destinationOf);
}

// A MAC given more than once for the same wake is woken once; for wakes of
// different destinations (list lines with addresses), once for each.
void Run::dropRepeats() {
    const bool verbose = options_.verbosity == Verbosity::Verbose;
    std::vector<mac::MacAddress>& macs = table_.macs;
    std::vector<mac::MacAddress> repeated;
    std::size_t kept = 0;
    for (std::size_t w = 0; w < table_.wakes.size(); ++w) {
        Wake& wake = table_.wakes[w];
        const std::uint32_t devices = table_.devicesOf(w);  // before its start moves
        const std::span<mac::MacAddress> own(macs.data() + wake.first, devices);
        repeated.clear();
        const std::size_t left = RemoveRepeats(own, repeated);
        std::copy(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(left),
                  macs.begin() + static_cast<std::ptrdiff_t>(kept));
        wake.first = static_cast<std::uint32_t>(kept);
        kept += left;
        table_.routes[wake.route].devices -= devices - left;
        if (verbose) {
            for (const mac::MacAddress& mac : repeated) {
                out_ << mac::FormatMac(mac) << " was given more than once: woken once\n";
            }
        }
    }
    macs.resize(kept);
}

// The host names of all destinations are looked up together, so that many
// names take as long as the slowest of them, not as long as all of them.
void Run::askForHostNames() {
    std::vector<std::pair<std::string, bool>> names;
    for (const WakeRoute& route : table_.routes) {
        const Resolved settings = RouteSettings(route);
        if (settings.raw || settings.address.empty()) {
            continue;
        }
        std::string ignored;
        const std::optional<AddressText> text = ParseAddressText(settings.address, ignored);
        if (text && text->kind == AddressText::Kind::HostName) {
            names.emplace_back(text->host, settings.ipv6);
        }
    }
    AskTogether(destinationLookUp_, names);
}

std::string Run::forWhom(std::uint32_t route) const {
    // Named only for a route of some devices' own: a list line's address or
    // a section.
    const WakeRoute& r = table_.routes[route];
    const Settings* general[2] = {config_.files.size() > 0 ? &config_.files[0].general : nullptr,
                                  config_.files.size() > 1 ? &config_.files[1].general : nullptr};
    if (r.layer == nullptr || r.layer == &options_.settings || r.layer == general[0] ||
        r.layer == general[1]) {
        return std::string();
    }
    if (r.devices == 1) {
        return " for " + mac::FormatMac(r.firstMac);
    }
    return " for " + std::to_string(r.devices) + " devices";
}

void Run::prepare(WakeRoute& route) {
    const Resolved r = RouteSettings(route);
    const std::uint32_t number = static_cast<std::uint32_t>(&route - table_.routes.data());
    Target target;
    const Resolution resolution = TargetFor(r, destinationLookUp_, target);
    if (resolution.status != kExitOk) {
        reportProblem(resolution.status, resolution.error + forWhom(number));
        return;
    }

    std::span<const Interface> interfaces;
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
        interfaces = *interfaces_;
    }
    route.plan = MakePlan(target, interfaces);
    for (const std::string& note : route.plan.notes) {
        reportNote(note);
    }
    std::vector<std::string>().swap(route.plan.notes);
    if (!route.plan.error.empty()) {
        reportProblem(route.plan.errorIsUsage ? kExitUsage : kExitSendFailed,
                      route.plan.error + forWhom(number));
        route.plan = Plan{};
        return;
    }
    route.plan.destinations.shrink_to_fit();
    route.ready = true;
}

void Run::preparePasswords() {
    passwords_.assign(table_.passwords.size(), std::nullopt);
    for (std::size_t i = 0; i < table_.passwords.size(); ++i) {
        const PasswordSetting& setting = table_.passwords[i];
        if (setting.kind == PasswordSetting::Kind::Inline) {
            passwords_[i] = setting.value;
            continue;
        }
        auto it = passwordFiles_.find(setting.file);
        if (it == passwordFiles_.end()) {
            std::string error;
            auto password = ReadPasswordFile(setting.file, error, setting.givenAs);
            if (!password) {
                reportProblem(kExitUsage, error);
            }
            it = passwordFiles_.emplace(setting.file, password).first;
        }
        passwords_[i] = it->second;
    }
}

namespace {

// A wake can be sent when its route is planned and its password read.
bool Ready(const WakeTable& table, const std::vector<std::optional<Password>>& passwords,
           const Wake& wake) {
    return table.routes[wake.route].ready &&
           (wake.password == 0 || passwords[wake.password - 1].has_value());
}

}  // namespace

void Run::sendAll() {
    // Every copy of every wake has its time: copy k of a wake goes at
    // k * delay. Copies due at the same time go out together, in the order
    // of the wakes, many destinations to a system call. The copies are taken
    // in time order from a queue that holds the next copy of each wake: its
    // size is the number of wakes, not of copies.
    struct Event {
        unsigned atMs;
        std::uint32_t wake;
        unsigned copy;
    };
    const auto later = [](const Event& a, const Event& b) {
        return std::tie(a.atMs, a.wake, a.copy) > std::tie(b.atMs, b.wake, b.copy);
    };
    std::vector<Event> queue;
    queue.reserve(table_.wakes.size());  // one event a wake: it never moves as it grows
    std::priority_queue<Event, std::vector<Event>, decltype(later)> events(later, std::move(queue));
    unsigned lastMs = 0;
    for (std::uint32_t w = 0; w < table_.wakes.size(); ++w) {
        const Wake& wake = table_.wakes[w];
        if (Ready(table_, passwords_, wake) && wake.count > 0 && table_.devicesOf(w) > 0) {
            events.push(Event{0, w, 0});
            lastMs = std::max(lastMs, (wake.count - 1u) * wake.delayMs);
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
    {
        timespec until = start;
        const unsigned ms = lastMs + kRetryMs;
        until.tv_sec += ms / 1000;
        until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        sender.retryUntil(until);
    }
    const bool verbose = options_.verbosity == Verbosity::Verbose;
    std::vector<Event> due;
    std::vector<SendItem> items;
    // -v: a line for each packet taken, "sent MAC to DESTINATION, copy K of N".
    const SendItem* described = nullptr;
    std::string tail;
    const SentCallback onSent = [&](const SendItem& item, const mac::MacAddress& mac) {
        if (described != &item) {
            const Event& event = due[item.tag];
            const Destination d = WithPort(*item.destination, item.port);
            tail = " to " + d.describe() + (d.ifindex ? "" : " (routed)") + ", copy " +
                   std::to_string(event.copy + 1) + " of " +
                   std::to_string(table_.wakes[event.wake].count) + "\n";
            described = &item;
        }
        char text[17];
        mac::FormatMac(mac, text);
        out_ << "sent " << std::string_view(text, sizeof text) << tail;
    };
    // The copies due at one time are taken a few thousand at a time, so
    // that nothing grows with the number of wakes but the queue.
    constexpr std::size_t kEventsPerCall = 4096;
    while (!events.empty()) {
        const unsigned atMs = events.top().atMs;
        if (atMs && !options_.dryRun) {
            SleepUntil(start, atMs);
        }
        while (!events.empty() && events.top().atMs == atMs) {
            due.clear();
            while (!events.empty() && events.top().atMs == atMs && due.size() < kEventsPerCall) {
                const Event event = events.top();
                events.pop();
                const Wake& wake = table_.wakes[event.wake];
                if (event.copy + 1 < wake.count) {
                    events.push(Event{event.atMs + wake.delayMs, event.wake, event.copy + 1});
                }
                due.push_back(event);
            }
            if (options_.dryRun) {
                for (const Event& event : due) {
                    const Wake& wake = table_.wakes[event.wake];
                    const Password* password =
                        wake.password ? &*passwords_[wake.password - 1] : nullptr;
                    for (const Destination& planned : table_.routes[wake.route].plan.destinations) {
                        const Destination d = WithPort(planned, wake.port);
                        for (const mac::MacAddress& mac : table_.macsOf(event.wake)) {
                            out_ << PacketText(d, mac, password,
                                               CopyInfo{event.copy + 1, wake.count, event.atMs});
                        }
                    }
                }
                continue;
            }
            items.clear();
            for (std::size_t e = 0; e < due.size(); ++e) {
                const Wake& wake = table_.wakes[due[e].wake];
                const Password* password =
                    wake.password ? &*passwords_[wake.password - 1] : nullptr;
                const auto& destinations = table_.routes[wake.route].plan.destinations;
                for (std::size_t k = 0; k < destinations.size(); ++k) {
                    items.push_back(
                        SendItem{&destinations[k], wake.port, table_.macsOf(due[e].wake), password,
                                 &taken_[wake.taken + k], static_cast<std::uint32_t>(e)});
                }
            }
            described = nullptr;
            sender.send(items, verbose ? &onSent : nullptr);
        }
        if (verbose) {
            out_.flush();  // each copy's lines as it goes, not all at the end
        }
    }
    for (const SendFailure& failure : sender.failures()) {
        if (failureLog_.tell(failure)) {
            reportProblem(kExitSendFailed, FailureText(failure));
        } else {
            status_.raise(kExitSendFailed);
        }
    }
    failureLog_.endRound();
}

void Run::summarize() {
    if (options_.verbosity != Verbosity::Normal || options_.dryRun) {
        return;
    }
    // One line for each route, port and whether a password went with it,
    // with the counts of all the devices sent there, not a line per device;
    // the lines in the order of their first device. The wakes of a line are
    // found by sorting their numbers: nothing is kept per line but where its
    // wakes begin.
    const auto key = [this](std::uint32_t w) {
        const Wake& wake = table_.wakes[w];
        return std::tuple{wake.route, wake.port, wake.password != 0};
    };
    std::vector<std::uint32_t> order;
    for (std::uint32_t w = 0; w < table_.wakes.size(); ++w) {
        if (Ready(table_, passwords_, table_.wakes[w])) {
            order.push_back(w);
        }
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tuple_cat(key(a), std::tuple{a}) < std::tuple_cat(key(b), std::tuple{b});
    });
    struct Line {
        std::uint32_t firstWake;  // also the smallest: the order of the lines
        std::uint32_t start;      // in `order`
    };
    std::vector<Line> runs;
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        if (i == 0 || key(order[i]) != key(order[i - 1])) {
            runs.push_back(Line{order[i], i});
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const Line& a, const Line& b) { return a.firstWake < b.firstWake; });
    std::vector<Destination> destinations;
    std::vector<std::size_t> taken;
    for (const Line& run : runs) {
        const Wake& first = table_.wakes[run.firstWake];
        const auto& planned = table_.routes[first.route].plan.destinations;
        destinations.clear();
        for (const Destination& d : planned) {
            destinations.push_back(WithPort(d, first.port));
        }
        taken.assign(planned.size(), 0);
        std::size_t devices = 0;
        std::size_t expected = 0;  // per destination
        for (std::size_t i = run.start; i < order.size() && key(order[i]) == key(run.firstWake);
             ++i) {
            const Wake& wake = table_.wakes[order[i]];
            devices += table_.devicesOf(order[i]);
            expected += std::size_t{table_.devicesOf(order[i])} * wake.count;
            for (std::size_t k = 0; k < planned.size(); ++k) {
                taken[k] += taken_[wake.taken + k];
            }
        }
        const std::string whom = devices == 1 ? mac::FormatMac(table_.macs[first.first])
                                              : std::to_string(devices) + " devices";
        const std::string text =
            SentSummary(whom, destinations, taken, expected, first.password != 0);
        if (!text.empty()) {
            out_ << text << '\n';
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
    const bool anySent =
        std::any_of(taken_.begin(), taken_.end(), [](std::uint32_t taken) { return taken > 0; });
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
    dropRepeats();
    askForHostNames();
    for (WakeRoute& route : table_.routes) {
        prepare(route);
    }
    preparePasswords();
    std::size_t counters = 0;
    for (Wake& wake : table_.wakes) {
        wake.taken = static_cast<std::uint32_t>(counters);
        counters += table_.routes[wake.route].plan.destinations.size();
    }
    taken_.assign(counters, 0);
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
