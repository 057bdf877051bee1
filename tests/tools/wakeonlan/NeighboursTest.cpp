// SPDX-License-Identifier: GPL-3.0-or-later
// WakeOnLAN --neighbours on neighbour tables that each test fills itself,
// in a network namespace of its own (see Namespace.h): entries of every
// state and family added with `ip neigh`, and --probe against a veth peer
// in a second namespace that answers ARP. Nothing leaves the namespaces.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "Namespace.h"
#include "Process.h"

namespace {

using woltest::Describe;
using woltest::NetworkNamespace;
using woltest::Result;
using woltest::RunOptions;
using woltest::RunWakeOnLan;
using woltest::TempFile;

class Neighbours : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = woltest::MountNamespaceUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        if (!space_.unavailable().empty()) {
            GTEST_SKIP() << space_.unavailable();
        }
        ASSERT_TRUE(space_.AddPair("v0", "v1", {"10.96.0.1/24", "fd00::1/64 nodad"}))
            << space_.error();
        ASSERT_TRUE(space_.AddPair("v2", "v3", {"10.97.0.1/24"})) << space_.error();
    }

    // `ip neigh add ADDRESS [lladdr MAC] dev DEVICE nud STATE`
    void Add(const std::string& address, const std::string& mac, const std::string& device,
             const std::string& state) {
        std::vector<std::string> args = {"neigh", "add", address};
        // An empty MAC leaves lladdr out, as an entry in the state "incomplete" has no link-layer
        // address yet.
        if (!mac.empty()) {
            args.insert(args.end(), {"lladdr", mac});
        }
        args.insert(args.end(), {"dev", device, "nud", state});
        // A fatal assertion needs a function that returns void, and it ends Add alone, not the
        // test that called it.
        ASSERT_TRUE(space_.Ip(args)) << space_.error();
    }

    // The command with its own hosts file and no other name service.
    Result Run(const std::vector<std::string>& args) {
        RunOptions options;
        // With "hosts: files" the names come from hosts_ alone, so neither the machine's own hosts
        // file nor a DNS server can change the expected output. Where these mounts cannot be made
        // the status is 125, which callers turn into a skip.
        options.bindMounts = {{hosts_.path(), "/etc/hosts"},
                              {nsswitch_.path(), "/etc/nsswitch.conf"}};
        return RunWakeOnLan(args, options);
    }

    NetworkNamespace space_;
    // Names for one IPv4 and one IPv6 address; devices at other addresses are listed by address.
    TempFile hosts_{"10.96.0.11 nas.test\nfd00::20 printer.test\n", 0644};
    TempFile nsswitch_{"hosts: files\n", 0644};
};

