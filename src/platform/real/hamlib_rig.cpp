#include "platform/real/hamlib_rig.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#if TAMROD_HAVE_HAMLIB
#include <hamlib/rig.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/real/ending_signals.h"
#endif

namespace {

enum RequestKind { kFrequency, kPtt, kMorse, kStopMorse, kKeyerSpeed };

struct Request {
  RequestKind kind;
  std::int64_t value = 0;
  std::string text;
  std::uint64_t ticket = 0;
};

using SteadyClock = std::chrono::steady_clock;

// How long Close waits for the rig's thread to let the rig go; longer, up
// to the longest wait, while the rig may still be transmitting.
constexpr std::chrono::milliseconds kCloseWait{500};
constexpr std::chrono::milliseconds kLongestKeyedCloseWait{6000};
// Between two attempts to open a rig that does not answer.
constexpr std::chrono::milliseconds kReopenPause{1000};
// A network rig (rigctld) that does not answer within this is taken as not
// answering; Hamlib's own default is ten seconds, retried five times.
constexpr int kNetworkTimeoutMs = 1500;
// The mode is read at every fourth poll only (once a second at the default
// 250 ms): every Hamlib call formats and keeps its debug text whether or not
// debugging is on, which makes a call cost more than a hundred microseconds.
constexpr int kPollsPerModeReading = 4;

// A signal that ends the program (the terminal closed, a kill, a crash) must
// not leave the rig transmitting: a rig keeps PTT on until it is told
// otherwise, and so does rigctld for a client that is gone. Hamlib cannot be
// called from a signal handler, so the handler asks the rig's thread, which
// looks for the question every few milliseconds while PTT is on (without
// the lock, which the thread the signal came to may hold), and waits for it
// a moment before the signal goes on to the handler that was there before.
std::atomic<int> gKeyedRigs{0};           // rigs with PTT on or asked to be on
std::atomic<unsigned> gReleaseCalls{0};  // one more for each ending signal
constexpr std::chrono::milliseconds kReleaseWatch{2};
constexpr int kReleaseWaitMs = 1000;

}  // namespace

struct HamlibRig::Shared {
  std::mutex mutex;
  std::condition_variable wake;      // a request or the stop for the thread
  std::condition_variable finished;  // the thread has let the rig go
  std::atomic<bool> stop = false;
  std::atomic<bool> asked = false;   // requests wait in the queue
  std::atomic<bool> keyed = false;   // counted in gKeyedRigs
  bool done = false;
  std::deque<Request> queue;
  std::uint64_t lastTicket = 0;
  RigReading reading;
  RigSettings settings;
  // PTT was switched on (or asked to be) and not yet off as far as the rig
  // said: the rig may be transmitting. Written by the rig's thread.
  bool pttMaybeOn = false;
  // How long Close waits while pttMaybeOn: for the call under way to time
  // out, the PTT release and the close.
  std::chrono::milliseconds keyedCloseWait{kCloseWait};
#if TAMROD_HAVE_HAMLIB
  RIG* rig = nullptr;  // the thread's alone once it runs
#endif
};

#if TAMROD_HAVE_HAMLIB

