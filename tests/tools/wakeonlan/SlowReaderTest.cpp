// SPDX-License-Identifier: GPL-3.0-or-later
// A reader that does not read: -v writes a line per packet, far more than a
// pipe holds, and every copy must still go at its time. On loopback only.
#include <gtest/gtest.h>

#include <string>

#include "Process.h"
#include "mac/Mac.h"

namespace {

using woltest::Describe;
using woltest::Lines;
using woltest::Result;
using woltest::TempFile;
using woltest::UdpListener;

TEST(SlowReader, APipeThatIsNotReadHoldsBackNoCopy) {
    UdpListener listener;
    ASSERT_TRUE(listener.ok());
    constexpr std::size_t kDevices = 3000;  // about 200 kB of -v lines a copy
    std::string list;
    for (std::size_t i = 0; i < kDevices; ++i) {
        list += mac::FormatMac(mac::MacAddress{{2, 0, 0, 0, static_cast<std::uint8_t>(i >> 8),
                                                static_cast<std::uint8_t>(i)}}) +
                "\n";
    }
    const TempFile macs(list, 0600, "macs");
    woltest::RunningCommand command({"-v", "--ip", "127.0.0.1", "--port", listener.portText(), "-c",
                                     "3", "-d", "100", "-f", macs.path()});
    // Nothing of the output is read until every copy has come.
    EXPECT_EQ(listener.ReceiveCount(3 * kDevices).size(), 3 * kDevices);
    const Result r = command.Finish();
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_EQ(Lines(r.out), 3 * kDevices);
    EXPECT_EQ(r.err, "");
}

}  // namespace
