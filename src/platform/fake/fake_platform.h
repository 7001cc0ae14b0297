// Fakes of every platform service, for tests: a virtual monotonic clock that
// moves only when the program waits, a script of keys, files in memory with
// failure injection, and a port and a speaker that record what they are
// given with its virtual time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

// Thrown by the fake exit handler: the program ended with this code.
struct ProgramExit {
  int code = 0;
  std::string message;  // the error report of a fatal end
};

// Thrown when the program waits for a key after the script has run out and
// the idle limit has passed.
struct ScriptExhausted {};

class FakeClock : public Clock {
 public:
  MonoNs Now() override { return now_; }
  CalendarDate Today() override;
  TimeOfDay Time() override;
  void SleepUntil(MonoNs deadline) override;
  // Records each change; realtime is granted unless refuseRealtime.
  bool StrictTiming(bool on) override;

  struct StrictChange {
    MonoNs at;
    bool on;
  };
  std::vector<StrictChange> strictChanges;
  bool strict = false;
  bool refuseRealtime = false;

  // Wall-clock start of virtual time 0.
  void SetStart(CalendarDate date, TimeOfDay time);
  void Advance(MonoNs ns) { now_ += ns; }
  void AdvanceTo(MonoNs t) {
    if (t > now_) now_ = t;
  }
  // Called by SleepUntil with the time before and the deadline.
  std::function<void(MonoNs from, MonoNs to)> onSleep;

 private:
  MonoNs now_ = 0;
  CalendarDate startDate_{2026, 12, 22};
  std::int64_t startCentis_ = 12LL * 360000;  // 12:00:00.00
};

class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}
  bool KeyPressed() override;
  bool WaitKeyUntil(MonoNs deadline) override;
  std::uint8_t ReadKey() override;
  StopWatchKeys WatchForStop(StopWatchKeys watch) override;
  bool ScreenHidden() override { return hidden && hidden(clock_.Now()); }

  // Queues codes that become available delayMs after the previous entry was
  // read (or after queuing, for the first).
  void Push(std::vector<std::uint8_t> codes, int delayMs = 0);
  // Queues Alt+key (its scan code) as a terminal gives it with the Meta
  // prefix: the same bytes as Esc and then the key `alone`, typed quickly.
  void PushJoined(std::uint8_t scan, std::vector<std::uint8_t> alone, int delayMs = 0);
  bool Empty() const { return script_.empty() && ready_.empty(); }
  std::size_t Pending() const { return script_.size() + ready_.size(); }
  // Virtual time the program may wait with an empty script before the run is
  // ended with ScriptExhausted.
  void SetIdleLimitMs(std::int64_t ms) { idleLimitNs_ = ms * kNsPerMs; }
  // Whether the screen cannot be seen at a virtual time (a terminal too
  // small); keys that come then are taken as the real keyboard takes them.
  std::function<bool(MonoNs)> hidden;
  // Whether the program watches for its STOP key now.
  bool Watching() const { return watch_.on; }
  // Called whenever the program waits for a key (between the dot units of a
  // message too), with the virtual time: a test reads the screen there.
  std::function<void(MonoNs now)> onWait;

 private:
  struct Entry {
    std::uint8_t code;
    MonoNs delay;
    bool joined = false;  // on the first code of a joined key
    std::vector<std::uint8_t> alone;
  };
  bool Due();
  void Arm();
  // Takes the due key into ready_ as the program gets it now; false when
  // there is none due.
  bool TakeDue();

  FakeClock& clock_;
  std::deque<Entry> script_;
  std::deque<std::uint8_t> ready_;
  std::optional<MonoNs> dueAt_;
  MonoNs idleLimitNs_ = 600LL * 1000 * kNsPerMs;
  std::optional<MonoNs> idleSince_;
  StopWatchKeys watch_;
};

class FakeFileSystem : public FileSystem {
 public:
  std::optional<std::string> ReadFile(std::string_view name, int* errorOut) override;
  bool Exists(std::string_view name) override;
  std::unique_ptr<OutputFile> Open(std::string_view name, Mode mode, IoStatus* status) override;
  IoStatus Rename(std::string_view from, std::string_view to) override;
  IoStatus Remove(std::string_view name) override;
  std::string ResolveName(std::string_view name) override;
  FolderLock LockFolder(std::string_view lockFile) override;

  // The folder's lock: when lockHolder is set another process holds it (and
  // wrote that text); lockError makes it impossible to take. lockedName is
  // the lock file of a lock taken.
  std::optional<std::string> lockHolder;
  int lockError = 0;
  std::string lockedName;

  // Direct access for tests (names as stored, matched without case).
  void Put(const std::string& name, const std::string& content);
  std::optional<std::string> Get(std::string_view name) const;
  std::vector<std::string> Names() const;

