// A port on 127.0.0.1 for a server a test starts (rigctld, cwdaemon), taken
// below the range the kernel hands out to outgoing sockets. A port from that
// range can be given to a client while the test has its server away: a TCP
// client reconnecting to it then connects to itself (simultaneous open), and
// the server cannot come back on its port.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <random>

namespace server_port {

inline bool Bindable(int port, int type) {
  const int fd = socket(AF_INET, type, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// The first port the kernel hands out to outgoing sockets.
inline int EphemeralLow() {
  int low = 32768;
  if (std::FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d", &low) != 1) low = 32768;
    std::fclose(f);
  }
  return low;
}

}  // namespace server_port

// A port free for TCP and UDP just now, chosen at random from 10000 up to
// the outgoing range, so that tests run in parallel rarely try the same one.
inline int FreeServerPort() {
  const int first = 10000;
  const int last = std::max(first + 1000, server_port::EphemeralLow() - 1);
  std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> within(first, last);
  for (int i = 0; i < 1000; ++i) {
    const int port = within(pick);
    if (server_port::Bindable(port, SOCK_STREAM) && server_port::Bindable(port, SOCK_DGRAM)) return port;
  }
  return 0;
}
