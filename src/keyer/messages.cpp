#include "keyer/messages.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/keyer_panels.h"
#include "keyer/morse_engine.h"
#include "keyer/status_line.h"
#include "keyer/text_keying.h"
#include "keyer/voice_keyer.h"
#include "log/entry_line.h"
#include "log/qso_state.h"
#include "platform/file_replace.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_lines.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

constexpr std::string_view kFileName = "Texts.lst";
constexpr std::size_t kLinesRead = 25;
constexpr std::size_t kTextLength = 255;
constexpr std::size_t kExchangeLength = 8;
constexpr int kEditedSlots = 20;

// The number is the array index itself and is not checked here; MessageSlot is the entry that
// checks its range.
std::string& Slot(int n) { return gKeyer.MessageSlots[static_cast<std::size_t>(n)]; }

std::string TrimRight(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

void RebuildInsSlot() { Assign(Slot(kSlotCallAndReport), Slot(5) + " " + Slot(kSlotExchange), kMessageLength); }

// One line of Texts.lst: "F" n, anything, ":" text; a leading "S" (Shift)
// adds 10. Returns the slot (0 when the line is not a message line).
int ParseMessageLine(const std::string& line, std::string* text) {
  const std::size_t f = line.find('F');
  const std::size_t colon = line.find(':');
  if (f == std::string::npos || colon == std::string::npos || colon <= f) return 0;
  std::size_t stop = f + 1;
  int n = 0, digits = 0;
  while (stop < colon && IsDecimalDigit(line[stop])) {
    if (digits++ < 2) n = n * 10 + (line[stop] - '0');
    ++stop;
  }
  if (line[0] == 'S') n += 10;
  if (n < 1 || n > kEditedSlots) return 0;
  std::string rest = line.substr(stop + 1);
  const std::size_t first = rest.find_first_not_of(' ');
  *text = Cut(first == std::string::npos ? std::string_view() : std::string_view(rest).substr(first), kMessageLength);
  return n;
}

void MessageFileMissing() {
  OpenWindow(15, 8, 44, 11, Shell().PanelColour, Shell().TextColour);
  TextScreen& s = Screen();
  s.WriteLn("File \"Texts.lst\" is not found");
  s.WriteLn("(needed only for  CW sending)");
  s.WriteLn(" OK ?    Any key to continue,");
  s.Write("        \"Alt+X\" to EXIT...");
  if (ReadKey() == 0 && ReadKey() == key::kAltX) QuitAtStartUp();
  s.ClrScr();
}

std::string MessageFileText() {
  std::string out;
  auto line = [&out](std::string_view label, std::string_view text) {
    out.append(label).append(text).append("\r\n");
  };
  for (int n = 1; n <= 20; ++n) {
    std::string label(n <= 10 ? "F" : "Shift+F");
    label.append(std::to_string(n <= 10 ? n : n - 10)).append(":  ");
    line(label, Slot(n));
  }
  line(" + : ", Slot(kSlotTu));
  line(" - : ", Slot(kSlotMinus));
  line(" \\ : ", Slot(kSlotBackslash));
  line("Ins = ", Slot(kSlotCallAndReport));
  const std::string rule(54, '_');
  line(rule, "");
  line("", "");
  line("$ = Own CallSign,  @ = Other station,  # = Sent Number", "");
  line(rule, "");
  return out;
}

[[noreturn]] void MessageFileFailed(const IoStatus& status) {
  FatalError("Cannot write " + std::string(kFileName) + ": " + status.operation + " failed: " +
             std::strerror(status.error) + " (I/O error " + std::to_string(status.error) + ")");
}

// Written beside the old file and renamed over it, so that a failed write
// leaves the old messages in place.
void WriteMessageFile() {
  FileSystem& fs = *Sys().files;
  const IoStatus status = ReplaceFile(fs, fs.ResolveName(kFileName), MessageFileText());
  if (!status.ok()) MessageFileFailed(status);
}

// Tested after upper-casing. The pause mark "%" is not accepted from the keyboard; CutExchange
// puts it in.
bool Insertable(std::uint8_t c) {
  return c == ' ' || c == '$' || c == '#' || c == '@' || c == '+' || c == '-' || (c >= '/' && c <= '9') ||
         (c >= '?' && c <= 'Z') || (c >= 128 && c <= 239);
}

// The macro sign stays in the text and the insertion follows it; whatever passes 255 characters is
// cut from the end.
void InsertAfter(std::string& t, std::size_t i, std::string_view inserted) {
  t.insert(i + 1, inserted);
  if (t.size() > kTextLength) t.resize(kTextLength);
}

int SpeedIndex() { return TheSettings().speedIndex; }

// The speed of the words after a space with half-baud sending: six steps
// faster.
int FastStepOf(int step) { return gKeyer.HalfBaudOn && step > 6 ? step - 6 : step; }

// A request queued during the message that sends at once, so PTT stays on
// for it; a request with nothing to send (the comma, or Enter in the MIRO
// style) must not leave the transmitter on.
bool QueuedRequestSends() {
  const std::uint8_t p = Qso().PendingKey;
  return !(p == 0 || p == 24 || ((p == 20 || p == 30) && !gKeyer.VolaStyle));
}

// The byte written straight after what t[i] sends (i = -1: after the PTT
// lead): a key-down when a character of the default case below follows,
// past speed marks and the marks of expanded macros, which send nothing;
// PTT off at the end of the message unless a request queued meanwhile keeps
// it on; -1 when a wait (a word space, a pause) or the other call comes
// first.
int ByteAfterText(const std::string& t, std::ptrdiff_t i) {
  if (i < 0 && t.empty()) return -1;
  std::size_t at = static_cast<std::size_t>(i + 1);
  while (at < t.size() && (t[at] == '+' || t[at] == '-' || t[at] == '#' || t[at] == '$')) ++at;
  if (at >= t.size()) return QueuedRequestSends() ? -1 : gKeyer.IdleByte;
  const char next = t[at];
  if (next == ' ' || next == '@' || next == '%') return -1;
  return KeysElements(static_cast<unsigned char>(next)) ? gKeyer.KeyDownByte : -1;
}

// then: the byte written at the end of the last unit (-1: none known).
void WaitUnits(int count, int step, int then = -1) {
  for (int i = 0; i < count; ++i) DelayThenWrite(DotUnits(step), i + 1 < count ? -1 : then);
}

// The other call, read afresh before each character, so that corrections
// typed meanwhile reach the characters not yet sent.
void KeyCallField(bool poll) {
  for (std::size_t j = 0; !Qso().StopFlag; ++j) {
    const std::string& call = Qso().CallField;
    if (j >= call.size()) break;
    // The call as it is when the character's gap ends: corrections typed
    // meanwhile count.
    const auto after = [j] {
      const std::string& now = Qso().CallField;
      return j + 1 < now.size() && KeysElements(static_cast<unsigned char>(now[j + 1])) ? gKeyer.KeyDownByte : -1;
    };
    if (const int entry = MorseEntry(static_cast<unsigned char>(call[j]))) KeyCharacter(entry, poll, after);
  }
}

void ExpandMacros(std::string& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '$') InsertAfter(t, i, TrimRight(TheSettings().ownCall));
    if (t[i] == '#') InsertAfter(t, i, CutExchange());
  }
}

}  // namespace