  // Failure injection: the hook sees the operation ("create", "append",
  // "write", "close", "rename", "remove", "read") and the file name and
  // returns an error code to fail it with, or 0.
  std::function<int(const std::string& op, const std::string& name)> failHook;
  // When set, writes beyond this many bytes in all files fail with ENOSPC.
  std::optional<std::size_t> diskCapacity;

 private:
  friend class FakeOutputFile;
  std::map<std::string, std::string>::iterator Find(std::string_view name);
  std::map<std::string, std::string>::const_iterator Find(std::string_view name) const;
  int Inject(const std::string& op, const std::string& name) const;
  std::size_t TotalBytes() const;

  std::map<std::string, std::string> files_;
};

// A keyer that takes text, keying what it is handed at its speed on the
// virtual clock, after its lead time when it starts from idle. It reports
// its progress as the test asks: a count of what is pending (a keyer chip's
// echo), only that it is done (a keying daemon's echo request), or nothing.
class FakeTextKeyer : public TextKeyer {
 public:
  explicit FakeTextKeyer(FakeClock& clock) : clock_(clock) {}
  bool Send(std::string_view elements) override;
  void Speed(int wpm) override;
  void PttLead(int ms) override;
  void Stop() override;
  void Poll() override {}
  int Pending() override;
  std::optional<bool> Done() override;
  bool Interrupted() override;
  std::string Trouble() override { return trouble; }
  std::string Describe() override { return description; }

  enum class Reports { kCount, kDone, kNothing };
  Reports reports = Reports::kCount;
  std::string trouble;
  std::string description = "keyer chip on /dev/ttyUSB1, version 23";
  // A paddle breaking in now: the keyer drops what it has.
  void BreakIn();

  struct Character {
    std::string elements;  // empty: a word space
    int wpm = 0;
    MonoNs handed = 0, start = 0, end = 0;
    bool cut = false;  // stopped while it was keyed
  };
  // What it keyed (or is still to key), in order.
  std::vector<Character> keyed;
  // Its settings and stops with their times: "speed 28", "lead 40", "stop".
  std::vector<std::pair<MonoNs, std::string>> log;
  // The most characters it ever held unsent, the one being keyed included.
  int mostHeld = 0;
  // The keyed text: letters, " " for a word space, "{wpm}" where the speed
  // changes, "[EF]" for two letters joined, "/" after a character cut off.
  std::string Text() const;
  // The key-down intervals of what it keyed.
  std::vector<std::pair<MonoNs, MonoNs>> KeyDowns() const;

 private:
  int Unsent() const;
  FakeClock& clock_;
  int wpm_ = 20;
  int leadMs_ = 0;
  bool interrupted_ = false;
};

class FakeKeyingPort : public KeyingPort {
 public:
  explicit FakeKeyingPort(FakeClock& clock) : clock_(clock), keyer(clock) {}
  bool Select(int port, std::string* notice) override;
  void Write(std::uint8_t value) override;
  // Recorded only: the fake is never held up, so the byte comes from Write.
  void ArmWrite(MonoNs deadline, std::uint8_t value) override { arms.push_back({deadline, value}); }
  void Disarm() override { disarms.push_back(clock_.Now()); }
  std::uint8_t ReadControl() override { return control_; }
  TextKeyer* Text() override { return textPort != 0 && selected == textPort ? &keyer : nullptr; }
  bool Failed() override { return failed_; }
  bool Reopen() override;

  struct Event {
    MonoNs at;
    std::uint8_t value;
  };
  std::string Device(int port) override {
    if (textPort != 0 && port == textPort) return "= " + keyer.description;
    return port >= 1 && port <= 6 ? devices[static_cast<std::size_t>(port - 1)] : std::string();
  }
  // A port the text keyer stands for is one the map names.
  bool Named(int port) override {
    return (textPort != 0 && port == textPort) || (port >= 1 && port <= 6 && named[static_cast<std::size_t>(port - 1)]);
  }
  // The ports the map of the ports names (besides the text keyer's).
  std::array<bool, 6> named{};

  std::vector<Event> writes;
  // The bytes armed (at: the deadline given) and the times of the disarms.
  std::vector<Event> arms;
  std::vector<MonoNs> disarms;
  std::array<std::string, 6> devices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                     "/dev/ttyS3", "/dev/parport0", "/dev/parport1"};
  int selected = 7;
  std::uint8_t control_ = 0xC4;
  bool failSelect = false;
  // A device pulled out: the next write fails (and is not recorded), and
  // Reopen finds nothing until it is plugged back in.
  bool unplugged = false;
  int reopens = 0;  // successful ones

 private:
  FakeClock& clock_;
  int asked_ = 7;  // the port last selected, opened or not
  bool failed_ = false;

 public:
  // The port (1..6) that stands for the text keyer; 0 for none.
  int textPort = 0;
  FakeTextKeyer keyer;
};

