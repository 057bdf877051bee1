// SPDX-License-Identifier: GPL-3.0-or-later
// Ancillary data for sendmsg and sendmmsg: the interface a packet leaves by
// (IP_PKTINFO, IPV6_PKTINFO) and its segment size (UDP_SEGMENT).
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstring>

namespace wol {

// Writes one control message of `level` and `type` holding `value` at `at`
// (aligned for cmsghdr, with room for CMSG_SPACE(sizeof value) bytes) and
// returns the room it takes.
template <typename Value>
std::size_t PutControlMessage(void* at, int level, int type, const Value& value) {
    auto* header = static_cast<cmsghdr*>(at);
    header->cmsg_level = level;
    header->cmsg_type = type;
    header->cmsg_len = CMSG_LEN(sizeof value);
    std::memcpy(CMSG_DATA(header), &value, sizeof value);
    return CMSG_SPACE(sizeof value);
}

}  // namespace wol