void ReadMessageFile() {
  for (auto& slot : gKeyer.MessageSlots) slot.clear();
  const std::optional<std::string> content = Sys().files->ReadFile(kFileName);
  if (!content) {
    MessageFileMissing();
    return;
  }
  const std::vector<std::string> lines = SplitTextLines(*content);
  for (std::size_t i = 0; i < lines.size() && i < kLinesRead; ++i) {
    std::string text;
    // When two lines name the same slot, the later one wins.
    if (const int n = ParseMessageLine(lines[i], &text)) Slot(n) = text;
  }
  // The "+", "-", backslash and backquote messages are fixed.
  constexpr std::array<std::string_view, 4> kFixed = {"TU $", "TU #", "?", "?"};
  for (std::size_t i = 0; i < kFixed.size(); ++i) gKeyer.MessageSlots[21 + i].assign(kFixed[i]);
  RebuildInsSlot();
}

// The view points into the slot itself, so it must not be kept across a change of that slot.
std::string_view MessageSlot(int slot) {
  if (slot < 1 || slot > kMessageSlotCount) return {};
  return Slot(slot);
}

void EditMessages() {
  TextScreen& s = Screen();
  OpenWindow(56, 1, 80, 4, Shell().BarColour, kWhite);
  WriteAt(6, 1, "EDIT CW MESSAGES:");
  OpenWindow(56, 2, 80, 21, Shell().TextColour, Shell().BarColour);
  for (int n = 1; n <= 10; ++n) WriteAt(2, n, " F" + std::to_string(n));
  for (int n = 1; n <= 10; ++n) WriteAt(1, n + 10, " SF" + std::to_string(n));
  SelectWindow(62, 3, 80, 22);
  for (int n = 2; n <= kEditedSlots; ++n) WriteAt(1, n - 1, Slot(n));

  int n = 1;
  for (bool finish = false; !finish;) {
    const int editing = n;
    std::string copy = Slot(editing);
    std::size_t cursor = copy.size() + 1;
    while (n == editing && !finish) {
      SelectWindow(62, editing + 1, 80, editing + 1);
      s.ClrScr();
      s.Write(copy);
      s.GotoXY(static_cast<int>(cursor), 1);
      const std::uint8_t c = static_cast<std::uint8_t>(UpCase(static_cast<char>(ReadKey())));
      if (c != 0) {
        if (Insertable(c)) {
          if (copy.size() < kMessageLength) copy.insert(cursor++ - 1, 1, static_cast<char>(c));
        } else if (c == key::kBackspace) {
          if (cursor > 1) copy.erase(--cursor - 1, 1);
        } else if (c == key::kEnter || c == key::kEsc) {
          finish = true;
        }
        continue;
      }
      const std::uint8_t scan = ReadKey();
      switch (scan) {
        case key::kAltT:
        case key::kAltX: finish = true; break;
        case key::kUp:
          if (n > 1) --n;
          break;
        case key::kDown:
          if (n < kEditedSlots) ++n;
          break;
        case key::kCtrlHome:
        case key::kCtrlPgUp: n = 1; break;
        case key::kCtrlEnd:
        case key::kCtrlPgDn: n = kEditedSlots; break;
        default: LineCursorKey(scan, copy, cursor); break;
      }
    }
    Slot(editing) = TrimRight(copy);
  }

  RebuildInsSlot();
  WriteMessageFile();

  OpenWindow(56, 2, 80, 20, Shell().PanelColour, Shell().TextColour);
  OpenWindow(56, 1, 80, 1, Shell().BarColour, Shell().TextColour);
  s.Write("            Alt+H = HELP");
  // The editor covered the half-baud notice; the mode itself is still on.
  ClearStatusLine(layout::kStatusLine.x1);
  ReturnToEntryField();
}

