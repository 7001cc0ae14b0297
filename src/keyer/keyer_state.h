// State of the keyer room: the Morse engine, the messages and the
// operating styles. One struct, reset in one call.
// The other rooms read it through Keyer() and change it through the
// keyer room's functions; the writable record is keyer_data.h's,
// which only the room's own modules and the tests include.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"

// The words-per-minute figure shown for each speed step (index = step 1..25,
// index 0 unused); a lower step is a faster speed.
inline constexpr std::array<std::string_view, 26> SpeedLabels = {
    "",   "60", "56", "52", "48", "46", "44", "42", "40", "38", "36", "34", "32", "30",
    "28", "26", "24", "22", "20", "18", "16", "14", "12", "10", "8",  "6"};
inline constexpr int kFastestSpeedStep = 1;
inline constexpr int kSlowestSpeedStep = 25;
// A step of the keyer's speed or of the simulated stations': one step
// faster or slower, or only showing the speed (the numbers are those the
// tests have always passed).
enum SpeedStep : int { kSpeedShow = 0, kSpeedFaster = 1, kSpeedSlower = 2 };

// Morse patterns: entry 1..89, each digit one element and its key-down
// length in dot units ("1" dot, "3" dash); an empty entry keys nothing.
inline constexpr int kMorseEntries = 89;
inline constexpr std::size_t kMessageLength = 18;
inline constexpr int kMessageSlotCount = 25;
inline constexpr int kSidetoneHz = 544;

// The Alt keys answered while a message, the automatic CQ or a simulated
// station sounds, though the terminal may have made them of Esc and a key
// pressed quickly. The speed keys step the speed at once, the sending going
// on. Alt+W (it clears the contact), Alt+X and Alt+S (carried out when the
// sending ends) come after an Esc, since the same bytes are Esc, the STOP
// key, and a letter: the sending stops, and the Alt key is carried out. Any
// other such key is Esc and then the key typed.
inline const std::vector<std::uint8_t> kSpeedKeysWhileSending = {key::kAltF9, key::kAltF10};
inline const std::vector<std::uint8_t> kAltKeysAfterStop = {key::kAltW, key::kAltX, key::kAltS};
// In the keyboard sender, where nothing is keyed but what is typed, Alt+K
// ends the sender as Esc does, Alt+Q and Alt+X let the transmitter go while
// they ask, and the speed keys step the speed: all come as they are.
inline const std::vector<std::uint8_t> kSenderAltKeys = {key::kAltK, key::kAltQ, key::kAltX, key::kAltF9,
                                                         key::kAltF10};

// The message slots: 1..10 the function keys, 11..20 Shift with them, then
// the slots of the entry line's keys. A request left by a key pressed while
// a message is sent (QsoData::PendingKey) is the slot it sends, or
// kRequestEnter; the message file and the tests name the numbers.
inline constexpr int kSlotCqCall = 1;          // F1
inline constexpr int kSlotExchange = 2;        // F2
inline constexpr int kSlotOwnCall = 4;         // F4, S&P
inline constexpr int kSlotCallQuery = 6;       // F6, the call asked again
inline constexpr int kSlotNumberQuery = 7;     // F7, the exchange asked again
inline constexpr int kSlotDupe = 8;            // F8
inline constexpr int kSlotCqAgain = 9;         // F9, the second call for callers
inline constexpr int kSlotAutoCq = 10;         // F10, the automatic CQ's call
inline constexpr int kLastKeySlot = 20;        // Shift+F10
inline constexpr int kSlotTu = 21;             // "+": the contact closed
inline constexpr int kSlotMinus = 22;          // "-"
inline constexpr int kSlotBackslash = 23;      // "\"
inline constexpr int kSlotComma = 24;          // ",": queued while sending, it does nothing
inline constexpr int kSlotCallAndReport = 25;  // Ins: the other call and the sent exchange
inline constexpr int kRequestEnter = 30;       // Enter pressed while sending

// Where the contact being worked stands in the operating styles
// (KeyerData::CwState). The trainer's station answers the odd states; the
// tests name the numbers.
enum CwStateCode : int {
  kCwIdle = 0,              // nothing waits for an answer
  kCwCqCalled = 1,          // CQ sent: a caller gives its call
  kCwCallerHeard = 2,       // the caller gave its call (or asked again)
  kCwReportSent = 3,        // its call and the exchange sent: it gives its own
  kCwReportHeard = 4,       // it gave its exchange (or did not copy, S&P)
  kCwStationCalled = 5,     // S&P: the own call sent to the station
  kCwStationAnswered = 6,   // it answered with the own call and its exchange
  kCwClosingSent = 7,       // the exchange or "-" sent: it closes or asks again
  kCwLoggedNextCaller = 8,  // logged with "+" in a CQ: the next caller comes
};

struct KeyerData {
  // A CwStateCode.
  int CwState = kCwIdle;
  // Calling CQ (true) or search and pounce (false).
  bool CqMode = false;
  // Enter sends the message that fits the contact (VOLA) or only moves
  // between the fields (MIRO).
  bool VolaStyle = false;
  // Half-baud sending: the first word of a message goes faster.
  bool HalfBaudOn = false;
  bool AutoCqRunning = false;
  // The sidetone on the speaker (Ctrl+S in the entry line, the keyboard
  // sender and the port step of the setup).
  bool SidetoneOn = true;
  // The help panel covers the band summary; HelpPage is the first help line
  // shown less one (0, 16 or 32).
  bool HelpShown = false;
  int HelpPage = 0;

