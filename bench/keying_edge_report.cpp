// Reads the modem-line shim's log of a real tamrod that sent one message
// (the same text at the same speed) several times on COM1, and compares
// every change of the key and PTT lines with the same message keyed on the
// virtual clock, which is exact by construction. Prints one line of
// NAME=VALUE figures: the messages and edges found, the edge error (p50,
// p99, max, in microseconds, each edge against the message's PTT-on edge),
// the worst message-length error, and the PTT lead time measured.
// Usage: keying_edge_report SHIM_LOG TEXT STEP PTT_MS [--length]
// (with --length only the message's length in seconds). bench/keying_real.sh
// runs it for each measurement. KEYING_LATE_US=N lists on stderr every edge
// more than N microseconds off.
//
// keying_edge_report --floor SECONDS STEP: what the machine allows, for
// comparison: the real clock's strict sleeps alone, one to each dot unit of
// the step for the given time, with nothing else around them; the same
// figures for how late each one ended, and whether realtime was granted.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "log/entry_editor.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/clock.h"
#include "prepare_keyer.h"
#include "setup/setup_data.h"
#include "shell/program.h"

namespace {

struct Edge {
  MonoNs at;
  int lines;  // bit 0 DTR (key), bit 1 RTS (PTT)
};

// The line changes of one message on the virtual clock, from its PTT-on.
std::vector<Edge> IdealMessage(const std::string& text, int step, int pttMs) {
  FakePlatform fake;
  PrepareKeyer(step, pttMs);
  fake.port.writes.clear();
  SendText(text, true);
  std::vector<Edge> out;
  int last = 0;
  for (const auto& w : fake.port.writes) {
    const int lines = w.value & 3;
    if (lines == last) continue;
    out.push_back({w.at, lines});
    last = lines;
  }
  if (!out.empty()) {
    const MonoNs start = out.front().at;
    for (Edge& e : out) e.at -= start;
  }
  return out;
}

// Every change of the lines in the shim's log ("<ns> lines DTR=a RTS=b").
std::vector<Edge> LoggedEdges(const std::string& path) {
  std::ifstream in(path);
  std::vector<Edge> out;
  int last = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    long long ns = 0;
    std::string what, dtr, rts;
    if (!(f >> ns >> what >> dtr >> rts) || what != "lines") continue;
    const int lines = (dtr == "DTR=1" ? 1 : 0) | (rts == "RTS=1" ? 2 : 0);
    if (lines == last) continue;
    out.push_back({ns, lines});
    last = lines;
  }
  return out;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
  return v[std::min(i, v.size() - 1)];
}

int Floor(double seconds, int step) {
  FakePlatform fake;  // for the dot table
  ResetProgramState();
  gKeyer.MeasuredCentis = 300;
  FillDotTable();
  const MonoNs unit = static_cast<MonoNs>(DotUnits(step)) * kNsPerMs;
  RealClock clock;
  UseFineTimerSlack();
  const bool realtime = clock.StrictTiming(true);
  std::vector<double> lateUs;
  const MonoNs start = clock.Now();
  for (MonoNs deadline = start + unit; deadline < start + static_cast<MonoNs>(seconds * 1e9); deadline += unit) {
    clock.SleepUntil(deadline);
    lateUs.push_back(static_cast<double>(clock.Now() - deadline) / 1e3);
  }
  clock.StrictTiming(false);
  if (lateUs.empty()) return 2;
  std::printf("edges=%zu p50_us=%.1f p99_us=%.1f max_us=%.1f realtime=%d\n", lateUs.size(), Percentile(lateUs, 0.5),
              Percentile(lateUs, 0.99), *std::max_element(lateUs.begin(), lateUs.end()), realtime ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--floor") return Floor(std::atof(argv[2]), std::atoi(argv[3]));
  if (argc != 5 && !(argc == 6 && std::string(argv[5]) == "--length")) {
    std::fputs("usage: keying_edge_report SHIM_LOG TEXT STEP PTT_MS [--length]\n", stderr);
    return 2;
  }
  const std::vector<Edge> ideal = IdealMessage(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc == 6) {
    std::printf("%.3f\n", ideal.empty() ? 0.0 : static_cast<double>(ideal.back().at) / 1e9);
    return 0;
  }
  const std::vector<Edge> real = LoggedEdges(argv[1]);
  if (ideal.size() < 3) {
    std::fputs("the message keys nothing\n", stderr);
    return 2;
  }

  // Edges further off than this are listed on stderr.
  const double lateUs = std::getenv("KEYING_LATE_US") ? std::atof(std::getenv("KEYING_LATE_US")) : 0;
  std::vector<double> errorsUs, leadsMs;
  double worstLengthPct = 0;
  int messages = 0, mismatched = 0;
  for (std::size_t i = 0; i < real.size();) {
    // A message begins where PTT goes on from idle.
    if (real[i].lines != 2) {
      ++i;
      continue;
    }
    bool same = i + ideal.size() <= real.size();
    for (std::size_t j = 0; same && j < ideal.size(); ++j) same = real[i + j].lines == ideal[j].lines;
    if (!same) {
      ++mismatched;
      ++i;
      continue;
    }
    const MonoNs start = real[i].at;
    for (std::size_t j = 1; j < ideal.size(); ++j) {
      errorsUs.push_back(std::fabs(static_cast<double>(real[i + j].at - start - ideal[j].at)) / 1e3);
      if (lateUs > 0 && errorsUs.back() > lateUs)
        std::fprintf(stderr, "message %d edge %zu (lines %d, %.3f s in) %.1f us off, at %lld ns\n", messages + 1, j,
                     ideal[j].lines, static_cast<double>(ideal[j].at) / 1e9, errorsUs.back(),
                     static_cast<long long>(real[i + j].at));
    }
    leadsMs.push_back(static_cast<double>(real[i + 1].at - start) / 1e6);
    const double idealLength = static_cast<double>(ideal.back().at);
    const double length = static_cast<double>(real[i + ideal.size() - 1].at - start);
    worstLengthPct = std::max(worstLengthPct, 100 * std::fabs(length - idealLength) / idealLength);
    ++messages;
    i += ideal.size();
  }
  if (messages == 0) {
    std::fprintf(stderr, "no message in %s keyed as expected (%zu line changes, %d unlike the message)\n", argv[1],
                 real.size(), mismatched);
    return 1;
  }
  std::printf("messages=%d mismatched=%d edges=%zu p50_us=%.1f p99_us=%.1f max_us=%.1f len_err_pct=%.4f "
              "lead_ms_min=%.3f lead_ms_max=%.3f msg_s=%.2f\n",
              messages, mismatched, errorsUs.size(), Percentile(errorsUs, 0.5), Percentile(errorsUs, 0.99),
              *std::max_element(errorsUs.begin(), errorsUs.end()), worstLengthPct,
              *std::min_element(leadsMs.begin(), leadsMs.end()), *std::max_element(leadsMs.begin(), leadsMs.end()),
              static_cast<double>(ideal.back().at) / 1e9);
  return 0;
}