std::string CutExchange() {
  const ContestSettings& st = TheSettings();
  const bool entryUsed = !Qso().CallField.empty() || !Qso().ExchangeField.empty();
  const std::string number = TrimRight(Cut(entryUsed ? st.sentExchange : Shell().LastSentExchange, kExchangeLength));
  std::string out;
  for (char c : number) {
    if (c == '0') {
      c = st.cutZero;
    } else if (c == '1') {
      c = st.cutOne;
    } else if (c == '9') {
      c = st.cutNine;
    } else if (IsCapitalLatin(c) && !out.empty() && IsDecimalDigit(out.back())) {
      // A pause between the number and the locator.
      out += '%';
    }
    out += c;
  }
  return Cut(out, kExchangeLength);
}

void SendText(std::string_view text, bool poll) {
  if (!CwMode() || text.empty() || TheSettings().operatingMode == kWritelog) return;
  KeyerData& k = gKeyer;
  const StopWatch stop(k.SenderMessage ? kSenderAltKeys : kSpeedKeysWhileSending,
                       k.SenderMessage ? std::vector<std::uint8_t>{} : kAltKeysAfterStop);
  std::string t = Cut(text, kTextLength);
  ++k.MessagesSent;
  // Shown while the keys are handled; the keyboard sender's own label stays.
  const bool mark = poll && !k.SenderMessage;
  if (mark) SetSendingMark(true);

  BeginTransmission();
  RestartDelayChain();
  WritePort(k.TransmitByte);
  // A keyer that takes text spends its own lead time.
  if (TextKeyerTakes()) {
    TextMessageStart();
  } else {
    DelayThenWrite(k.PttDelayUnits, ByteAfterText(t, -1));
  }
  if (t.find("TEST") != std::string::npos || t.find("WSEM") != std::string::npos) {
    SetCqMode(true);
    SetExchangeStep(0);
  } else if (t.find("DE") != std::string::npos) {
    SetCqMode(false);
    SetExchangeStep(1);
  }
  DropPendingKey();
  ExpandMacros(t);

  k.CurrentStep = SpeedIndex();
  k.FastStep = FastStepOf(SpeedIndex());
  ClearStopRequest();

  for (std::size_t i = 0; i < t.size() && !Qso().StopFlag; ++i) {
    const char x = t[i];
    switch (x) {
      case ' ': {
        k.CurrentStep = SpeedIndex();
        if (TextKeyerSends()) {
          TextWordSpace(poll);
        } else {
          WaitUnits(2, SpeedIndex(), ByteAfterText(t, static_cast<std::ptrdiff_t>(i)));
        }
        const char next = i + 1 < t.size() ? t[i + 1] : '\0';
        if (next != '+' && next != '-') k.CurrentStep = k.FastStep;
        break;
      }
      case '@':
        if (Qso().CallField.empty()) {
          InsertAfter(t, i, TrimRight(Shell().LastCall));
        } else {
          KeyCallField(poll);
        }
        break;
      case '#':
      case '$':
        if (i > 0 && t[i - 1] == ' ') k.CurrentStep = SpeedIndex();
        break;
      case '%':
        if (TextKeyerSends()) {
          TextWordSpace(poll);
        } else {
          WaitUnits(3, k.CurrentStep, ByteAfterText(t, static_cast<std::ptrdiff_t>(i)));
        }
        break;
      case '+': k.CurrentStep = k.CurrentStep > 6 ? k.CurrentStep - 6 : 1; break;
      case '-': k.CurrentStep = k.CurrentStep >= 17 ? 22 : k.CurrentStep + 6; break;
      default:
        if (const int entry = MorseEntry(static_cast<unsigned char>(x))) KeyCharacter(entry, poll, [&t, i] { return ByteAfterText(t, static_cast<std::ptrdiff_t>(i)); });
        break;
    }
  }

  // A keyer that takes text is waited for, unless the next message follows
  // straight on.
  if (TextKeyerSends() && !Qso().StopFlag) TextFinish(poll, &QueuedRequestSends);
  Sys().speaker->NoSound();
  // PTT stays on only for a queued request that sends at once, and the mark
  // with it.
  if (!QueuedRequestSends()) {
    WritePort(k.IdleByte);
    if (mark) SetSendingMark(false);
  }
}

void SendSlot(int slot) {
  // A phone run plays the slot's recording instead.
  if (VoiceKeyerOn()) {
    PlayVoiceSlot(slot);
    return;
  }
  SendText(MessageSlot(slot), true);
}

void FollowSpeedChange() {
  gKeyer.CurrentStep = SpeedIndex();
  gKeyer.FastStep = FastStepOf(SpeedIndex());
}
