// The services the program reaches the machine through. Program logic calls
// only these; the real backends (src/platform/real) talk to Linux, the fakes
// (src/platform/fake) give tests a virtual clock, scripted keys, in-memory
// files and recording port and speaker.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/heap_budget.h"
#include "platform/text_keyer.h"
#include "platform/text_screen.h"

// Monotonic time in nanoseconds.
using MonoNs = std::int64_t;
inline constexpr MonoNs kNsPerMs = 1'000'000;

struct CalendarDate {
  int year = 2002, month = 1, day = 1;
};

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// How the keyboard gives keys while the program sends (a message, the
// automatic CQ, the keyboard sender, a simulated station): Esc, the STOP key,
// is never lost. An Esc the terminal joined to the key after it (its Meta
// prefix, which makes Esc and R typed quickly the same bytes as Alt+R) comes
// as Esc and then the key on its own. The Alt keys of keptAltKeys (second
// codes) come as they are instead: keys that stop nothing, or stop as Esc
// does. Those of escThenAltKeys, which the program answers while sending,
// come as Esc and then the Alt key, so that the sending stops whichever of
// the two was pressed. Esc also comes through while the screen is hidden.
struct StopWatchKeys {
  bool on = false;
  std::vector<std::uint8_t> keptAltKeys;
  std::vector<std::uint8_t> escThenAltKeys;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key (or the second code of an extended key) is waiting.
  virtual bool KeyPressed() = 0;
  // Waits until a key is waiting or the monotonic deadline has passed; true
  // when a key is waiting. The screen is brought up to date first.
  virtual bool WaitKeyUntil(MonoNs deadline) = 0;
  // Blocks for one code: a character, or 0 followed by a scan code.
  virtual std::uint8_t ReadKey() = 0;
  // Sets how keys are given while the program sends; returns the setting
  // before.
  virtual StopWatchKeys WatchForStop(StopWatchKeys watch) {
    (void)watch;
    return {};
  }
  // The screen cannot be seen (the terminal is smaller than 80 x 25); keys
  // typed meanwhile are dropped, but for a watched Esc.
  virtual bool ScreenHidden() { return false; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual MonoNs Now() = 0;
  virtual CalendarDate Today() = 0;
  virtual TimeOfDay Time() = 0;
  // Sleeps until the monotonic deadline (returns at once when it is past).
  virtual void SleepUntil(MonoNs deadline) = 0;
  // Strict time, for as long as the transmitter is on: deadlines are kept
  // as closely as the machine allows (realtime priority and locked memory
  // where the system grants them, each sleep ending in a short spin), with
  // a quiet fall back to plain sleeps. True while realtime priority holds.
  virtual bool StrictTiming(bool on) {
    (void)on;
    return false;
  }
  // How long before the deadline a strict sleep to it stops sleeping and
  // spins: a wait that watches the keyboard ends this early and leaves the
  // rest to SleepUntil. 0 when the clock is not strict.
  virtual MonoNs SpinLead(MonoNs deadline) {
    (void)deadline;
    return 0;
  }
};

// The result of a file operation: 0 or the system's error code, with the
// name of the operation that failed.
struct IoStatus {
  int error = 0;
  const char* operation = "";
  bool ok() const { return error == 0; }
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual IoStatus Write(std::string_view bytes) = 0;
  // Flushes, syncs to the disk and closes.
  virtual IoStatus Close() = 0;
};

// The lock of the folder a run works in: held by this process until it
// ends, or held by another one (holder: what that process wrote into the
// lock file, its process id), or not to be had at all (error).
struct FolderLock {
  bool held = false;
  int error = 0;
  std::string holder;
};

// Text files in the working directory. Names are matched without regard to
// letter case: an existing file whose name matches is the one used.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole content, or nothing when the file does not exist or cannot be
  // read (errorOut then tells why; 0 when it does not exist).
  virtual std::optional<std::string> ReadFile(std::string_view name, int* errorOut = nullptr) = 0;
  virtual bool Exists(std::string_view name) = 0;
  enum class Mode { kCreate, kAppend };
  // Opens for writing; kCreate truncates or creates, kAppend appends (and
  // creates a missing file).
  virtual std::unique_ptr<OutputFile> Open(std::string_view name, Mode mode, IoStatus* status) = 0;
  // Renames, replacing an existing target; the directory is synced after.
  virtual IoStatus Rename(std::string_view from, std::string_view to) = 0;
  virtual IoStatus Remove(std::string_view name) = 0;
  // The actual name on disk of an existing file that matches, else the name.
  virtual std::string ResolveName(std::string_view name) = 0;
  // The name as the operator finds the file: with its folder where the
  // backend knows it.
  virtual std::string FullName(std::string_view name) { return ResolveName(name); }
  // Takes the folder's lock for the rest of the run: an advisory lock on the
  // named lock file, which the system lets go when the process ends however
  // it ends, so it never goes stale. The holder writes its process id into
  // the file; a process that does not get the lock writes nothing.
  virtual FolderLock LockFolder(std::string_view lockFile) = 0;
};

