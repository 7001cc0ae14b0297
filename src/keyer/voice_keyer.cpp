#include "keyer/voice_keyer.h"

#include <algorithm>
#include <cstdlib>

#include "keyer/keyer_data.h"
#include "keyer/keyer_panels.h"
#include "keyer/morse_engine.h"
#include "keyer/voice_ptt.h"
#include "log/dupe_check.h"
#include "log/qso_state.h"
#include "platform/text_util.h"
#include "platform/wav_file.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

constexpr MonoNs kTickNs = 40 * kNsPerMs;
// Silence between the letters of a call, and between the call and the
// exchange.
constexpr int kLetterGapMs = 60;
constexpr int kWordGapMs = 300;
constexpr int kTrimMarginMs = 10;

SoundClip Silence(int ms) {
  constexpr int kRate = 8000;
  return SoundClip{kRate, std::vector<std::int16_t>(static_cast<std::size_t>(kRate * ms / 1000), 0)};
}

// The recording, or nothing; a file that is there but cannot be played is
// named on the status line.
std::optional<SoundClip> LoadClip(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const std::optional<std::string> bytes = Sys().files->ReadFile(name);
  if (!bytes) return std::nullopt;
  std::string why;
  std::optional<SoundClip> clip = ParseWav(*bytes, &why);
  if (!clip) ShowStatusNote(name.substr(name.rfind('/') + 1) + ": " + why);
  return clip;
}

// The other call as "@" sends it, and the sent exchange as "#" does
// (without the cut numbers: digits are spoken).
std::string OtherCall() { return Qso().CallField.empty() ? Shell().LastCall : Qso().CallField; }

std::string SentExchange() {
  const bool entryUsed = !Qso().CallField.empty() || !Qso().ExchangeField.empty();
  return entryUsed ? TheSettings().sentExchange : Shell().LastSentExchange;
}

// Something to say, and a recording for every character of it.
bool Speakable(std::string_view text) {
  bool any = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (LetterFileName(c).empty() || !Sys().files->Exists(LetterFileName(c))) return false;
    any = true;
  }
  return any;
}

bool PttLine() { return gKeyer.PortOpen || gKeyer.RigPtt; }

// Whether a request left during a message will play at once, so that PTT
// stays on for it.
bool RequestSpeaks(int r) {
  if ((r >= 1 && r <= kSlotTu) || r == kSlotCallAndReport) return VoiceSlotReady(r);
  return false;
}

// PTT on with its lead time, the clips played while the keys are handled,
// PTT off unless a queued request plays next.
void PlayClips(std::vector<SoundClip> clips) {
  const StopWatch stop(kSpeedKeysWhileSending, kAltKeysAfterStop);
  KeyerData& k = gKeyer;
  Clock& clock = *Sys().clock;
  SetSendingMark(true);
  // A PTT adapter pulled out and plugged in again is opened again here.
  BeginTransmission();
  if (PttLine()) RestartDelayChain();
  WritePort(k.TransmitByte);
  if (PttLine()) Delay(k.PttDelayUnits);
  DropPendingKey();
  ClearStopRequest();
  const MonoNs end = Sys().speaker->Play(std::move(clips));
  MonoNs tick = clock.Now() + kTickNs;
  while (!Qso().StopFlag && clock.Now() < end) {
    if (Sys().keyboard->WaitKeyUntil(std::min(end, tick))) {
      KeyWhileSounding();
      if (Qso().CallChanged) {
        ShowPartialMatches();
        CallChangeSeen();
      }
    }
    if (clock.Now() >= tick) {
      WaitTick();
      tick = std::max(tick + kTickNs, clock.Now());
    }
  }
  // Esc: the fade-out goes on the air before PTT is let go.
  if (Qso().StopFlag) clock.SleepUntil(Sys().speaker->StopPlaying());
  k.VoiceQueued = Qso().PendingKey;
  if (!RequestSpeaks(Qso().PendingKey)) {
    WritePort(k.IdleByte);
    SetSendingMark(false);
  }
}

// A message's files are read and parsed with strict time already on (the
// program made realtime where the system grants it), so that a busy machine
// does not hold up the start of a long recording; a message that does not
// play leaves it as it was.
class StrictWhileLoading {
 public:
  StrictWhileLoading() : was_(gKeyer.PttOn) {
    if (!was_) Sys().clock->StrictTiming(true);
  }
  ~StrictWhileLoading() {
    if (!was_ && !gKeyer.PttOn) Sys().clock->StrictTiming(false);
  }
  StrictWhileLoading(const StrictWhileLoading&) = delete;
  StrictWhileLoading& operator=(const StrictWhileLoading&) = delete;

