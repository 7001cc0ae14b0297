/*
 * Feeds KeyDecoder the bytes that terminals send and compares the DOS key codes that come out. The
 * table kCases drives four of the tests: each row in one read, each row byte by byte, all rows
 * joined, and each row under different watches. Bytes go in through Feed with a time, and Expire
 * settles what was still waiting for more. Results are taken either as plain codes with HasCode
 * and PopCode, or as a DecodedKey with HasKey and PopKey, whose Deliver chooses the codes by the
 * StopWatchKeys and by whether the screen is hidden. The tests pass the time in themselves, so
 * nothing sleeps.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/keys.h"

namespace {

using Codes = std::vector<std::uint8_t>;

// An extended DOS key is two codes, a 0 and then the scan code: X(59), which is F1, gives {0, 59}.
Codes X(std::uint8_t scan) { return {0, scan}; }
// A plain key is one code, the character itself in the DOS code page: C(0x80) is the Cyrillic
// capital A.
Codes C(std::uint8_t ch) { return {ch}; }
// For input that must give no code at all, such as a key release or a character the code page
// lacks.
const Codes kNothing;

// One row of the table. The terminal and key texts only label a failure. The bytes are a
// std::string because a row may hold a NUL, as Ctrl+@ does. An empty sending means the same as
// codes, so a row cannot say that a key gives nothing only while the program sends.
struct Case {
  const char* terminal;
  const char* key;
  std::string bytes;
  Codes codes;
  // What the program gets while it sends, where that differs: an Esc the
  // terminal joined to the key after it (the Meta prefix) is given back as
  // Esc, its STOP key, and then the key on its own.
  Codes sending = {};
};

// What each terminal sends for a key, and the DOS codes the program must get.
const std::vector<Case> kCases = {
    // xterm and VTE (TERM=xterm-256color), normal and application cursor mode.
    {"xterm", "F1", "\x1bOP", X(59)},
    {"xterm", "F2", "\x1bOQ", X(60)},
    {"xterm", "F3", "\x1bOR", X(61)},
    {"xterm", "F4", "\x1bOS", X(62)},
    {"xterm", "F5", "\x1b[15~", X(63)},
    {"xterm", "F6", "\x1b[17~", X(64)},
    {"xterm", "F7", "\x1b[18~", X(65)},
    {"xterm", "F8", "\x1b[19~", X(66)},
    {"xterm", "F9", "\x1b[20~", X(67)},
    {"xterm", "F10", "\x1b[21~", X(68)},
    {"xterm", "F11", "\x1b[23~", X(key::kF11)},
    {"xterm", "F12", "\x1b[24~", X(key::kF12)},
    {"xterm", "Shift+F1", "\x1b[1;2P", X(key::ShiftF(1))},
    {"xterm", "Shift+F4", "\x1b[1;2S", X(key::ShiftF(4))},
    {"xterm", "Shift+F5", "\x1b[15;2~", X(key::ShiftF(5))},
    {"xterm", "Shift+F10", "\x1b[21;2~", X(key::ShiftF(10))},
    {"xterm", "Alt+F1", "\x1b[1;3P", X(key::kAltF1)},
    {"xterm", "Alt+F2", "\x1b[1;3Q", X(key::kAltF2)},
    {"xterm", "Alt+F9", "\x1b[20;3~", X(key::kAltF9)},
    {"xterm", "Alt+F10", "\x1b[21;3~", X(key::kAltF10)},
    {"xterm", "Ctrl+F9", "\x1b[20;5~", X(key::kCtrlF9)},
    {"xterm", "Ctrl+F10", "\x1b[21;5~", X(key::kCtrlF10)},
    {"xterm", "Ctrl+Shift+F9 counts as Ctrl", "\x1b[20;6~", X(key::kCtrlF9)},
    {"xterm", "Up", "\x1b[A", X(key::kUp)},
    {"xterm", "Down", "\x1b[B", X(key::kDown)},
    {"xterm", "Right", "\x1b[C", X(key::kRight)},
    {"xterm", "Left", "\x1b[D", X(key::kLeft)},
    {"xterm", "Up, application mode", "\x1bOA", X(key::kUp)},
    {"xterm", "Left, application mode", "\x1bOD", X(key::kLeft)},
    {"xterm", "Shift+Up is Up", "\x1b[1;2A", X(key::kUp)},
    {"xterm", "Home", "\x1b[H", X(key::kHome)},
    {"xterm", "End", "\x1b[F", X(key::kEnd)},
    {"xterm", "Home, application mode", "\x1bOH", X(key::kHome)},
    {"xterm", "End, application mode", "\x1bOF", X(key::kEnd)},
    {"xterm", "Ctrl+Home", "\x1b[1;5H", X(key::kCtrlHome)},
    {"xterm", "Ctrl+End", "\x1b[1;5F", X(key::kCtrlEnd)},
    {"xterm", "Ctrl+Left", "\x1b[1;5D", X(key::kCtrlLeft)},
    {"xterm", "Ctrl+Right", "\x1b[1;5C", X(key::kCtrlRight)},
    {"xterm", "Ctrl+Up", "\x1b[1;5A", X(key::kCtrlUp)},
    {"xterm", "PgUp", "\x1b[5~", X(key::kPgUp)},
    {"xterm", "PgDn", "\x1b[6~", X(key::kPgDn)},
    {"xterm", "Ctrl+PgUp", "\x1b[5;5~", X(key::kCtrlPgUp)},
    {"xterm", "Ctrl+PgDn", "\x1b[6;5~", X(key::kCtrlPgDn)},
    {"xterm", "Ins", "\x1b[2~", X(key::kIns)},
    {"xterm", "Del", "\x1b[3~", X(key::kDel)},
    {"xterm", "Shift+Tab", "\x1b[Z", X(key::kShiftTab)},
    {"xterm", "Alt+x", "\x1bx", X(key::kAltX), {key::kEsc, 'x'}},
    {"xterm", "Alt+Shift+X", "\x1bX", X(key::kAltX), {key::kEsc, 'X'}},
    {"xterm", "Alt+q", "\x1bq", X(key::kAltQ), {key::kEsc, 'q'}},
    {"xterm", "Alt+1", "\x1b" "1", X(key::kAlt1), {key::kEsc, '1'}},
    {"xterm", "Alt+9", "\x1b" "9", X(key::kAlt9), {key::kEsc, '9'}},
    {"xterm", "Alt+0", "\x1b" "0", X(key::kAlt0), {key::kEsc, '0'}},
    {"xterm", "Alt+Enter", "\x1b\r", X(28), {key::kEsc, key::kEnter}},
    {"xterm", "Alt+Backspace", "\x1b\x7f", X(14), {key::kEsc, key::kBackspace}},
    {"xterm", "Ctrl+Enter, modifyOtherKeys", "\x1b[27;5;13~", C(key::kCtrlEnter)},
    {"xterm", "Ctrl+Enter as Ctrl+J", "\n", C(key::kCtrlEnter)},
    {"xterm", "Enter", "\r", C(key::kEnter)},
    {"xterm", "Backspace (DEL)", "\x7f", C(key::kBackspace)},
    {"xterm", "Backspace (BS)", "\b", C(key::kBackspace)},
    {"xterm", "Tab", "\t", C(key::kTab)},
    {"xterm", "Ctrl+C", "\x03", C(key::kCtrlC)},
    {"xterm", "Ctrl+S", "\x13", C(key::kCtrlS)},
    {"xterm", "Ctrl+@ (NUL) is not a lone 0", std::string(1, '\0'), X(3)},
    {"xterm", "keypad Enter", "\x1bOM", C(key::kEnter)},
    {"xterm", "keypad +", "\x1bOk", C('+')},
    {"xterm", "keypad 7", "\x1bOw", C('7')},
    {"xterm", "typed text", "cq ua3a", {'c', 'q', ' ', 'u', 'a', '3', 'a'}},

    // tmux 3.3a, inner TERM=xterm-256color or screen, as measured.
    {"tmux", "F1", "\x1bOP", X(key::F(1))},
    {"tmux", "F11", "\x1b[23~", X(key::kF11)},
    {"tmux", "Shift+F1", "\x1b[1;2P", X(key::ShiftF(1))},
    {"tmux", "Shift+F10", "\x1b[21;2~", X(key::ShiftF(10))},
    {"tmux", "Alt+F1", "\x1b[1;3P", X(key::kAltF1)},
    {"tmux", "Alt+F9", "\x1b[20;3~", X(key::kAltF9)},
    {"tmux", "Ctrl+F9", "\x1b[20;5~", X(key::kCtrlF9)},
    {"tmux", "Ctrl+PgUp", "\x1b[5;5~", X(key::kCtrlPgUp)},
    {"tmux", "Ctrl+Home", "\x1b[1;5H", X(key::kCtrlHome)},
    {"tmux", "Home", "\x1b[1~", X(key::kHome)},
    {"tmux", "End", "\x1b[4~", X(key::kEnd)},
    {"tmux", "Up", "\x1b[A", X(key::kUp)},
    {"tmux", "Ins", "\x1b[2~", X(key::kIns)},
    {"tmux", "Del", "\x1b[3~", X(key::kDel)},
    {"tmux", "Shift+Tab", "\x1b[Z", X(key::kShiftTab)},
    {"tmux", "Alt+X", "\x1bx", X(key::kAltX), {key::kEsc, 'x'}},
    {"tmux", "Enter", "\r", C(key::kEnter)},
    {"tmux", "Ctrl+J", "\n", C(key::kCtrlEnter)},

    // The Linux console (TERM=linux).
    {"linux", "F1", "\x1b[[A", X(key::F(1))},
    {"linux", "F2", "\x1b[[B", X(key::F(2))},
    {"linux", "F5", "\x1b[[E", X(key::F(5))},
    {"linux", "F6", "\x1b[17~", X(key::F(6))},
    {"linux", "F12 (also Shift+F2)", "\x1b[24~", X(key::kF12)},
    {"linux", "Shift+F3", "\x1b[25~", X(key::ShiftF(3))},
    {"linux", "Shift+F4", "\x1b[26~", X(key::ShiftF(4))},
    {"linux", "Shift+F5", "\x1b[28~", X(key::ShiftF(5))},
    {"linux", "Shift+F6", "\x1b[29~", X(key::ShiftF(6))},
    {"linux", "Shift+F7", "\x1b[31~", X(key::ShiftF(7))},
    {"linux", "Shift+F8", "\x1b[32~", X(key::ShiftF(8))},
    {"linux", "Shift+F9", "\x1b[33~", X(key::ShiftF(9))},
    {"linux", "Shift+F10", "\x1b[34~", X(key::ShiftF(10))},
    {"linux", "Home", "\x1b[1~", X(key::kHome)},
    {"linux", "End", "\x1b[4~", X(key::kEnd)},
    {"linux", "keypad 5", "\x1b[G", X(76)},

    // rxvt-unicode.
    {"rxvt", "Home", "\x1b[7~", X(key::kHome)},
    {"rxvt", "End", "\x1b[8~", X(key::kEnd)},
    {"rxvt", "Ctrl+PgUp", "\x1b[5^", X(key::kCtrlPgUp)},
    {"rxvt", "Ctrl+PgDn", "\x1b[6^", X(key::kCtrlPgDn)},
    {"rxvt", "Ctrl+Home", "\x1b[7^", X(key::kCtrlHome)},
    {"rxvt", "Shift+F11", "\x1b[23$", X(135)},
    {"rxvt", "Alt+F1 (ESC before the key)", "\x1b\x1b[11~", X(key::kAltF1), {key::kEsc, 0, key::F(1)}},
    {"rxvt", "Alt+F9", "\x1b\x1b[20~", X(key::kAltF9), {key::kEsc, 0, key::F(9)}},
    {"rxvt", "Ctrl+Left", "\x1bOd", X(key::kCtrlLeft)},
    {"rxvt", "Shift+Up is Up", "\x1b[a", X(key::kUp)},

    // kitty and other CSI-u keyboards.
    {"kitty", "Ctrl+Enter", "\x1b[13;5u", C(key::kCtrlEnter)},
    {"kitty", "Enter", "\x1b[13u", C(key::kEnter)},
    {"kitty", "Esc", "\x1b[27u", C(key::kEsc)},
    {"kitty", "Backspace", "\x1b[127u", C(key::kBackspace)},
    {"kitty", "Shift+Tab", "\x1b[9;2u", X(key::kShiftTab)},
    {"kitty", "Alt+x", "\x1b[120;3u", X(key::kAltX)},
    {"kitty", "Ctrl+s", "\x1b[115;5u", C(key::kCtrlS)},
    {"kitty", "Shift+a", "\x1b[97;2u", C('A')},
    {"kitty", "F3", "\x1b[13~", X(key::F(3))},
    {"kitty", "Alt+F2", "\x1b[1;3Q", X(key::kAltF2)},
    {"kitty", "Alt+Ch (Russian layout)", "\x1b[1095;3u", X(key::kAltX)},
    {"kitty", "key release", "\x1b[97;1:3u", kNothing},
    {"kitty", "private-use functional key", "\x1b[57399u", kNothing},

    // UTF-8 input: Russian letters become CP866, the rest is dropped.
    {"utf8", "Cyrillic capital A", "А", C(0x80)},
    {"utf8", "Cyrillic capital Ya", "Я", C(0x9F)},
    {"utf8", "Cyrillic small a", "а", C(0xA0)},
    {"utf8", "Cyrillic small er", "р", C(0xE0)},
    {"utf8", "Cyrillic small ya", "я", C(0xEF)},
    {"utf8", "Yo", "Ё", C(0xF0)},
    {"utf8", "yo", "ё", C(0xF1)},
    {"utf8", "word", "Привет", {0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2}},
    {"utf8", "numero sign is in the code page", "№", C(0xFC)},
    {"utf8", "euro sign is not", "€", kNothing},
    {"utf8", "a-umlaut is not", "ä", kNothing},
    {"utf8", "emoji is not", "\xF0\x9F\x98\x80", kNothing},
    {"utf8", "Alt+Ch is Alt+X", "\x1bч", X(key::kAltX), {key::kEsc, 0xE7}},
    {"utf8", "Alt+Shift+Ch is Alt+X", "\x1bЧ", X(key::kAltX), {key::kEsc, 0x97}},
    {"utf8", "Alt+Yo is Alt+backquote", "\x1bё", X(41), {key::kEsc, 0xF1}},
    {"utf8", "stray continuation byte", "\x80" "a", C('a')},
    {"utf8", "invalid byte", "\xFF" "a", C('a')},
    {"utf8", "broken sequence keeps the next byte", "\xD0(", C('(')},
    {"utf8", "overlong slash", "\xE0\x80\xAF", kNothing},

    // Sequences no key of the program makes: swallowed whole, no garbage.
    {"unknown", "unknown number", "\x1b[99~z", C('z')},
    {"unknown", "device attributes report", "\x1b[?1;2cz", C('z')},
    {"unknown", "cursor position report", "\x1b[12;40Rz", C('z')},
    {"unknown", "too many parameters", "\x1b[1;2;3;4;5Az", C('z')},
    {"unknown", "intermediate byte", "\x1b[1 qz", C('z')},
    {"unknown", "unknown SS3 final", "\x1bOzz", C('z')},
    {"unknown", "Ctrl+Alt+A counts as Alt+A", "\x1b\x01", X(key::kAltA), {key::kEsc, 1}},
    {"unknown", "Alt with a key DOS has no code for", "\x1b[1;3Ez", C('z')},
    {"unknown", "broken off by a control byte", "\x1b[1;\x03", C(key::kCtrlC)},
    {"unknown", "broken off by another sequence", "\x1b[1\x1b[A", X(key::kUp)},
    {"unknown", "huge number", "\x1b[99999999999999999~z", C('z')},
    {"unknown", "two keys in one read", "\x1b[A\x1bOB", {0, key::kUp, 0, key::kDown}},
    {"unknown", "Esc, then Alt+X", "\x1b\x1bx", {key::kEsc, 0, key::kAltX}, {key::kEsc, key::kEsc, 'x'}},
};

// Feeds bytes in one read at t=0, then lets the Esc timeout pass.
Codes DecodeAtOnce(const std::string& bytes) {
  KeyDecoder d;
  d.Feed(bytes, 0);
  // The timeout counts from the feed at 0, so this is the first moment at which bytes still held
  // as a possible prefix are settled.
  d.Expire(KeyDecoder::kEscTimeoutNs);
  Codes out;
  while (d.HasCode()) out.push_back(d.PopCode());
  return out;
}

// Feeds one byte per read, 1 ms apart: the terminal's bytes split anywhere.
Codes DecodeByteByByte(const std::string& bytes) {
  KeyDecoder d;
  MonoNs t = 0;
  for (char b : bytes) {
    // The view covers only the loop's own variable, which is gone in the next round, so bytes the
    // decoder holds back must be its own copies.
    d.Feed(std::string_view(&b, 1), t);
    // Far below the timeout: the timed cases further down show that a gap of 40 ms still joins
    // bytes.
    t += kNsPerMs;
  }
  // By now t is 1 ms past the last byte, so this lies beyond the deadline that byte set.
  d.Expire(t + KeyDecoder::kEscTimeoutNs);
  Codes out;
  while (d.HasCode()) out.push_back(d.PopCode());
  return out;
}

TEST(KeyDecoder, DecodesWhatEachTerminalSends) {
  for (const Case& c : kCases) {
    // A failure is then named by its row, as in "xterm: F5".
    SCOPED_TRACE(std::string(c.terminal) + ": " + c.key);
    EXPECT_EQ(DecodeAtOnce(c.bytes), c.codes);
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.terminal) + ": " + c.key);
    // The codes may not depend on where a read ends: F5 as ESC [ 1 5 ~ must come out as {0, 63}
    // from five reads just as from one. The UTF-8 rows are cut in the middle of their letters too.
    EXPECT_EQ(DecodeByteByByte(c.bytes), c.codes);
  }
}

TEST(KeyDecoder, TheWholeTableInOneReadDecodesKeyByKey) {
  // Joining the rows works only because each one is complete by its last byte. A row that needs
  // the timeout to be decided, such as a lone Esc, would merge with the row after it; such input
  // belongs in the timed cases below. Rows for swallowed sequences often end in a z, which shows
  // that the decoder stops swallowing at the right byte.
  std::string all;
  Codes expected;
  for (const Case& c : kCases) {
    all += c.bytes;
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
  }
  EXPECT_EQ(DecodeAtOnce(all), expected);
}

// While the program sends, a key made Alt by an Esc before it (which the
// same bytes give for Esc and then the key) is Esc and the key alone; keys
// made Alt inside their sequence (xterm's ESC [ 1 ; 3 P, kitty's CSI u) are
// not. While the screen is hidden only a watched Esc comes through.
TEST(KeyDecoder, WhileSendingAJoinedEscIsGivenBackAsEsc) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.terminal) + ": " + c.key);
    KeyDecoder d;
    d.Feed(c.bytes, 0);
    d.Expire(KeyDecoder::kEscTimeoutNs);
    // The first field says that the program is sending; the two lists name Alt keys treated
    // specially, and here they are empty. A default StopWatchKeys stands for a program that is not
    // sending.
    const StopWatchKeys watching{true, {}, {}}, idle{};
    Codes sending, normal, hidden, hiddenIdle;
    // Keys are popped here rather than codes, since PopCode leaves no choice of watch or hiding.
    while (d.HasKey()) {
      const DecodedKey k = d.PopKey();
      // Each popped key is delivered four times, sending or not and shown or hidden, so all four
      // results come from the same decoding. The outputs go in as pointers because the elements of
      // an initializer list are const copies, and the codes must reach the vectors outside.
      for (const auto& [out, watch, hide] : {std::tuple{&sending, &watching, false}, std::tuple{&normal, &idle, false},
                                             std::tuple{&hidden, &watching, true}, std::tuple{&hiddenIdle, &idle, true}}) {
        const Codes got = k.Deliver(*watch, hide);
        out->insert(out->end(), got.begin(), got.end());
      }
    }
    EXPECT_EQ(normal, c.codes);
    // ESC x gives {0, kAltX} when idle but Esc and 'x' while sending, whereas kitty's ESC [ 120;3u
    // gives {0, kAltX} both times. For ESC ESC x the sending program gets Esc, Esc, 'x', so two
    // Escs are expected when hidden.
    EXPECT_EQ(sending, c.sending.empty() ? c.codes : c.sending);
    // Hidden, every Esc of what the sending program gets comes, and nothing
    // else; nothing at all when it does not send.
    EXPECT_EQ(hidden, Codes(static_cast<std::size_t>(std::count(sending.begin(), sending.end(), key::kEsc)), key::kEsc));
    EXPECT_EQ(hiddenIdle, kNothing);
  }
}

// The Alt keys a watch keeps come as they are, joined or not; those it
// gives after an Esc come, joined, as Esc and the Alt key, and as they are
// when the terminal made them Alt in their own sequence; the others as Esc
// and the key.
TEST(KeyDecoder, AWatchKeepsTheAltKeysItNames) {
  // The first list holds Alt keys that come through whole even when joined, here Alt+F9; the
  // second holds those that follow an Esc when joined, here Alt+W.
  const StopWatchKeys watch{true, {key::kAltF9}, {key::kAltW}};
  // Hides the outer Case inside this test; one expected result is enough, as a single watch is
  // used.
  struct Case {
    std::string bytes;
    Codes codes;
  };
  // With this watch, ESC w gives Esc and then Alt+W, but kitty's own sequence for Alt+W gives no
  // Esc. Alt+F9 is the same in both forms. R and F10 are in neither list, so joined to an Esc they
  // come as Esc and the plain key.
  const Case cases[] = {
      {"\x1bw", {key::kEsc, 0, key::kAltW}},
      {"\x1b[119;3u", X(key::kAltW)},
      {"\x1b\x1b[20~", X(key::kAltF9)},
      {"\x1b[20;3~", X(key::kAltF9)},
      {"\x1br", {key::kEsc, 'r'}},
      {"\x1b\x1b[21~", {key::kEsc, 0, key::F(10)}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    // No Expire is needed, as each row ends with a finished key.
    d.Feed(c.bytes, 0);
    Codes got;
    while (d.HasKey()) {
      const Codes k = d.PopKey().Deliver(watch, false);
      got.insert(got.end(), k.begin(), k.end());
    }
    // The message leaves out the first byte, which is an Esc in every row.
    EXPECT_EQ(got, c.codes) << c.bytes.substr(1);
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeoutAndNamesItsDeadline) {
  KeyDecoder d;
  // With nothing held there is no deadline, and the same must be true again once the Esc has been
  // given out.
  EXPECT_FALSE(d.Deadline());
  // Fed at 1000 rather than 0, so that a deadline counted from zero instead of from the read would
  // be noticed.
  d.Feed("\x1b", 1000);
  EXPECT_FALSE(d.HasCode());
  ASSERT_TRUE(d.Deadline());
  EXPECT_EQ(*d.Deadline(), 1000 + KeyDecoder::kEscTimeoutNs);
  // One nanosecond early the Esc must still be held; at the deadline itself it is released, so the
  // limit is inclusive.
  d.Expire(1000 + KeyDecoder::kEscTimeoutNs - 1);
  EXPECT_FALSE(d.HasCode());
  d.Expire(1000 + KeyDecoder::kEscTimeoutNs);
  ASSERT_TRUE(d.HasCode());
  EXPECT_EQ(d.PopCode(), key::kEsc);
  // The Esc comes out once, and nothing stays behind to wait for.
  EXPECT_FALSE(d.HasCode());
  EXPECT_FALSE(d.Deadline());
}

// Input whose meaning depends on the gaps between reads. As in Case, an empty sending means the
// same as codes.
struct TimedCase {
  const char* what;
  std::vector<std::pair<MonoNs, std::string>> reads;  // time in ms, bytes
  Codes codes;
  Codes sending = {};  // while the program sends, where it differs
};

TEST(KeyDecoder, EscTimeoutTellsALoneEscFromAPrefix) {
  // The rows bracket the timeout: a gap of 40 ms still joins bytes and one of 60 ms no longer
  // does. The wait starts anew with each byte: in ESC at 0, [ at 40 and A at 80 the last byte
  // comes 80 ms after the Esc and still completes Up. What is left at the end of the wait is read
  // as far as it can be: ESC [ alone becomes Alt+[, while ESC [ 1 ; is no key and is dropped.
  const std::vector<TimedCase> cases = {
      {"Esc then x soon after is Alt+X", {{0, "\x1b"}, {10, "x"}}, X(key::kAltX), {key::kEsc, 'x'}},
      {"Esc then x after the timeout is Esc and x", {{0, "\x1b"}, {60, "x"}}, {key::kEsc, 'x'}},
      {"two Escs are two Escs", {{0, "\x1b\x1b"}}, {key::kEsc, key::kEsc}},
      {"Esc [ alone is Alt+[", {{0, "\x1b["}}, X(26), {key::kEsc, '['}},
      {"Esc O alone is Alt+O", {{0, "\x1bO"}}, X(key::kAltO), {key::kEsc, 'O'}},
      {"an unfinished sequence is dropped", {{0, "\x1b[1;"}, {100, "a"}}, C('a')},
      {"each byte within the timeout of the one before", {{0, "\x1b"}, {40, "["}, {80, "A"}},
       X(key::kUp)},
      {"sequence split into two reads", {{0, "\x1b[2"}, {20, "1;2~"}}, X(key::ShiftF(10))},
      {"Cyrillic letter split into two reads", {{0, "\xD1"}, {5, "\x8F"}}, C(0xEF)},
      {"half a Cyrillic letter is dropped", {{0, "\xD1"}, {100, "b"}}, C('b')},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder d;
    Codes out;
    MonoNs t = 0;
    for (const auto& [ms, bytes] : c.reads) {
      // The rows give milliseconds, the decoder takes nanoseconds.
      t = ms * kNsPerMs;
      // There is no Expire between the reads, so Feed must itself see from the new time that an
      // older wait has run out. With Esc at 0 and x at 60 ms it has to settle the Esc first and
      // then take x as a key of its own.
      d.Feed(bytes, t);
    }
    // Settles what the last read left open, as in the rows with a single read.
    d.Expire(t + KeyDecoder::kEscTimeoutNs);
    Codes sending;
    while (d.HasKey()) {
      // One decoding serves both expectations, since the watch matters only when the key is
      // delivered.
      const DecodedKey k = d.PopKey();
      for (std::uint8_t code : k.Deliver(StopWatchKeys{}, false)) out.push_back(code);
      for (std::uint8_t code : k.Deliver(StopWatchKeys{true, {}, {}}, false)) sending.push_back(code);
    }
    EXPECT_EQ(out, c.codes);
    EXPECT_EQ(sending, c.sending.empty() ? c.codes : c.sending);
    // Whatever the row held, finished, timed out or dropped, nothing may still be waiting.
    EXPECT_FALSE(d.Deadline());
  }
}

TEST(KeyDecoder, EndlessSequenceIsDroppedNotHeld) {
  KeyDecoder d;
  // Twice kMaxPending digits with no final byte: the sequence outgrows what the decoder may hold.
  // The digits past the limit must be swallowed too, not come out as typed 1s.
  d.Feed("\x1b[" + std::string(2 * KeyDecoder::kMaxPending, '1'), 0);
  EXPECT_FALSE(d.HasCode());
  EXPECT_FALSE(d.Deadline());
  // Only 1 ms later, so the timeout cannot be what ended the sequence. A letter could also close
  // an open ESC [ sequence, so getting 'a' back as typed text shows that none is held any more.
  d.Feed("a", kNsPerMs);
  ASSERT_TRUE(d.HasCode());
  EXPECT_EQ(d.PopCode(), 'a');
}

}  // namespace