// The keyer's output register: the modem control register of a serial port
// or the control register of a parallel port.
class KeyingPort {
 public:
  virtual ~KeyingPort() = default;
  // Selects the port (1..4 COM1..COM4, 5..6 LPT1..LPT2, 7 NONE). False with a
  // notice when it cannot be opened; the keyer then works as NONE.
  virtual bool Select(int port, std::string* notice) = 0;
  virtual void Write(std::uint8_t value) = 0;
  // The byte the next Write is to carry and the monotonic deadline it is due
  // at, told before the wait for it. A backend that can (the real line ports
  // with realtime priority) writes it itself shortly after the deadline when
  // the program is held up past it; the next Write, Disarm, ArmWrite or
  // selection takes it back, and a byte already written is not written
  // again. Only a byte that is sure to follow is armed.
  virtual void ArmWrite(MonoNs deadline, std::uint8_t value) {
    (void)deadline;
    (void)value;
  }
  // The armed byte is not to come (the sending stops); one the backend has
  // written already stays, for the next Write to change.
  virtual void Disarm() {}
  virtual std::uint8_t ReadControl() = 0;
  // The device a port name (1..6) stands for, as the setup shows it ("= "
  // and what it is for a port that stands for a text keyer); empty when it
  // is not known.
  virtual std::string Device(int /*port*/) { return {}; }
  // The port (1..6) is one that the map of the ports (Ports.ini) names.
  virtual bool Named(int /*port*/) { return false; }
  // The text keyer the selected port stands for (Ports.ini maps a name to a
  // keyer chip, a keying daemon or the rig), also while it cannot be
  // reached; nullptr for a line port or none.
  virtual TextKeyer* Text() { return nullptr; }
  // A port whose write failed (a USB adapter pulled out) works as NONE from
  // then on: Failed() says so. Reopen() opens the selected device again, as
  // its selection did (also one that could not be opened then); false while
  // it cannot be opened.
  virtual bool Failed() { return false; }
  virtual bool Reopen() { return false; }
};

// A recording to play: mono 16-bit samples at their own rate.
struct SoundClip {
  int rate = 0;
  std::vector<std::int16_t> samples;
  MonoNs Length() const { return rate > 0 ? static_cast<MonoNs>(samples.size()) * 1'000'000'000 / rate : 0; }
};

// A station of the trainer as the sound hears it: a tone keyed on and off,
// at its own pitch and level, and slowly fading where the band fades. The
// trainer gives the keying; the sound renders the samples.
struct StationVoice {
  int hz = 0;
  double level = 0;  // peak amplitude, full scale 1.0
  // Key-down spans from the voice's start, ascending and apart.
  std::vector<std::pair<MonoNs, MonoNs>> keyDowns;
  // Fading: the level swings between whole and (1 - fadeDepth) of itself
  // over fadePeriod, whole at the monotonic time fadeOrigin. 0: no fading.
  double fadeDepth = 0;
  MonoNs fadePeriod = 0;
  MonoNs fadeOrigin = 0;
  std::string text;  // what it sends, for the record
  MonoNs Length() const { return keyDowns.empty() ? 0 : keyDowns.back().second; }
};

inline constexpr int kStationVoices = 16;

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(int hz) = 0;
  virtual void NoSound() = 0;
  // Plays the recordings one after the other beside the tone, in the same
  // stream, each faded in and out over a few milliseconds; a recording still
  // playing is faded out first. The monotonic time the last sample will have
  // sounded; a time not after now when nothing can play.
  virtual MonoNs Play(std::vector<SoundClip> clips) {
    (void)clips;
    return 0;
  }
  // Fades the recording out at once; the time it will have gone quiet.
  virtual MonoNs StopPlaying() { return 0; }
  // Sounds a station under its number (0 .. kStationVoices-1) beside
  // everything else, its keying counted from the monotonic time `at` (now or
  // a moment ago); a voice sounding under the number is cut short first.
  virtual void StartVoice(int voice, StationVoice v, MonoNs at) {
    (void)voice;
    (void)v;
    (void)at;
  }
  // Ends the voice now, with the fall of a key-up.
  virtual void StopVoice(int voice) { (void)voice; }
  // The band's noise: level 1 (faint) to 9 (strong), 0 off; white noise
  // through a CW filter around centreHz.
  virtual void SetNoise(int level, int centreHz) {
    (void)level;
    (void)centreHz;
  }
  // One line for the setup screen when there is no sound (the tone is then
  // silent); empty while the sound works.
  virtual std::string Notice() { return {}; }
  // Makes the named device (ALSA's, "default" unless Ports.ini names one)
  // the one the tone sounds on, opened again only when it changes; false,
  // with the reason in Notice(), when it cannot sound.
  virtual bool UseDevice(const std::string& device) {
    (void)device;
    return true;
  }
  // The device the tone sounds on, or is meant to.
  virtual std::string Device() { return "default"; }
  // False for a program built without sound, whose tone is always silent.
  virtual bool BuiltWithSound() { return true; }
};

