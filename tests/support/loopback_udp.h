// A UDP socket on 127.0.0.1 at a port the system picks, for the tests and
// benchmarks that stand a listener in for a keying daemon or need a port
// nobody uses.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The socket, bound; its port in *port.
inline int BindLoopbackUdp(int* port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  *port = ntohs(a.sin_port);
  return fd;
}