 private:
  bool was_;
};

}  // namespace

bool VoiceKeyerOn() { return !CwMode() && LiveMode(); }

bool VoiceSlotReady(int slot) {
  if (slot == kSlotCallAndReport) return Speakable(OtherCall()) && Speakable(SentExchange());
  const std::string name = VoiceFileName(slot);
  return !name.empty() && Sys().files->Exists(name);
}

bool VoiceDupeReady() { return Speakable(OtherCall()); }

SoundClip TrimSilence(SoundClip clip) {
  const std::vector<std::int16_t>& s = clip.samples;
  int peak = 0;
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  // Below a fiftieth of the loudest sample (34 dB down) is the room.
  const int threshold = std::max(peak / 50, 64);
  const auto loud = [threshold](std::int16_t v) { return std::abs(static_cast<int>(v)) > threshold; };
  const auto first = std::find_if(s.begin(), s.end(), loud);
  if (first == s.end()) return clip;
  const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
  const std::ptrdiff_t margin = clip.rate * kTrimMarginMs / 1000;
  const std::ptrdiff_t from = std::max<std::ptrdiff_t>(first - s.begin() - margin, 0);
  const std::ptrdiff_t to = std::min<std::ptrdiff_t>(last - s.begin() + margin, static_cast<std::ptrdiff_t>(s.size()));
  clip.samples = std::vector<std::int16_t>(s.begin() + from, s.begin() + to);
  return clip;
}

std::optional<std::vector<SoundClip>> SpokenText(std::string_view text) {
  std::vector<SoundClip> clips;
  bool wordGap = false;
  for (char c : text) {
    if (c == ' ') {
      wordGap = true;
      continue;
    }
    std::optional<SoundClip> letter = LoadClip(LetterFileName(c));
    if (!letter) return std::nullopt;
    if (!clips.empty()) clips.push_back(Silence(wordGap ? kWordGapMs : kLetterGapMs));
    clips.push_back(TrimSilence(std::move(*letter)));
    wordGap = false;
  }
  if (clips.empty()) return std::nullopt;
  return clips;
}

void PlayVoiceSlot(int slot) {
  if (!VoiceSlotReady(slot)) return;
  const StrictWhileLoading strict;
  if (slot == kSlotCallAndReport) {
    if (auto clips = SpokenText(OtherCall() + " " + SentExchange())) PlayClips(std::move(*clips));
    return;
  }
  if (std::optional<SoundClip> clip = LoadClip(VoiceFileName(slot))) PlayClips({std::move(*clip)});
}

void PlayVoiceDupeAnswer() {
  const StrictWhileLoading strict;
  std::optional<std::vector<SoundClip>> clips = SpokenText(OtherCall());
  if (!clips) return;
  if (std::optional<SoundClip> before = LoadClip(VoiceFileName(8))) {
    clips->push_back(Silence(kWordGapMs));
    clips->push_back(std::move(*before));
  }
  PlayClips(std::move(*clips));
}

void SelectVoicePtt() {
  KeyerData& k = gKeyer;
  k.VoicePtt = VoicePttSetting();
  if (k.VoicePtt == kVoicePttVox) return;

  const int r = NextFormRow();
  const int bar = Shell().BarColour;
  OpenWindow(5, r, 17, r, bar, kWhite);
  Screen().Write("  PTT     :");
  OpenWindow(17, r, 76, r, bar, kWhite);
  std::string notice;
  if (k.VoicePtt == kVoicePttRig) {
    Screen().Write(" rig");
    k.RigPtt = PttRigReady(&notice);
  } else {
    Screen().Write(PortName[static_cast<std::size_t>(k.VoicePtt)]);
    if (!SetKeyingPort(k.VoicePtt, &notice)) {
      const std::size_t split = notice.find("; ");
      notice = notice.substr(0, split);
      if (notice.empty()) notice = "cannot be opened";
    } else {
      notice.clear();
    }
  }
  // A line that cannot be used leaves the transmitter to its VOX, which the
  // end of the row says whatever the length of the reason.
  const std::string sound = Sys().speaker->Notice();
  Screen().TextColor(kYellow);
  if (!notice.empty()) {
    Screen().Write("  " + Cut(notice, 45) + ": VOX");
  } else if (!sound.empty()) {
    Screen().Write("  " + Cut(sound, 50));
  }
}
