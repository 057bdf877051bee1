// SPDX-License-Identifier: GPL-3.0-or-later
/* Baseline for the one-wake benchmark: the least a program can do to wake a
 * device, one magic packet for 00:11:22:33:44:55 to 127.0.0.1:9 and nothing
 * else (no arguments, no configuration, no output). Loopback only, by
 * construction. WakeOnLAN --count 1 is measured against it: what is left is
 * the cost of being a real command. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main(void) {
    static const unsigned char mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    unsigned char packet[102];
    memset(packet, 0xff, 6);
    for (int i = 0; i < 16; ++i) {
        memcpy(packet + 6 + 6 * i, mac, 6);
    }
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 1;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    struct sockaddr_in to;
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ssize_t sent = sendto(fd, packet, sizeof packet, 0, (struct sockaddr*)&to, sizeof to);
    close(fd);
    return sent == (ssize_t)sizeof packet ? 0 : 1;
}
