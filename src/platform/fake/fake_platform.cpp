/*
 * Stands in for the real machine with in-memory devices that share one virtual clock, so a run can
 * be replayed exactly. Keys, rig changes and random numbers are taken from scripts filled in
 * beforehand, while port writes, keyed characters, sounds and rig requests are recorded with their
 * virtual times for later inspection. Sleeping and waiting for a key advance the clock; the other
 * devices just read it. Files live in a map, their names matched regardless of case. FakePlatform
 * installs the whole set when constructed, so it must exist before program code uses the platform,
 * and uninstalls it when destroyed.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cerrno>
#include <strings.h>

#include "platform/key_decoder.h"
#include "platform/morse_text.h"

namespace {

// Comparing the lengths first keeps a name from matching a longer one that begins with it, and
// keeps strncasecmp inside both views, which need not end in a null.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// --- clock ---------------------------------------------------------------

void FakeClock::SetStart(CalendarDate date, TimeOfDay time) {
  // Virtual time 0 becomes this moment; keep the current offset running.
  startDate_ = date;
  // The virtual time already elapsed is subtracted here because Today and Time add it back. With 5
  // s elapsed and a start of 00:00:02 this gives 200 - 500 = -300 hundredths.
  startCentis_ = ((time.hour * 60LL + time.minute) * 60 + time.second) * 100 + time.hundredths -
                 now_ / (10 * kNsPerMs);
  // A negative start moves to the day before: -300 becomes 8639700, 8640000 being the hundredths
  // in a day. Today then finds (8639700 + 500) / 8640000 = 1 day to step forward, and Time the
  // remainder 200, the requested 00:00:02.
  while (startCentis_ < 0) {
    startCentis_ += 8640000;
    // Step the start date back one day.
    if (--startDate_.day < 1) {
      if (--startDate_.month < 1) {
        startDate_.month = 12;
        --startDate_.year;
      }
      // Looked up only after month and year are settled, since the length of the new month depends
      // on both: the day before 1 March 2024 is the 29th.
      startDate_.day = DaysInMonth(startDate_.year, startDate_.month);
    }
  }
}

CalendarDate FakeClock::Today() {
  // The date is worked out afresh from startDate_ at each call, so a midnight passed while the
  // clock advances needs no handling elsewhere.
  std::int64_t days = (startCentis_ + now_ / (10 * kNsPerMs)) / 8640000;
  CalendarDate d = startDate_;
  while (days-- > 0) {
    if (++d.day > DaysInMonth(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  return d;
}

TimeOfDay FakeClock::Time() {
  // Hundredths since midnight: 4530050 is 12 hours (4320000), 35 minutes (210000) and 50
  // hundredths, so 12:35:00.50.
  const std::int64_t c = (startCentis_ + now_ / (10 * kNsPerMs)) % 8640000;
  TimeOfDay t;
  t.hour = static_cast<int>(c / 360000);
  t.minute = static_cast<int>(c / 6000 % 60);
  t.second = static_cast<int>(c / 100 % 60);
  t.hundredths = static_cast<int>(c % 100);
  return t;
}

void FakeClock::SleepUntil(MonoNs deadline) {
  // The hook runs before the clock moves, so it still sees the time at which the sleep began.
  if (onSleep) onSleep(now_, deadline);
  AdvanceTo(deadline);
}

bool FakeClock::StrictTiming(bool on) {
  // Only a change of state is recorded; asking again for the current state leaves no entry. The
  // wish is kept in strict even when refuseRealtime makes the answer false.
  if (on != strict) strictChanges.push_back({now_, on});
  strict = on;
  return on && !refuseRealtime;
}

// --- keyboard --------------------------------------------------------------

void FakeKeyboard::Push(std::vector<std::uint8_t> codes, int delayMs) {
  bool first = true;
  for (std::uint8_t c : codes) {
    // The delay belongs to the first code alone; the rest of the batch follows without a pause.
    script_.push_back(Entry{c, first ? delayMs * kNsPerMs : 0, false, {}});
    first = false;
  }
  Arm();
}

void FakeKeyboard::Arm() {
  // A delay counts from the moment its entry is armed at the front of the script, not from the
  // Push, so delays of successive keys add up. An entry already armed keeps its due time.
  if (!dueAt_ && !script_.empty()) dueAt_ = clock_.Now() + script_.front().delay;
}

bool FakeKeyboard::Due() {
  Arm();
  return dueAt_ && clock_.Now() >= *dueAt_;
}

void FakeKeyboard::PushJoined(std::uint8_t scan, std::vector<std::uint8_t> alone, int delayMs) {
  // The pair forms one key: a 0 carrying the delay and the joined mark, then the scan code.
  // TakeDue takes both together, so nothing may be queued between them.
  script_.push_back(Entry{0, delayMs * kNsPerMs, true, std::move(alone)});
  script_.push_back(Entry{scan, 0, false, {}});
  Arm();
}

StopWatchKeys FakeKeyboard::WatchForStop(StopWatchKeys watch) {
  // Installs the new watch and hands back the previous one, which lets a caller restore it
  // afterwards.
  std::swap(watch, watch_);
  return watch;
}

bool FakeKeyboard::TakeDue() {
  // The loop goes on when Deliver returns no codes for a key, so true always means that a code is
  // waiting in ready_.
  while (ready_.empty() && Due()) {
    // One key: a character, or 0 and its scan code.
    DecodedKey key;
    key.escJoined = script_.front().joined;
    key.alone = script_.front().alone;
    // A 0 that is the last entry is taken alone, as there is no scan code to go with it.
    const std::size_t n = script_.front().code == 0 && script_.size() >= 2 ? 2 : 1;
    for (std::size_t i = 0; i < n; ++i) {
      key.codes.push_back(script_.front().code);
      script_.pop_front();
    }
    // Clearing the due time lets the next Due arm the following entry from now; clearing the idle
    // start gives a fresh idle allowance after each key.
    dueAt_.reset();
    idleSince_.reset();
    const std::vector<std::uint8_t> codes = key.Deliver(watch_, ScreenHidden());
    ready_.insert(ready_.end(), codes.begin(), codes.end());
  }
  return !ready_.empty();
}

// Polling does not move the clock, so a key still to come is seen only after something else has
// advanced the time.
bool FakeKeyboard::KeyPressed() { return TakeDue(); }

bool FakeKeyboard::WaitKeyUntil(MonoNs deadline) {
  if (onWait) onWait(clock_.Now());
  for (;;) {
    if (TakeDue()) return true;
    if (script_.empty()) {
      if (!idleSince_) idleSince_ = clock_.Now();
      // With the script empty, waits add up in virtual time across calls. Once idleLimitNs_ is
      // reached the exception ends a program that would otherwise wait forever for input.
      if (clock_.Now() - *idleSince_ >= idleLimitNs_) throw ScriptExhausted{};
      clock_.AdvanceTo(deadline);
      return false;
    }
    // dueAt_ is set here: TakeDue has just armed the front entry. A key due exactly at the
    // deadline is still delivered.
    if (*dueAt_ > deadline) {
      clock_.AdvanceTo(deadline);
      return false;
    }
    clock_.AdvanceTo(*dueAt_);
  }
}

std::uint8_t FakeKeyboard::ReadKey() {
  // There is no deadline, so the clock jumps straight to the next key, and an empty script throws
  // at once.
  while (!TakeDue()) {
    Arm();
    if (script_.empty()) throw ScriptExhausted{};
    clock_.AdvanceTo(*dueAt_);
  }
  const std::uint8_t code = ready_.front();
  ready_.pop_front();
  Arm();
  return code;
}

// --- files -----------------------------------------------------------------

class FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(FakeFileSystem& fs, std::string name) : fs_(fs), name_(std::move(name)) {}
  IoStatus Write(std::string_view bytes) override {
    if (closed_) return {EBADF, "write"};
    // An injected failure comes before the capacity check and stores nothing, unlike a full disk,
    // which keeps part of the bytes.
    if (int e = fs_.Inject("write", name_)) return {e, "write"};
    if (fs_.diskCapacity && fs_.TotalBytes() + bytes.size() > *fs_.diskCapacity) {
      // A full disk takes what fits, as a real one does.
      const std::size_t room = *fs_.diskCapacity > fs_.TotalBytes() ? *fs_.diskCapacity - fs_.TotalBytes() : 0;
      // The capacity covers all files together: with 100 allowed and 95 used, a write of 10 bytes
      // stores 5 and reports ENOSPC.
      fs_.Find(name_)->second.append(bytes.substr(0, room));
      return {ENOSPC, "write"};
    }
    fs_.Find(name_)->second.append(bytes);
    return {};
  }
  IoStatus Close() override {
    if (closed_) return {};
    closed_ = true;
    if (int e = fs_.Inject("close", name_)) return {e, "close"};
    return {};
  }

 private:
  FakeFileSystem& fs_;
  std::string name_;
  bool closed_ = false;
};

std::map<std::string, std::string>::iterator FakeFileSystem::Find(std::string_view name) {
  // The map orders names by exact spelling, so its own lookup would miss a name in another case;
  // hence the scan.
  for (auto it = files_.begin(); it != files_.end(); ++it)
    if (SameName(it->first, name)) return it;
  return files_.end();
}

std::map<std::string, std::string>::const_iterator FakeFileSystem::Find(std::string_view name) const {
  for (auto it = files_.begin(); it != files_.end(); ++it)
    if (SameName(it->first, name)) return it;
  return files_.end();
}

int FakeFileSystem::Inject(const std::string& op, const std::string& name) const {
  return failHook ? failHook(op, name) : 0;
}

std::size_t FakeFileSystem::TotalBytes() const {
  std::size_t n = 0;
  for (const auto& [k, v] : files_) n += v.size();
  return n;
}

std::optional<std::string> FakeFileSystem::ReadFile(std::string_view name, int* errorOut) {
  if (errorOut) *errorOut = 0;
  auto it = Find(name);
  if (it == files_.end()) return std::nullopt;
  if (int e = Inject("read", it->first)) {
    if (errorOut) *errorOut = e;
    return std::nullopt;
  }
  return it->second;
}

bool FakeFileSystem::Exists(std::string_view name) { return Find(name) != files_.end(); }

std::string FakeFileSystem::ResolveName(std::string_view name) {
  auto it = Find(name);
  return it == files_.end() ? std::string(name) : it->first;
}

std::unique_ptr<OutputFile> FakeFileSystem::Open(std::string_view name, Mode mode, IoStatus* status) {
  const std::string actual = ResolveName(name);
  const char* op = mode == Mode::kCreate ? "create" : "append";
  // Asked before the map is touched, so a create that fails leaves the old contents in place.
  if (int e = Inject(op, actual)) {
    if (status) *status = {e, op};
    return nullptr;
  }
  auto it = Find(actual);
  if (it == files_.end()) {
    files_[actual] = "";
  } else if (mode == Mode::kCreate) {
    it->second.clear();
  }
  if (status) *status = {};
  return std::make_unique<FakeOutputFile>(*this, actual);
}

IoStatus FakeFileSystem::Rename(std::string_view from, std::string_view to) {
  auto src = Find(from);
  if (src == files_.end()) return {ENOENT, "rename"};
  if (int e = Inject("rename", src->first)) return {e, "rename"};
  std::string content = std::move(src->second);
  files_.erase(src);
  // The target is sought only after the source is erased, so a rename that changes nothing but
  // case takes the new spelling. Another existing target is overwritten and keeps its own
  // spelling.
  auto dst = Find(to);
  if (dst != files_.end()) {
    dst->second = std::move(content);
  } else {
    files_[std::string(to)] = std::move(content);
  }
  return {};
}

IoStatus FakeFileSystem::Remove(std::string_view name) {
  auto it = Find(name);
  if (it == files_.end()) return {ENOENT, "remove"};
  if (int e = Inject("remove", it->first)) return {e, "remove"};
  files_.erase(it);
  return {};
}

FolderLock FakeFileSystem::LockFolder(std::string_view lockFile) {
  FolderLock result;
  if (lockHolder) {
    result.holder = *lockHolder;
  } else if (lockError != 0) {
    result.error = lockError;
  } else {
    result.held = true;
    lockedName = std::string(lockFile);
  }
  return result;
}

void FakeFileSystem::Put(const std::string& name, const std::string& content) {
  auto it = Find(name);
  // Erasing first makes the new spelling of the name replace the old one.
  if (it != files_.end()) files_.erase(it);
  files_[name] = content;
}

std::optional<std::string> FakeFileSystem::Get(std::string_view name) const {
  auto it = Find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeFileSystem::Names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : files_) out.push_back(k);
  return out;
}

// --- port, speaker, random, exit --------------------------------------------

bool FakeKeyingPort::Select(int port, std::string* notice) {
  // The port asked for is remembered even when opening fails and selected falls back to 7, because
  // Reopen goes back to it.
  asked_ = port;
  failed_ = false;
  if (textPort != 0 && port == textPort) {
    selected = port;
    if (notice) *notice = keyer.trouble.empty() ? "" : "COM" + std::to_string(port) + " (" + keyer.description + "): " + keyer.trouble;
    return keyer.trouble.empty();
  }
  if ((failSelect || unplugged) && port != 7) {
    if (notice) *notice = "port cannot be opened";
    selected = 7;
    failed_ = true;
    return false;
  }
  selected = port;
  return true;
}

void FakeKeyingPort::Write(std::uint8_t value) {
  // After a failure, writes are dropped without a record until Reopen or a new Select clears the
  // mark.
  if (failed_) return;
  if (unplugged) {
    failed_ = true;
    selected = 7;
    return;
  }
  writes.push_back({clock_.Now(), value});
}

bool FakeKeyingPort::Reopen() {
  if (!failed_) return selected != 7;
  if (unplugged || failSelect || asked_ < 1 || asked_ > 6) return false;
  failed_ = false;
  selected = asked_;
  ++reopens;
  return true;
}

// --- text keyer ------------------------------------------------------------

bool FakeTextKeyer::Send(std::string_view elements) {
  const MonoNs now = clock_.Now();
  const bool idle = keyed.empty() || keyed.back().end <= now;
  // The lead applies only when the keyer is idle; otherwise the character starts where the last
  // one ends. A unit is 1200 ms divided by the speed, 60 ms at 20 wpm.
  const MonoNs start = idle ? now + leadMs_ * kNsPerMs : keyed.back().end;
  const MonoNs unit = 1200 * kNsPerMs / wpm_;
  keyed.push_back({std::string(elements), wpm_, now, start, start + MorseUnits(elements) * unit, false});
  mostHeld = std::max(mostHeld, Unsent());
  return true;
}

void FakeTextKeyer::Speed(int wpm) {
  wpm_ = wpm;
  log.emplace_back(clock_.Now(), "speed " + std::to_string(wpm));
}

void FakeTextKeyer::PttLead(int ms) {
  leadMs_ = ms;
  log.emplace_back(clock_.Now(), "lead " + std::to_string(ms));
}

void FakeTextKeyer::Stop() {
  const MonoNs now = clock_.Now();
  while (!keyed.empty() && keyed.back().start >= now) keyed.pop_back();
  // Characters not yet begun are gone by now; the one being sent is shortened to this moment and
  // marked cut. The keyer then counts as idle, so the next Send has its lead again.
  if (!keyed.empty() && keyed.back().end > now) {
    keyed.back().end = now;
    keyed.back().cut = true;
  }
  log.emplace_back(now, "stop");
}

void FakeTextKeyer::BreakIn() {
  Stop();
  interrupted_ = true;
}

int FakeTextKeyer::Unsent() const {
  int n = 0;
  for (const Character& c : keyed) n += c.end > clock_.Now() ? 1 : 0;
  return n;
}

int FakeTextKeyer::Pending() { return reports == Reports::kCount ? Unsent() : -1; }

std::optional<bool> FakeTextKeyer::Done() {
  if (reports == Reports::kNothing) return std::nullopt;
  return Unsent() == 0;
}

bool FakeTextKeyer::Interrupted() {
  // Reading the mark clears it, so each break-in is reported once.
  const bool was = interrupted_;
  interrupted_ = false;
  return was;
}

std::string FakeTextKeyer::Text() const {
  std::string out;
  int wpm = 0;
  for (const Character& c : keyed) {
    if (c.elements.empty()) {
      out += ' ';
    } else {
      // The speed is shown where it differs from that of the last character that was no blank, as
      // in "{20}CQ {25}T"; a character cut short is followed by a slash.
      if (c.wpm != wpm) out += "{" + std::to_string(c.wpm) + "}";
      wpm = c.wpm;
      const char letter = MorseLetter(c.elements);
      out += letter != 0 ? std::string(1, letter) : "[" + MorseMerge(c.elements) + "]";
    }
    if (c.cut) out += '/';
  }
  return out;
}

std::vector<std::pair<MonoNs, MonoNs>> FakeTextKeyer::KeyDowns() const {
  std::vector<std::pair<MonoNs, MonoNs>> out;
  for (const Character& c : keyed) {
    const MonoNs unit = 1200 * kNsPerMs / c.wpm;
    MonoNs t = c.start;
    for (char e : c.elements) {
      // Each element is a digit giving its length in units, followed by one unit of silence. At 20
      // wpm "13" is down for 0-60 ms and 120-300 ms; a cut character ends at its shortened end.
      const MonoNs up = std::min(t + (e - '0') * unit, c.end);
      if (t >= c.end) break;
      out.emplace_back(t, up);
      t = up + unit;
    }
  }
  return out;
}

void FakeSpeaker::Sound(int hz) { events.push_back({clock_.Now(), hz}); }
void FakeSpeaker::NoSound() { events.push_back({clock_.Now(), 0}); }

bool FakeRig::Open(const RigSettings& settings, std::string* desc) {
  opened.push_back(settings);
  if (!refuseOpen.empty()) {
    open_ = false;
    if (desc) *desc = refuseOpen;
    return false;
  }
  open_ = true;
  if (desc) *desc = description + (settings.device.empty() ? "" : ", " + settings.device);
  return true;
}

RigReading FakeRig::Reading() {
  // Scripted changes take effect only when a reading is asked for, earliest first. Each is removed
  // before it runs, so it may itself schedule another with At.
  while (!script_.empty() && script_.begin()->first <= clock_.Now()) {
    auto change = std::move(script_.begin()->second);
    script_.erase(script_.begin());
    change(*this);
  }
  return reading_;
}

void FakeRig::At(MonoNs t, std::function<void(FakeRig&)> change) { script_.emplace(t, std::move(change)); }

std::uint64_t FakeRig::Take(std::string what, std::int64_t hz) {
  requests.push_back({clock_.Now(), std::move(what)});
  const std::uint64_t ticket = ++lastTicket_;
  // A held request is recorded and has its ticket, but is not reported done until ReleaseRequests.
  if (holdRequests) {
    held_.push_back({ticket, hz});
    return ticket;
  }
  // A rig that is not answering keeps its frequency, yet the ticket still completes.
  if (hz > 0 && reading_.answering) reading_.hz = hz;
  reading_.requestsDone = ticket;
  Publish();
  return ticket;
}

void FakeRig::ReleaseRequests() {
  holdRequests = false;
  for (const auto& [ticket, hz] : held_) {
    if (hz > 0 && reading_.answering) reading_.hz = hz;
    reading_.requestsDone = ticket;
  }
  held_.clear();
  Publish();
}

std::uint64_t FakeRig::SetFrequency(std::int64_t hz) { return Take("freq " + std::to_string(hz), hz); }
std::uint64_t FakeRig::SetPtt(bool on) { return Take(on ? "ptt 1" : "ptt 0"); }
std::uint64_t FakeRig::SendMorse(std::string_view text) {
  const std::uint64_t ticket = Take("morse " + std::string(text));
  if (!refuseMorse.empty()) {
    reading_.requestFailure = "send Morse: " + refuseMorse;
    // The failure carries the ticket of this request, so it can be told from earlier ones.
    reading_.requestFailed = ticket;
  }
  return ticket;
}
std::uint64_t FakeRig::StopMorse() { return Take("stop"); }
std::uint64_t FakeRig::SetKeyerSpeed(int wpm) { return Take("wpm " + std::to_string(wpm)); }

void FakeRig::Tune(std::int64_t hz, RigMode mode, std::string modeName) {
  reading_.answering = true;
  reading_.failure.clear();
  reading_.hz = hz;
  reading_.mode = mode;
  reading_.modeName = std::move(modeName);
  Publish();
}

void FakeRig::StopAnswering(std::string why) {
  reading_.answering = false;
  reading_.failure = std::move(why);
  Publish();
}

void FakeRig::Answer() {
  reading_.answering = true;
  reading_.failure.clear();
  Publish();
}

MonoNs FakeSpeaker::Play(std::vector<SoundClip> clips) {
  // A playback still running is ended first, so recorded plays never overlap.
  StopPlaying();
  const MonoNs now = clock_.Now();
  MonoNs length = 0;
  for (const SoundClip& c : clips) length += c.Length();
  plays.push_back({now, now + length, std::move(clips)});
  return now + length;
}

MonoNs FakeSpeaker::StopPlaying() {
  const MonoNs now = clock_.Now();
  if (Playing()) {
    plays.back().stoppedAt = now;
    plays.back().end = now;
  }
  return now;
}

void FakeSpeaker::StartVoice(int voice, StationVoice v, MonoNs at) {
  StopVoice(voice);
  voices.push_back({at, voice, std::move(v)});
}

void FakeSpeaker::StopVoice(int voice) {
  const MonoNs now = clock_.Now();
  // A voice due to start later is stopped too, since only its end is compared with now; one
  // already finished keeps its negative stoppedAt.
  for (VoiceRecord& r : voices)
    if (r.voice == voice && r.stoppedAt < 0 && r.at + r.v.Length() > now) r.stoppedAt = now;
}

void FakeSpeaker::SetNoise(int level, int centreHz) { noise.push_back({clock_.Now(), level, centreHz}); }

bool FakeSpeaker::Playing() const { return !plays.empty() && plays.back().end > clock_.Now(); }

int FakeRandom::Below(int bound) {
  if (bound <= 0) return 0;
  if (!script.empty()) {
    const int v = script.front();
    script.pop_front();
    // Scripted values are brought into 0 to bound - 1, negative ones included: for a bound of 5, 7
    // gives 2 and -1 gives 4.
    return ((v % bound) + bound) % bound;
  }
  state_ = state_ * 1103515245u + 12345u;
  // The lowest bits of such a generator repeat quickly, so they are shifted out.
  return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(bound));
}

// Throwing instead of ending the process hands the exit code to whoever runs the program.
void FakeExit::Exit(int code) { throw ProgramExit{code, {}}; }
void FakeExit::Fatal(const std::string& message) { throw ProgramExit{1, message}; }

// --- the whole set ----------------------------------------------------------

FakePlatform::FakePlatform() {
  InstallPlatform(Platform{&keyboard, &clock, &files, &port, &speaker, &random, &exit, &rig});
  Screen().Reset();
  Heap().Reset();
}

// The installed pointers refer to members of this object, so they are withdrawn before the members
// go.
FakePlatform::~FakePlatform() { InstallPlatform(Platform{}); }