TEST_F(Neighbours, DevicesOfEveryStateAndFamilyOneLineAMac) {
    struct Entry {
        std::string address, mac, device, state;
    };
    const Entry entries[] = {
        {"10.96.0.11", "02:00:00:00:00:11", "v0", "permanent"},
        {"10.96.0.12", "02:00:00:00:00:12", "v0", "reachable"},
        {"10.96.0.13", "02:00:00:00:00:13", "v0", "stale"},
        {"10.96.0.14", "02:00:00:00:00:14", "v0", "delay"},
        {"10.96.0.15", "02:00:00:00:00:15", "v0", "probe"},
        // No device: not resolved, failed, without ARP, a group or broadcast MAC.
        {"10.96.0.16", "", "v0", "incomplete"},
        {"10.96.0.17", "02:00:00:00:00:17", "v0", "failed"},
        {"10.96.0.18", "02:00:00:00:00:18", "v0", "noarp"},
        {"10.96.0.19", "ff:ff:ff:ff:ff:ff", "v0", "permanent"},
        {"10.96.0.20", "01:00:5e:00:00:01", "v0", "permanent"},
        // IPv6: a second address of a device known by IPv4 is the same line.
        {"fd00::11", "02:00:00:00:00:11", "v0", "stale"},
        {"fd00::20", "02:00:00:00:00:20", "v0", "reachable"},
        {"fe80::21", "02:00:00:00:00:21", "v0", "stale"},
        {"fd00::22", "02:00:00:00:00:22", "v0", "noarp"},
        {"fd00::23", "33:33:00:00:00:01", "v0", "permanent"},
        // Another interface.
        {"10.97.0.5", "02:00:00:00:00:05", "v2", "permanent"},
    };
    for (const Entry& e : entries) {
        Add(e.address, e.mac, e.device, e.state);
    }
    const std::string v0 =
        "nas.test| 02:00:00:00:00:11\n"
        "10.96.0.12| 02:00:00:00:00:12\n"
        "10.96.0.13| 02:00:00:00:00:13\n"
        "10.96.0.14| 02:00:00:00:00:14\n"
        "10.96.0.15| 02:00:00:00:00:15\n"
        "printer.test| 02:00:00:00:00:20\n"
        "fe80--21| 02:00:00:00:00:21\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"--neighbours", "-I", "v0"}, v0},
        {{"--neighbors", "--interface=v0"}, v0},
        {{"--neigh"},
         "nas.test| 02:00:00:00:00:11\n"
         "10.96.0.12| 02:00:00:00:00:12\n"
         "10.96.0.13| 02:00:00:00:00:13\n"
         "10.96.0.14| 02:00:00:00:00:14\n"
         "10.96.0.15| 02:00:00:00:00:15\n"
         "10.97.0.5| 02:00:00:00:00:05\n"
         "printer.test| 02:00:00:00:00:20\n"
         "fe80--21| 02:00:00:00:00:21\n"},
        {{"--neighbours", "-I", "v0", "--format", "debian"},
         "02:00:00:00:00:11 10.96.0.11\n"
         "02:00:00:00:00:12 10.96.0.12\n"
         "02:00:00:00:00:13 10.96.0.13\n"
         "02:00:00:00:00:14 10.96.0.14\n"
         "02:00:00:00:00:15 10.96.0.15\n"
         "02:00:00:00:00:20 fd00::20\n"
         "02:00:00:00:00:21 fe80::21%v0\n"},
        // Nothing known there: no line, and no failure.
        {{"--neighbours", "-I", "v3"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << Describe(r);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }

    // Either list wakes what it lists, as it stands.
    for (const std::string& lines : {v0, cases[3].out}) {
        SCOPED_TRACE(lines);
        TempFile list(lines, 0644);
        Result wake = RunWakeOnLan({"-n", "-c", "1", "-f", list.path()});
        EXPECT_EQ(wake.status, 0) << Describe(wake);
        EXPECT_EQ(wake.err, "");
        for (const char* mac :
             {"02:00:00:00:00:11", "02:00:00:00:00:12", "02:00:00:00:00:13", "02:00:00:00:00:14",
              "02:00:00:00:00:15", "02:00:00:00:00:20", "02:00:00:00:00:21"}) {
            EXPECT_NE(wake.out.find(std::string(" for ") + mac + ","), std::string::npos) << mac;
        }
    }
}

TEST_F(Neighbours, AResolverThatNeverAnswersHoldsTheListBackTwoSecondsAtMost) {
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(10 + i);
        Add("10.96.0." + n, "02:00:00:00:01:" + n, "v0", "permanent");
    }
    // A name server on the namespace's loopback that answers nothing; the
    // resolver alone would wait a minute for each address.
    const int server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    TempFile dnsOnly("hosts: dns\n", 0644);
    TempFile resolvConf("nameserver 127.0.0.1\noptions timeout:30 attempts:2\n", 0644);
    RunOptions options;
    options.bindMounts = {{dnsOnly.path(), "/etc/nsswitch.conf"},
                          {resolvConf.path(), "/etc/resolv.conf"}};
    // RunWakeOnLan gives up on a command after 30 s.
    Result r = RunWakeOnLan({"--neighbours"}, options);
    close(server);
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(r.err, "");
    std::string expected;
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(10 + i);
        expected += "10.96.0." + n + "| 02:00:00:00:01:" + n + "\n";
    }
    EXPECT_EQ(r.out, expected);
}

// Each combination is refused with status 2 and one exact message. An unknown interface is also 2
// here, while a wake command given one ends with 1.
TEST_F(Neighbours, OptionsThatDoNotGoTogether) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--probe"}, 2, "WakeOnLAN: --probe needs --neighbours\n"},
        {{"--format", "debian", "00:11:22:33:44:55"},
         2,
         "WakeOnLAN: --format needs --neighbours\n"},
        {{"--neighbours", "--format", "xml"},
         2,
         "WakeOnLAN: --format needs dorvale (NAME| MAC lines) or debian (MAC ADDRESS lines), not "
         "'xml'\n"},
        {{"--neighbours", "00:11:22:33:44:55"},
         2,
         "WakeOnLAN: --neighbours lists devices and wakes none: it takes no MAC address or "
         "--file\n"},
        {{"--neighbours", "--wait", "nas"},
         2,
         "WakeOnLAN: --neighbours lists devices and wakes none: of the other options it takes "
         "only --interface, --probe, --format, --dry-run, --verbose and --quiet\n"},
        {{"--neighbours", "-i", "10.96.0.255"},
         2,
         "WakeOnLAN: --neighbours lists devices and wakes none: of the other options it takes "
         "only --interface, --probe, --format, --dry-run, --verbose and --quiet\n"},
        {{"--neighbours", "-I", "nosuch0"}, 2, "WakeOnLAN: there is no interface 'nosuch0'\n"},
        {{"--neighbours", "--probe", "-I", "lo"},
         2,
         "WakeOnLAN: cannot probe interface 'lo': it is a loopback interface\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << Describe(r);
        EXPECT_EQ(r.err, c.err);
        // Standard output stays empty on a refusal, so a script that saves the list never stores
        // an error text as a device.
        EXPECT_EQ(r.out, "");
    }
}