class FakeSpeaker : public Speaker {
 public:
  explicit FakeSpeaker(FakeClock& clock) : clock_(clock) {}
  void Sound(int hz) override;
  void NoSound() override;
  // Recorded with the time asked; ends when the clips' lengths have passed
  // on the virtual clock (a stop ends it at once).
  MonoNs Play(std::vector<SoundClip> clips) override;
  MonoNs StopPlaying() override;
  std::string Notice() override { return notice; }
  bool UseDevice(const std::string& name) override {
    device = name;
    return notice.empty();
  }
  std::string Device() override { return device; }
  bool BuiltWithSound() override { return builtWithSound; }

  struct Event {
    MonoNs at;
    int hz;  // 0 = silence
  };
  std::vector<Event> events;
  std::string notice;  // what Notice() gives, to show a machine without sound
  std::string device = "default";  // the last one asked for
  bool builtWithSound = true;

  struct Playback {
    MonoNs at = 0, end = 0;
    std::vector<SoundClip> clips;
    MonoNs stoppedAt = -1;  // when StopPlaying cut it short
  };
  std::vector<Playback> plays;
  bool Playing() const;

  void StartVoice(int voice, StationVoice v, MonoNs at) override;
  void StopVoice(int voice) override;
  void SetNoise(int level, int centreHz) override;
  // Every voice started, with the time its keying counts from; stoppedAt is
  // when it was cut short (by StopVoice or a new voice under its number).
  struct VoiceRecord {
    MonoNs at = 0;
    int voice = 0;
    StationVoice v;
    MonoNs stoppedAt = -1;
    MonoNs End() const { return stoppedAt >= 0 ? std::min(stoppedAt, at + v.Length()) : at + v.Length(); }
  };
  std::vector<VoiceRecord> voices;
  struct NoiseChange {
    MonoNs at = 0;
    int level = 0, centreHz = 0;
  };
  std::vector<NoiseChange> noise;

 private:
  FakeClock& clock_;
};

// A rig for tests: the test turns its dial (Tune), lets it stop and start
// answering, and reads the requests it was given with their virtual times.
// Requests are carried out at once, and a frequency set is what the next
// reading shows, unless the test holds them back (as a slow rig would).
class FakeRig : public Rig {
 public:
  explicit FakeRig(FakeClock& clock) : clock_(clock) {}
  bool Open(const RigSettings& settings, std::string* description) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  RigReading Reading() override;
  std::uint64_t SetFrequency(std::int64_t hz) override;
  std::uint64_t SetPtt(bool on) override;
  std::uint64_t SendMorse(std::string_view text) override;
  std::uint64_t StopMorse() override;
  std::uint64_t SetKeyerSpeed(int wpm) override;

  // A change of the rig at a virtual time, made when the program next reads
  // the rig from then on (changes in the order of their times).
  void At(MonoNs t, std::function<void(FakeRig&)> change);
  // The operator turns the dial or switches the mode: a new reading.
  void Tune(std::int64_t hz, RigMode mode = RigMode::kCw, std::string modeName = "CW");
  // The rig stops answering (the reading says why and keeps its last
  // frequency), or answers again.
  void StopAnswering(std::string why = "Communication timed out");
  void Answer();
  // Requests given while held wait until released, as on a slow rig; the
  // readings published meanwhile do not count them.
  bool holdRequests = false;
  void ReleaseRequests();

  struct Request {
    MonoNs at;
    std::string what;  // "freq 7010000", "ptt 1", "morse CQ", "stop", "wpm 28"
  };
  std::vector<Request> requests;
  std::vector<RigSettings> opened;  // the settings of every Open
  // What Open answers: false with this text when set (an unknown model).
  std::string refuseOpen;
  // Why its keyer refuses Morse, when set (not in CW, say).
  std::string refuseMorse;
  std::string description = "Dummy";

 private:
  std::uint64_t Take(std::string what, std::int64_t hz = 0);
  void Publish() { ++reading_.sequence; }

  FakeClock& clock_;
  bool open_ = false;
  RigReading reading_;
  std::multimap<MonoNs, std::function<void(FakeRig&)>> script_;
  std::uint64_t lastTicket_ = 0;
  std::vector<std::pair<std::uint64_t, std::int64_t>> held_;  // ticket, frequency (0: none)
};

class FakeRandom : public Random {
 public:
  int Below(int bound) override;
  // Values handed out in order (each taken modulo the bound); after them a
  // fixed pseudo-random sequence.
  std::deque<int> script;

 private:
  std::uint32_t state_ = 12345;
};

class FakeExit : public ExitHandler {
 public:
  [[noreturn]] void Exit(int code) override;
  [[noreturn]] void Fatal(const std::string& message) override;
  void SayAtExit(const std::string& lines) override { said = lines; }
  std::string said;  // what the program would write after the terminal
};

// Owns one of each fake and installs them; resets the screen and the heap.
class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  FakeClock clock;
  FakeKeyboard keyboard{clock};
  FakeFileSystem files;
  FakeKeyingPort port{clock};
  FakeSpeaker speaker{clock};
  FakeRig rig{clock};
  FakeRandom random;
  FakeExit exit;
};