namespace {

int DiscardDebug(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

// Hamlib writes its debug output to stderr, which is the terminal: it is
// switched off, given a callback that drops it, and a file that is nowhere.
// Numbers are read and written in the C locale, set before the rig's thread
// starts: Hamlib switches LC_NUMERIC to "C" around its number parsing and
// back to a name it kept from before the switch, which the switch itself
// frees unless the name is "C" already (the program has nothing of its own
// that LC_NUMERIC changes).
void PrepareHamlib() {
  if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0) std::setlocale(LC_NUMERIC, "C");
  static std::once_flag once;
  std::call_once(once, [] {
    rig_set_debug(RIG_DEBUG_NONE);
    rig_set_debug_callback(DiscardDebug, nullptr);
    if (FILE* nowhere = std::fopen("/dev/null", "w")) rig_set_debug_file(nowhere);
  });
}

// Hamlib's text of an error code, without the debug lines some versions add.
std::string ErrorText(int code) {
  std::string text = rigerror2(code);
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "error " + std::to_string(code) : text;
}

bool IsPortDevice(const RIG* rig) {
  const rig_port_t type = rig->state.rigport.type.rig;
  return type == RIG_PORT_SERIAL || type == RIG_PORT_PARALLEL || type == RIG_PORT_USB;
}

// Opens the rig; false with the reason. A serial device that is missing or
// not ours gets the system's reason, which Hamlib only calls an I/O error
// (the device is named with the rig already).
bool OpenRig(RIG* rig, std::string* why) {
  const char* path = rig->state.rigport.pathname;
  if (rig->state.rigport.type.rig == RIG_PORT_SERIAL && path[0] == '/' && access(path, R_OK | W_OK) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  const int e = rig_open(rig);
  if (e != RIG_OK) {
    *why = ErrorText(e);
    return false;
  }
  // Every poll asks the rig itself: a frequency cached for half a second
  // would show a turned dial late.
  rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
  return true;
}

// Carries one request out; the reason when the rig refused it. pttOn is
// whether the rig may be transmitting: set by a PTT on whatever the answer
// (a reply lost is no proof that the rig did not key), cleared only by a PTT
// off the rig took.
std::string CarryOut(RIG* rig, const Request& r, bool& pttOn) {
  int e = RIG_OK;
  const char* what = "";
  switch (r.kind) {
    case kFrequency:
      what = "set frequency";
      e = rig_set_freq(rig, RIG_VFO_CURR, static_cast<freq_t>(r.value));
      break;
    case kPtt:
      what = "PTT";
      if (r.value) pttOn = true;
      e = rig_set_ptt(rig, RIG_VFO_CURR, r.value ? RIG_PTT_ON : RIG_PTT_OFF);
      if (e == RIG_OK && !r.value) pttOn = false;
      break;
    case kMorse:
      what = "send Morse";
      e = rig_send_morse(rig, RIG_VFO_CURR, r.text.c_str());
      break;
    case kStopMorse:
      what = "stop Morse";
      e = rig_stop_morse(rig, RIG_VFO_CURR);
      break;
    case kKeyerSpeed: {
      what = "keyer speed";
      value_t v;
      v.i = static_cast<int>(r.value);
      e = rig_set_level(rig, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, v);
      break;
    }
  }
  return e == RIG_OK ? std::string() : std::string(what) + ": " + ErrorText(e);
}

bool IsPttOn(const Request& r) { return r.kind == kPtt && r.value != 0; }

// Lets PTT go when the rig may be transmitting; pttOn stays set when the
// rig did not take it.
void ReleasePtt(RIG* rig, bool& pttOn) {
  if (pttOn && rig_set_ptt(rig, RIG_VFO_CURR, RIG_PTT_OFF) == RIG_OK) pttOn = false;
}

void Publish(HamlibRig::Shared& sh, const RigReading& r) {
  std::lock_guard lock(sh.mutex);
  const std::uint64_t sequence = sh.reading.sequence + 1;
  sh.reading = r;
  sh.reading.sequence = sequence;
}

// The rig no longer counts as keyed, unless PTT is on or asked for.
void Unkey(HamlibRig::Shared& sh) {
  if (sh.keyed.exchange(false)) gKeyedRigs.fetch_sub(1);
}

EndingSignalLink gSignalLink;

void OnEndingSignal(int sig) {
  const int saved = errno;
  if (gKeyedRigs.load() > 0) {
    gReleaseCalls.fetch_add(1);
    const timespec pause{0, 2'000'000};
    for (int waited = 0; waited < kReleaseWaitMs && gKeyedRigs.load() > 0; waited += 2) nanosleep(&pause, nullptr);
  }
  gSignalLink.PassOn(sig);
  errno = saved;
}

// Installed with the first rig and kept: with no rig keyed it only passes
// the signal on.
void InstallSignalRelease() {
  static std::once_flag once;
  std::call_once(once, [] { gSignalLink.Install(OnEndingSignal); });
}

// The rig's thread: opens the rig (again, whenever it stopped answering),
// carries out the requests and reads frequency and mode every poll period.
void RunRig(std::shared_ptr<HamlibRig::Shared> shared) {
  HamlibRig::Shared& sh = *shared;
  RIG* const rig = sh.rig;
  const auto period = std::chrono::milliseconds(sh.settings.pollMs);
  RigReading reading;
  // pttOn: the rig may be transmitting (see CarryOut); pttWanted: what the
  // last PTT request asked for, carried out or not; released: an ending
  // signal has let PTT go, which is then not switched on again.
  bool open = false, pttOn = false, pttWanted = false, released = false;
  int failures = 0, polls = 0;
  unsigned releaseSeen = gReleaseCalls.load();
  auto next = SteadyClock::now();
  const auto sharePtt = [&sh, &pttOn] {
    std::lock_guard lock(sh.mutex);
    sh.pttMaybeOn = pttOn;
  };
  for (;;) {
    std::deque<Request> todo;
    {
      std::unique_lock lock(sh.mutex, std::defer_lock);
      if (sh.keyed) {
        // Watched for an ending signal, the lock only tried.
        while (gReleaseCalls.load() == releaseSeen) {
          if ((sh.stop || (open && sh.asked) || SteadyClock::now() >= next) && lock.try_lock()) break;
          std::this_thread::sleep_for(kReleaseWatch);
        }
        if (!lock.owns_lock()) {
          // The program ends: PTT off, and on no more.
          releaseSeen = gReleaseCalls.load();
          released = true;
          if (open) ReleasePtt(rig, pttOn);
          if (!pttOn) Unkey(sh);
          continue;
        }
      } else {
        lock.lock();
        // A rig that is not open waits for its next attempt whatever is asked.
        sh.wake.wait_until(lock, next, [&] { return sh.stop || (open && sh.asked) || sh.keyed; });
      }
      if (sh.stop) break;
      // Keyed no more once PTT is off and not asked for again.
      if (!pttOn && std::none_of(sh.queue.begin(), sh.queue.end(), IsPttOn)) Unkey(sh);
      todo.swap(sh.queue);
      sh.asked = false;
      if (released) std::erase_if(todo, IsPttOn);
      if (std::any_of(todo.begin(), todo.end(), IsPttOn)) sh.pttMaybeOn = true;
    }
    for (const Request& r : todo)
      if (r.kind == kPtt) pttWanted = r.value != 0;
    if (!open) {
      std::string why;
      open = OpenRig(rig, &why);
      if (!open) {
        // Requests are not kept for a rig that may come back much later.
        reading.answering = false;
        reading.failure = why;
        for (const Request& r : todo) {
          reading.requestsDone = std::max(reading.requestsDone, r.ticket);
          reading.requestFailure = "rig not answering";
          reading.requestFailed = r.ticket;
        }
        Publish(sh, reading);
        next = SteadyClock::now() + std::max<std::chrono::milliseconds>(kReopenPause, period);
        continue;
      }
      failures = 0;
      // A rig that went away while it transmitted (a CAT cable pulled out,
      // a rigctld restarted in front of the radio) may still be keyed; the
      // release asked for meanwhile was not kept, so it is given now.
      if (!pttWanted) ReleasePtt(rig, pttOn);
      sharePtt();
    }
    for (const Request& r : todo) {
      const std::string refused = CarryOut(rig, r, pttOn);
      if (!refused.empty()) {
        reading.requestFailure = refused;
        reading.requestFailed = r.ticket;
      }
      // A stop runs before the Morse queued ahead of it: the numbers of a
      // batch are not in order, and all of it is done when it is published.
      reading.requestsDone = std::max(reading.requestsDone, r.ticket);
    }
    if (!todo.empty()) sharePtt();
    // A reading after requests is taken at once, so that it shows them.
    const auto now = SteadyClock::now();
    if (now < next && todo.empty()) continue;

    freq_t hz = 0;
    const int e = rig_get_freq(rig, RIG_VFO_CURR, &hz);
    if (e == RIG_OK) {
      failures = 0;
      reading.failure.clear();
      reading.hz = static_cast<std::int64_t>(hz);
      // A fresh answer after a failure reads the mode too.
      if (polls++ % kPollsPerModeReading == 0 || !reading.answering) {
        rmode_t mode = RIG_MODE_NONE;
        pbwidth_t width = 0;
        if (rig_get_mode(rig, RIG_VFO_CURR, &mode, &width) == RIG_OK) {
          reading.mode = HamlibRigMode(mode);
          reading.modeName = mode == RIG_MODE_NONE ? "" : rig_strrmode(mode);
        } else {
          reading.mode = RigMode::kUnknown;
          reading.modeName.clear();
        }
      }
      reading.answering = true;
    } else {
      reading.answering = false;
      reading.failure = ErrorText(e);
      // A second failure in a row, or a connection gone, closes the rig, to
      // be opened afresh: a restarted rigctld or a replugged USB adapter.
      if (++failures >= 2 || e == -RIG_EIO) {
        ReleasePtt(rig, pttOn);
        rig_close(rig);
        open = false;
      }
    }
    Publish(sh, reading);
    next = std::max(next + period, SteadyClock::now() + period / 4);
    if (!open) next = SteadyClock::now() + kReopenPause;
  }
  // A rig that may be transmitting is let go even when it has to be opened
  // for it; Close waits longer for this.
  if (pttOn && !open) {
    std::string why;
    open = OpenRig(rig, &why);
  }
  if (open) {
    ReleasePtt(rig, pttOn);
    rig_close(rig);
  }
  rig_cleanup(rig);
  Unkey(sh);
  std::lock_guard lock(sh.mutex);
  sh.done = true;
  sh.finished.notify_all();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Hamlib 4.5's rig_open keeps two blocks of every open of a network rig
// (512 and 240 bytes) that rig_close and rig_cleanup never give back, so a
// rigctld that comes and goes would show as our leak in every sanitizer run.
// Hamlib is built without frame pointers, so the sanitizer's quick unwinder
// sees no further than the library: what it allocates is passed over.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhamlib.so\n"; }
#endif

bool HamlibAvailable() { return true; }

RigMode HamlibRigMode(std::uint64_t hamlibMode) {
  const rmode_t m = hamlibMode;
  if (m == RIG_MODE_NONE) return RigMode::kUnknown;
  if (m & (RIG_MODE_CW | RIG_MODE_CWR | RIG_MODE_CWN)) return RigMode::kCw;
  constexpr rmode_t phone = RIG_MODE_USB | RIG_MODE_LSB | RIG_MODE_AM | RIG_MODE_FM | RIG_MODE_WFM | RIG_MODE_AMS |
                            RIG_MODE_ECSSUSB | RIG_MODE_ECSSLSB | RIG_MODE_SAM | RIG_MODE_SAL | RIG_MODE_SAH |
                            RIG_MODE_DSB | RIG_MODE_FMN | RIG_MODE_AMN | RIG_MODE_ISBUSB | RIG_MODE_ISBLSB;
  if (m & phone) return RigMode::kPhone;
  return RigMode::kOther;
}

bool HamlibRig::Open(const RigSettings& settings, std::string* description) {
  Close();
  PrepareHamlib();
  auto fail = [description](std::string why) {
    if (description) *description = std::move(why);
    return false;
  };
  RIG* rig = rig_init(static_cast<rig_model_t>(settings.model));
  if (!rig) return fail("model " + std::to_string(settings.model) + " unknown to Hamlib");
  hamlib_port_t& port = rig->state.rigport;
  if (!settings.device.empty()) {
    if (settings.device.size() >= sizeof port.pathname) {
      rig_cleanup(rig);
      return fail("device name too long");
    }
    std::snprintf(port.pathname, sizeof port.pathname, "%s", settings.device.c_str());
  }
  if (settings.speed > 0 && port.type.rig == RIG_PORT_SERIAL) port.parm.serial.rate = settings.speed;
  if (port.type.rig == RIG_PORT_NETWORK) {
    port.timeout = kNetworkTimeoutMs;
    port.retry = 0;
  }
  // A call under way when the program ends, the PTT release and the close,
  // each up to the port's timeout for every try.
  const auto callWait = std::chrono::milliseconds(std::max<int>(port.timeout, 0) * (std::max<int>(port.retry, 0) + 1));
  std::string name = std::string(rig->caps->mfg_name) + " " + rig->caps->model_name;
  if (port.pathname[0] != '\0' && (IsPortDevice(rig) || port.type.rig == RIG_PORT_NETWORK))
    name += std::string(", ") + port.pathname;
  if (description) *description = name;

  InstallSignalRelease();
  shared_ = std::make_shared<Shared>();
  shared_->settings = settings;
  shared_->rig = rig;
  shared_->keyedCloseWait = std::clamp<std::chrono::milliseconds>(3 * callWait + kCloseWait, kCloseWait,
                                                                  kLongestKeyedCloseWait);
  // The rig's thread takes no signals: they stay with the main loop, and a
  // write to a vanished rigctld gives an error there instead of SIGPIPE.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  worker_ = std::thread(RunRig, shared_);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return true;
}

#else  // without Hamlib

bool HamlibAvailable() { return false; }
RigMode HamlibRigMode(std::uint64_t) { return RigMode::kUnknown; }

bool HamlibRig::Open(const RigSettings&, std::string* description) {
  if (description) *description = "this tamrod was built without Hamlib";
  return false;
}

#endif

HamlibRig::HamlibRig() = default;

HamlibRig::~HamlibRig() { Close(); }

void HamlibRig::Close() {
  if (!worker_.joinable()) return;
  Shared& sh = *shared_;
  bool ended;
  {
    std::unique_lock lock(sh.mutex);
    sh.stop = true;
    sh.wake.notify_all();
    const auto start = SteadyClock::now();
    ended = sh.finished.wait_for(lock, kCloseWait, [&] { return sh.done; });
    // A rig left transmitting would go on transmitting after the program
    // ended: its release is worth a longer wait.
    if (!ended && sh.pttMaybeOn) ended = sh.finished.wait_until(lock, start + sh.keyedCloseWait, [&] { return sh.done; });
  }
  if (ended) {
    worker_.join();
  } else {
    // It holds the shared state itself and ends with the program.
    worker_.detach();
  }
  shared_.reset();
}

RigReading HamlibRig::Reading() {
  if (!shared_) return {};
  std::lock_guard lock(shared_->mutex);
  return shared_->reading;
}

std::uint64_t HamlibRig::Queue(int kind, std::int64_t value, std::string_view text) {
  if (!shared_) return 0;
  Shared& sh = *shared_;
  std::lock_guard lock(sh.mutex);
  Request r{static_cast<RequestKind>(kind), value, std::string(text), ++sh.lastTicket};
  if (kind == kStopMorse) {
    // Morse still waiting is not sent, and the stop goes first.
    std::erase_if(sh.queue, [](const Request& q) { return q.kind == kMorse; });
    sh.queue.push_front(std::move(r));
  } else {
    sh.queue.push_back(std::move(r));
  }
  if (kind == kPtt && value != 0 && !sh.keyed.exchange(true)) gKeyedRigs.fetch_add(1);
  sh.asked = true;
  sh.wake.notify_all();
  return sh.lastTicket;
}

std::uint64_t HamlibRig::SetFrequency(std::int64_t hz) { return Queue(kFrequency, hz); }
std::uint64_t HamlibRig::SetPtt(bool on) { return Queue(kPtt, on ? 1 : 0); }
std::uint64_t HamlibRig::SendMorse(std::string_view text) { return Queue(kMorse, 0, text); }
std::uint64_t HamlibRig::StopMorse() { return Queue(kStopMorse, 0); }
std::uint64_t HamlibRig::SetKeyerSpeed(int wpm) { return Queue(kKeyerSpeed, wpm); }
