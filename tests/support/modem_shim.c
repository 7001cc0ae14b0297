/* Preloaded into a test's child process: answers the modem-line ioctls
 * (TIOCMBIS, TIOCMBIC, TIOCMGET, TIOCMSET) and the ppdev ioctls (PPCLAIM,
 * PPRELEASE, PPRCONTROL, PPWCONTROL) on pty slaves, which refuse them, and
 * appends every change to the file named by MODEM_SHIM_LOG, one line each:
 *   <monotonic ns> open <path> DTR=1 RTS=1    (a serial port raises both)
 *   <monotonic ns> lines DTR=<0|1> RTS=<0|1>
 *   <monotonic ns> claim | release | control <byte>
 *   <monotonic ns> close DTR=<0|1> RTS=<0|1>
 * While the file named by MODEM_SHIM_UNPLUG exists, and on a pty whose
 * master was closed (hung up, as a USB adapter pulled out is), these ioctls
 * fail with EIO. PPRCONTROL first reads the value of MODEM_SHIM_CONTROL
 * (default 0xC4).
 * A program may change the lines from two threads at once (a keying daemon
 * keys from its sound thread and switches PTT from its main one): each change
 * and its log line are made under one lock, as the kernel makes them at
 * once, so that no change is lost and the log's order is the lines'. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#define MAX_FDS 1024

/* Emulated state of one descriptor: lines is a mask of TIOCM_ bits, and control holds the last
   byte written by PPWCONTROL, which PPRCONTROL reads back. */
struct line_state {
  int tracked;
  int lines;
  unsigned char control;
};
/* Indexed by descriptor; static storage starts zeroed, so nothing is tracked before its open is
   seen. */
static struct line_state states[MAX_FDS];

/* A spin lock, not a mutex: a signal handler of the program that changes the
 * lines while its own thread holds the lock goes on unlocked (depth) rather
 * than waiting for itself. */
static char shim_locked;
static __thread int shim_depth;
static void shim_lock(void) {
  if (shim_depth++ > 0) return;
  while (__atomic_test_and_set(&shim_locked, __ATOMIC_ACQUIRE)) sched_yield();
}
static void shim_unlock(void) {
  if (--shim_depth == 0) __atomic_clear(&shim_locked, __ATOMIC_RELEASE);
}

static void shim_log(const char* fmt, ...) {
  const char* path = getenv("MODEM_SHIM_LOG");
  if (!path) return;
  char text[512];
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int n = snprintf(text, sizeof text, "%lld ", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
  va_list ap;
  va_start(ap, fmt);
  n += vsnprintf(text + n, sizeof text - n, fmt, ap);
  va_end(ap);
  if (n >= (int)sizeof text - 1) n = sizeof text - 2;
  text[n++] = '\n';
  /* Opened once and kept: the write is all that a change of the lines
   * costs the program measured (a test empties the file with ": >", which
   * O_APPEND follows). */
  static int fd = -1;
  if (fd < 0) {
    static int (*real_open)(const char*, int, ...);
    if (!real_open) real_open = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    fd = real_open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
  }
  ssize_t w = write(fd, text, n);
  (void)w;
}

/* Asks the kernel what the descriptor refers to, so a port opened through a symbolic link still
   counts. readlink adds no terminating zero, hence the byte kept free for it. */
static int is_pty_slave(int fd) {
  char link[64], target[256];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = 0;
  return strncmp(target, "/dev/pts/", 9) == 0;
}

static void track(int fd, const char* path) {
  if (fd < 0 || fd >= MAX_FDS || !is_pty_slave(fd)) return;
  const char* control = getenv("MODEM_SHIM_CONTROL");
  shim_lock();
  states[fd].tracked = 1;
  states[fd].lines = TIOCM_DTR | TIOCM_RTS;
  states[fd].control = control ? (unsigned char)strtol(control, NULL, 0) : 0xC4;
  shim_log("open %s DTR=1 RTS=1", path);
  shim_unlock();
}

static int unplugged(void) {
  const char* path = getenv("MODEM_SHIM_UNPLUG");
  return path && access(path, F_OK) == 0;
}

/* #name makes the argument into the symbol to look up, so each expansion forwards to the library
   function it hides and then offers the descriptor to track. */
#define OPEN_WRAPPER(name)                                                  \
  int name(const char* path, int flags, ...) {                              \
    static int (*real)(const char*, int, ...);                              \
    if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name); \
    mode_t mode = 0;                                                        \
    if (flags & (O_CREAT | O_TMPFILE)) {                                    \
      va_list ap;                                                           \
      va_start(ap, flags);                                                  \
      mode = va_arg(ap, mode_t);                                            \
      va_end(ap);                                                           \
    }                                                                       \
    int fd = real(path, flags, mode);                                       \
    track(fd, path);                                                        \
    return fd;                                                              \
  }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

int __open_2(const char* path, int flags) { return open(path, flags); }
/* Fortified glibc builds can call these two-argument forms in place of open; going through the
   wrapper keeps their descriptors tracked too. */
int __open64_2(const char* path, int flags) { return open64(path, flags); }

int close(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (fd >= 0 && fd < MAX_FDS && states[fd].tracked) {
    shim_lock();
    shim_log("close DTR=%d RTS=%d", !!(states[fd].lines & TIOCM_DTR), !!(states[fd].lines & TIOCM_RTS));
    states[fd].tracked = 0;
    shim_unlock();
  }
  return real(fd);
}

int ioctl(int fd, unsigned long request, ...) {
  static int (*real)(int, unsigned long, ...);
  if (!real) real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (fd < 0 || fd >= MAX_FDS || !states[fd].tracked) return real(fd, request, arg);
  struct line_state* s = &states[fd];
  switch (request) {
    case TIOCMBIS: case TIOCMBIC: case TIOCMSET: case TIOCMGET:
    case PPCLAIM: case PPRELEASE: case PPRCONTROL: case PPWCONTROL:
      /* A pty whose master has gone away is hung up, as a USB adapter
       * pulled out is: the kernel then answers every ioctl with EIO. */
      if (unplugged() || (real(fd, request, arg) != 0 && errno == EIO)) {
        shim_log("eio");
        errno = EIO;
        return -1;
      }
      break;
    default:
      return real(fd, request, arg);
  }
  shim_lock();
  switch (request) {
    case TIOCMGET: *(int*)arg = s->lines; break;
    case TIOCMBIS: s->lines |= *(int*)arg; break;
    case TIOCMBIC: s->lines &= ~*(int*)arg; break;
    case TIOCMSET: s->lines = *(int*)arg; break;
    case PPCLAIM: shim_log("claim"); break;
    case PPRELEASE: shim_log("release"); break;
    case PPRCONTROL: *(unsigned char*)arg = s->control; break;
    case PPWCONTROL:
      s->control = *(unsigned char*)arg;
      shim_log("control %u", s->control);
      break;
  }
  if (request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET)
    shim_log("lines DTR=%d RTS=%d", !!(s->lines & TIOCM_DTR), !!(s->lines & TIOCM_RTS));
  shim_unlock();
  return 0;
}