  // Built once at start-up (index 0 unused).
  std::array<std::string, kMorseEntries + 1> MorseTable{};
  // Length of one dot unit in delay units (1 ms each) for speed steps 1..25
  // (index 0 unused); filled by the speed check.
  std::array<std::uint16_t, 26> DotTable{};
  // Hundredths of a second that a delay of 3000 units took (300 when exact).
  std::uint16_t MeasuredCentis = 300;
  // The PTT lead time and the auto-CQ pause step, scaled by the calibration.
  std::uint32_t PttDelayUnits = 0;
  int AutoCqPauseSec = 2;
  std::uint32_t AutoCqStepUnits = 0;

  // The keying port: the three bytes written to its register (transmitter
  // off; PTT on with the key up; PTT on with the key down). PortOpen is
  // false for NONE and for a port that could not be opened: nothing is
  // written then.
  bool PortOpen = false;
  std::uint8_t IdleByte = 0;
  std::uint8_t TransmitByte = 2;
  std::uint8_t KeyDownByte = 3;
  // The transmitter was last switched to transmit or key down.
  bool PttOn = false;
  // PTT is the rig's (Hamlib's set_ptt), switched with the port's bytes.
  bool RigPtt = false;

  // The voice keyer of a phone run: which line keys the transmitter for a
  // message (voice_ptt.h: none, the transmitter's VOX does; 1..4 the RTS
  // line of COM1..COM4; the rig), and the request a key left while the last
  // message played, which is carried out after it.
  int VoicePtt = 0;
  std::uint8_t VoiceQueued = 0;
  // The port chosen is a device (COM1-LPT2): when it is not open (it failed
  // in use, or could not be opened) it is tried again each time the
  // transmitter goes on.
  bool PortWanted = false;
  int PortChosen = 7;  // 1..7, as SetKeyingPort was given it
  // What the status line says of the port: nothing, that it was lost, or
  // that it is back (until the next transmission).
  enum class PortNote { kNone, kLost, kBack };
  PortNote PortNotice = PortNote::kNone;

  // The port stands for a keyer that takes text (Ports.ini): messages are
  // handed to it a character or two ahead instead of keyed on the lines.
  bool TextPort = false;
  // What was handed to it and is not known sent yet, with the program's own
  // estimate of when each character is keyed (it follows the keyer's
  // reports where the keyer gives them, and sounds the sidetone by it).
  struct HandedCharacter {
    std::string elements;  // empty for a word space
    MonoNs start = 0, end = 0, unit = 0;
  };
  std::deque<HandedCharacter> Handed;
  // The estimated end of the last character handed over.
  MonoNs TextEnd = 0;
  // The speed last given to it; 0 gives it again with the next character.
  int TextWpm = 0;
  // The program's sidetone sounding for a handed character.
  bool TextToneOn = false;
  // The keyer's trouble as the status line shows it.
  std::string TextTroubleShown;
  // The keyer was lost during this message: the program times the rest.
  bool TextLost = false;

  // The deadline the last delay ran to: the dot units of a message follow
  // one another on it, so the work between units does not add up.
  MonoNs DelayDeadline = 0;
  bool DelayDeadlineSet = false;

  // Message slots 1..25 (index 0 unused), each up to 18 characters.
  std::array<std::string, kMessageSlotCount + 1> MessageSlots{};
  // The speed steps of the message being sent: the one in use, and the one
  // words after a space go at with half-baud sending.
  int CurrentStep = 14;
  int FastStep = 14;

  // Messages sent so far (the trainer listens for new ones).
  long MessagesSent = 0;

  // A note on the status line that goes by itself at this time (none
  // while no note is shown).
  std::optional<MonoNs> StatusNoteUntil;

  // The keys pressed while something sounded that the sending does not take
  // but the key map does: carried out in order through the key map when the
  // sending ends (Esc drops them).
  struct WaitingKey {
    bool extended = false;
    std::uint8_t code = 0;
  };
  std::deque<WaitingKey> WaitingKeys;
  // A message of the keyboard sender goes out (a slot, "DE $"), and the keys
  // read meanwhile (an extended key as 0 and its scan code), which the
  // sender takes when it is over; Esc or Alt+K among them stopped it.
  bool SenderMessage = false;
  std::deque<std::uint8_t> SenderTypedAhead;
  // The name of the key that left the request in PendingKey.
  std::string RequestKeyName;
  // A message with the keys handled meanwhile goes out; the sending mark
  // stands in the place of the sender's label.
  bool SendingMarkOn = false;
  bool MarkShown = false;
};

const KeyerData& Keyer();
void ResetKeyerData();

// What the other rooms change of the keyer's state.
// The sidetone on the speaker on or off (Ctrl+S).
void SwitchSidetone(bool on);
// The keys waiting for the end of the sending are dropped (Esc).
void DropWaitingKeys();
// Where the contact stands (a CwStateCode), as the trainer's station moves
// it with its answers or leaves it idle.
void SetContactState(int state);
// The contact in the entry line was logged or cleared: after a "+" that
// logged in a CQ the next caller comes, as after a CQ; otherwise nothing
// waits for an answer.
void ContactLogged();
// Enter sends the message that fits the contact (VOLA) or only moves
// between the fields (MIRO): switched over.
void ToggleVolaStyle();
// A key was read: the automatic CQ has ended.
void EndAutoCq();
// Half-baud sending off (a phone run has none).
void HalfBaudOff();
// The help panel was drawn over (the message editor took the screen).
void HelpCovered();
// The help shows again from its first page.
void HelpFromFirstPage();