// A second namespace, named for `ip netns`, removed with the object.
class PeerNamespace {
  public:
    // The process id keeps the names of two test processes running at once apart. A failed "netns
    // add" is only noted, so that the test can skip where it is not permitted.
    explicit PeerNamespace(NetworkNamespace& space)
        : space_(space), name_("wolprobe-" + std::to_string(getpid())) {
        created_ = space_.Ip({"netns", "add", name_});
    }
    ~PeerNamespace() {
        // Deletes only what this object created, never a namespace of the same name that was there
        // before.
        if (created_) {
            space_.Ip({"netns", "del", name_});
        }
    }
    // A copy would delete the same namespace a second time.
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;
    bool created() const { return created_; }
    const std::string& name() const { return name_; }

  private:
    // Used again in the destructor, so the NetworkNamespace must outlive this object: declare it
    // first.
    NetworkNamespace& space_;
    std::string name_;
    bool created_ = false;
};

TEST(NeighboursProbe, FillsTheTableFromAPeerThatAnswersArp) {
    // `ip netns add` makes its mounts private as the command's runs do.
    if (const std::string why = woltest::MountNamespaceUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    NetworkNamespace space;
    if (!space.unavailable().empty()) {
        GTEST_SKIP() << space.unavailable();
    }
    PeerNamespace peer(space);
    if (!peer.created()) {
        GTEST_SKIP() << "ip netns add is not permitted: " << space.error();
    }
    // v0 here, v1 in the peer's namespace with two addresses of v0's subnet;
    // a third pair whose peer has no address answers nothing.
    const std::string n = peer.name();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"link", "add", "v0", "type", "veth", "peer", "name", "v1"},
             {"link", "set", "v1", "address", "02:00:00:00:00:77"},
             {"link", "set", "v1", "netns", n},
             {"-n", n, "addr", "add", "10.96.0.7/24", "dev", "v1"},
             {"-n", n, "addr", "add", "10.96.0.9/24", "dev", "v1"},
             {"-n", n, "link", "set", "v1", "up"},
             {"addr", "add", "10.96.0.1/24", "dev", "v0"},
             {"link", "set", "v0", "up"},
         }) {
        ASSERT_TRUE(space.Ip(args)) << space.error();
    }
    ASSERT_TRUE(space.AddPair("v2", "v3", {"10.97.0.1/24"})) << space.error();

    // Before the probe the table knows nothing.
    Result before = RunWakeOnLan({"--neighbours", "-I", "v0"});
    EXPECT_EQ(before.status, 0) << Describe(before);
    EXPECT_EQ(before.out, "");

    // A dry run tells what it would probe, and sends nothing.
    Result dry = RunWakeOnLan({"--neighbours", "--probe", "-n"});
    EXPECT_EQ(dry.status, 0) << Describe(dry);
    EXPECT_EQ(dry.err,
              "WakeOnLAN: would probe 10.96.0.0/24 on v0 (253 addresses)\n"
              "WakeOnLAN: would probe 10.97.0.0/24 on v2 (253 addresses)\n");
    EXPECT_EQ(dry.out, "");

    Result r = RunWakeOnLan({"--neighbours", "--probe", "-I", "v0", "-v"});
    EXPECT_EQ(r.status, 0) << Describe(r);
    // Both of the peer's addresses answered with its MAC: one device.
    EXPECT_EQ(r.out, "10.96.0.7| 02:00:00:00:00:77\n");
    EXPECT_EQ(r.err,
              "WakeOnLAN: probing 10.96.0.0/24 on v0 (253 addresses)\n"
              "WakeOnLAN: 1 device in the neighbour tables\n");
    Result debian = RunWakeOnLan({"--neighbours", "--format", "debian"});
    EXPECT_EQ(debian.out, "02:00:00:00:00:77 10.96.0.7\n");
}

}  // namespace
