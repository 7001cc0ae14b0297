// The terminal backend's costs: drawing a screen on which every cell changed
// (ncursesw to a pseudo-terminal whose other side is read at once, as a
// terminal emulator would), decoding 10,000 keys, and the CPU a waiting
// program spends on its 40 ms clock ticks.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/key_decoder.h"
#include "platform/real/clock.h"
#include "platform/real/keyboard.h"
#include "platform/real/terminal.h"

namespace {

// One pseudo-terminal with the renderer on it for the whole run.
struct PtyTerminal {
  int master = -1, slave = -1;
  Terminal terminal;
  RealClock clock;
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> bytesRead{0};
  std::thread reader;

  PtyTerminal() {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master, TIOCSWINSZ, &ws);
    reader = std::thread([this] {
      char buf[65536];
      while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) bytesRead += static_cast<std::size_t>(n);
      }
    });
    std::string error;
    if (!terminal.Open(slave, slave, &error, "xterm-256color")) {
      std::fprintf(stderr, "terminal: %s\n", error.c_str());
      std::abort();
    }
    UseFineTimerSlack();
  }
  ~PtyTerminal() {
    terminal.Close();
    stop = true;
    reader.join();
    close(slave);
    close(master);
  }
};

PtyTerminal& Pty() {
  static PtyTerminal pty;
  return pty;
}

// A screen on which every cell differs from the one of the other phase:
// other character, other colours.
void FillScreen(TextScreen& s, int phase) {
  s.Window(1, 1, kScreenCols, kScreenRows);
  for (int r = 1; r <= kScreenRows; ++r) {
    s.GotoXY(1, r);
    for (int c = 1; c <= kScreenCols; ++c) {
      const int k = r * 7 + c + phase;
      s.TextColor(k % 16);
      s.TextBackground((k / 16 + phase) % 8);
      const char ch = static_cast<char>(phase ? 0x80 + (k % 48) : 0xB0 + (k % 48));  // Cyrillic / boxes
      if (!(r == kScreenRows && c == kScreenCols)) s.Write(ch);
    }
  }
}

void BM_RenderFullyChangedScreen(benchmark::State& state) {
  PtyTerminal& pty = Pty();
  TextScreen screens[2];
  FillScreen(screens[0], 0);
  FillScreen(screens[1], 1);
  const std::size_t before = pty.bytesRead;
  int phase = 0;
  std::uint64_t last = 0;
  for (auto _ : state) {
    // The renderer knows one screen by its version: keep it moving.
    while (screens[phase].Version() <= last) screens[phase].GotoXY(1, 1);
    last = screens[phase].Version();
    pty.terminal.Render(screens[phase]);
    phase ^= 1;
  }
  state.counters["bytes_per_screen"] =
      benchmark::Counter(static_cast<double>(pty.bytesRead - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderFullyChangedScreen)->Unit(benchmark::kMicrosecond);

void BM_RenderOneChangedCell(benchmark::State& state) {
  PtyTerminal& pty = Pty();
  TextScreen screen;
  FillScreen(screen, 0);
  pty.terminal.Render(screen);
  int k = 0;
  for (auto _ : state) {
    screen.GotoXY(70, 1);
    screen.Write(static_cast<char>('0' + (k++ % 10)));  // the clock's seconds
    pty.terminal.Render(screen);
  }
}
BENCHMARK(BM_RenderOneChangedCell)->Unit(benchmark::kMicrosecond);

// 10,000 keys as a contest operator types them: calls and exchanges, Russian
// letters, function keys, cursor keys, Alt and Ctrl combinations.
std::string TenThousandKeys() {
  const char* const keys[] = {"U", "A", "3", "A", " ", "K", "O", "8", "5", "\r",
                              "\x1bOP", "\x1b[15~", "\x1b[1;2P", "\x1b[21;2~", "\x1b[A", "\x1b[2~",
                              "\x1bx", "\x1b[13;5u", "я", "Ё", "\x1b[20;3~", "\x1b[5;5~", "\x7f", "\t",
                              "\x1b[27;5;13~"};
  constexpr int kinds = sizeof keys / sizeof keys[0];
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += keys[(i * 7) % kinds];
  return bytes;
}

void BM_DecodeTenThousandKeys(benchmark::State& state) {
  const std::string bytes = TenThousandKeys();
  std::size_t codes = 0;
  for (auto _ : state) {
    KeyDecoder d;
    // As a terminal delivers them: up to 64 bytes per read.
    for (std::size_t pos = 0; pos < bytes.size(); pos += 64) d.Feed(std::string_view(bytes).substr(pos, 64), 0);
    while (d.HasCode()) codes += d.PopCode() != 0xFF;
  }
  benchmark::DoNotOptimize(codes);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DecodeTenThousandKeys)->Unit(benchmark::kMicrosecond);

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The main screen's wait: a key wait with a 40 ms deadline, then a clock
// tick that changes a cell. Reports the share of one core this takes.
void BM_IdleClockTicks(benchmark::State& state) {
  PtyTerminal& pty = Pty();
  TextScreen screen;
  FillScreen(screen, 0);
  RealKeyboard keyboard(pty.terminal, pty.clock, screen);
  const double cpu0 = ThreadCpuSeconds();
  const MonoNs t0 = pty.clock.Now();
  MonoNs next = t0;
  int k = 0;
  for (auto _ : state) {
    next += 40 * kNsPerMs;
    while (!keyboard.WaitKeyUntil(next) && pty.clock.Now() < next) {
    }
    if (state.range(0)) {
      screen.GotoXY(70, 1);
      screen.Write(static_cast<char>('0' + (k++ % 10)));
    }
  }
  const double real = static_cast<double>(pty.clock.Now() - t0) * 1e-9;
  state.counters["cpu_percent"] = 100.0 * (ThreadCpuSeconds() - cpu0) / real;
}
BENCHMARK(BM_IdleClockTicks)->Arg(0)->Arg(1)->Iterations(250)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