// What Rig.ini asks for: a Hamlib model, its device (a serial device, or
// host:port for the network model 2; empty: the model's own default), the
// serial speed (0: the model's own) and how often the rig is read.
struct RigSettings {
  int model = 0;
  std::string device;
  int speed = 0;
  int pollMs = 250;
};

// The rig's mode as far as the run cares: CW, a phone mode (SSB, AM, FM),
// something else (data modes), or not known.
enum class RigMode : std::uint8_t { kUnknown, kCw, kPhone, kOther };

// The last reading of the rig, handed over by the rig's own thread.
struct RigReading {
  // Counts the readings published; a new number is a new reading.
  std::uint64_t sequence = 0;
  // The requests carried out (or given up) before this reading was taken:
  // a reading with a smaller number than a request's predates it.
  std::uint64_t requestsDone = 0;
  // The last poll got an answer; hz and mode are then the rig's now.
  bool answering = false;
  std::int64_t hz = 0;  // the last frequency read (kept when it stops answering)
  RigMode mode = RigMode::kUnknown;
  std::string modeName;   // as the rig names it: "USB", "CW"
  std::string failure;    // why the rig does not answer; empty while it does
  std::string requestFailure;  // the last request the rig refused, and why
  std::uint64_t requestFailed = 0;  // that request's number
};

// The transceiver's CAT control. Nothing here waits for the rig: the backend
// talks to it on a thread of its own, requests are queued to that thread,
// and Reading() returns the last reading it handed over.
class Rig {
 public:
  virtual ~Rig() = default;
  // Starts on the rig (any rig before is let go). False when the model is
  // unknown or the rig cannot be driven at all; description then says why,
  // else it names the rig and its device ("NET rigctl, 127.0.0.1:4532").
  // Whether it answers shows in the readings that follow.
  virtual bool Open(const RigSettings& settings, std::string* description) = 0;
  // Lets the rig go: PTT released, the device closed. Safe to repeat.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual RigReading Reading() = 0;
  // Requests; each returns its number, which readings count in
  // requestsDone once it has been carried out.
  virtual std::uint64_t SetFrequency(std::int64_t hz) = 0;
  virtual std::uint64_t SetPtt(bool on) = 0;
  virtual std::uint64_t SendMorse(std::string_view text) = 0;
  // Stops the Morse being sent; Morse still queued is dropped first.
  virtual std::uint64_t StopMorse() = 0;
  virtual std::uint64_t SetKeyerSpeed(int wpm) = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  // Uniform integer in 0 .. bound-1 (0 when bound <= 0).
  virtual int Below(int bound) = 0;
};

class ExitHandler {
 public:
  virtual ~ExitHandler() = default;
  // Restores the terminal and ends the program.
  [[noreturn]] virtual void Exit(int code) = 0;
  // Restores the terminal, reports the message and ends with a non-zero code.
  [[noreturn]] virtual void Fatal(const std::string& message) = 0;
  // Lines (CP866) for standard output once the terminal is given back at the
  // next Exit: where the work is.
  virtual void SayAtExit(const std::string& lines) = 0;
};

struct Platform {
  Keyboard* keyboard = nullptr;
  Clock* clock = nullptr;
  FileSystem* files = nullptr;
  KeyingPort* port = nullptr;
  Speaker* speaker = nullptr;
  Random* random = nullptr;
  ExitHandler* exit = nullptr;
  Rig* rig = nullptr;  // none where no rig backend exists
};

// The installed services; the screen buffer and the heap budget are program
// logic and exist once.
Platform& Sys();
void InstallPlatform(const Platform& platform);
TextScreen& Screen();
HeapBudget& Heap();

// Convenience wrappers.
[[noreturn]] void ExitProgram(int code);
[[noreturn]] void FatalError(const std::string& message);
std::uint8_t ReadKey();
bool KeyPressed();
// Watches for the STOP key while it lives, with the Alt keys given
// (StopWatchKeys).
class StopWatch {
 public:
  StopWatch(std::vector<std::uint8_t> keptAltKeys, std::vector<std::uint8_t> escThenAltKeys)
      : before_(Sys().keyboard->WatchForStop(
            StopWatchKeys{true, std::move(keptAltKeys), std::move(escThenAltKeys)})) {}
  ~StopWatch() { Sys().keyboard->WatchForStop(before_); }
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

 private:
  StopWatchKeys before_;
};
// Waits the given number of milliseconds (deadline on the monotonic clock).
void DelayMs(int ms);
