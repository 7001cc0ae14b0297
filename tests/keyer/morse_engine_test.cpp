#include "keyer/morse_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "keyer/keyboard_sender.h"
#include "keyer/keyer_data.h"
#include "keyer/keyer_test_support.h"
#include "keyer/messages.h"
#include "log/qso_data.h"
#include "platform/cp866.h"
#include "platform/keys.h"
#include "setup/greeting.h"
#include "setup/port_step.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"

namespace {

using Timeline = std::vector<std::pair<double, int>>;

// Reads the shared table, so BuildMorseTable must have run first. In a pattern each digit is the
// length of one element in dot units: 1 is a dot, 3 a dash.
const std::string& PatternOf(unsigned char c) {
  return gKeyer.MorseTable[static_cast<std::size_t>(MorseEntry(c))];
}

// The code page is folded into one run of entries by a different offset per range: 34 to 90 less
// 33 ('A' is 65, so 32), 128 to 159 less 70, 160 to 175 less 102, and 224 to 239 less 150. Codes
// outside these ranges give entry 0. The cases sit on both sides of the range edges, where a wrong
// offset or bound would show.
TEST(MorseTable, EntryNumbersOfTheCodePage) {
  struct Case {
    int code, entry;
  };
  const Case cases[] = {
      {34, 1},   {'A', 32},  {'Z', 57},  {128, 58}, {159, 89}, {160, 58}, {175, 73}, {224, 74},
      {239, 89}, {0, 0},     {' ', 0},   {'!', 0},  {'[', 0},  {'a', 0},  {'~', 0},  {127, 0},
      {176, 0},  {223, 0},   {240, 0},   {241, 0},  {255, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MorseEntry(static_cast<unsigned char>(c.code)), c.entry) << c.code;
}

TEST(MorseTable, SignsQuotesAndCyrillicLetters) {
  Scenario sc;
  BuildMorseTable();
  // These signs lie inside the range that has entries of its own, but their patterns are empty:
  // ':' is 58, so entry 25, and still keys no element.
  for (char c : std::string("#$%&()*+,-.:;<=>@")) EXPECT_EQ(PatternOf(static_cast<unsigned char>(c)), "") << c;
  EXPECT_EQ(PatternOf('"'), "11131");
  EXPECT_EQ(PatternOf('\''), "11131");
  EXPECT_EQ(PatternOf('/'), "31131");
  EXPECT_EQ(PatternOf('?'), "113311");

  // In code page 866 the capitals are contiguous, while the small letters are split into 160 to
  // 175 and 224 to 239. Walking both alphabets in step shows that each small letter lands on its
  // capital's entry across that split.
  const std::string upper("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_cp866);
  const std::string lower("абвгдежзийклмнопрстуфхцчшщъыьэюя"_cp866);
  // Patterns need not be unique: the letters at indexes 26 and 28 share 3113, so a decoder cannot
  // tell them apart.
  const std::array<const char*, 32> expected = {
      "13",   "3111", "133",  "331",  "311",  "1",    "1113", "3311", "11",    "1333", "313",
      "1311", "33",   "31",   "333",  "1331", "131",  "111",  "3",    "113",   "1131", "1111",
      "3131", "3331", "3333", "3313", "3113", "3133", "3113", "11311", "1133", "1313"};
  ASSERT_EQ(upper.size(), 32u);
  for (std::size_t i = 0; i < 32; ++i) {
    const auto u = static_cast<unsigned char>(upper[i]), l = static_cast<unsigned char>(lower[i]);
    EXPECT_EQ(PatternOf(u), expected[i]) << i;
    EXPECT_EQ(MorseEntry(l), MorseEntry(u)) << i;
  }
}

TEST_F(KeyerTest, LettersDigitsAndSignsDecodeToWhatWasSent) {
  PttLead(0);
  SendText("ABCDEFGHIJKLM NOPQRSTUVWXYZ 0123456789 /?\"'", true);
  // The decoded text has no spaces, and the apostrophe comes back as a double quote because both
  // signs are keyed as 11131.
  EXPECT_EQ(morse::Text(Sent({14})), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?\"\"");
  // Lower-case Latin letters send nothing; Cyrillic ones as their capitals.
  Restart();
  SendText("abc" + std::string("ВЕК"_cp866) + std::string("век"_cp866), true);
  // The three Cyrillic letters have the same patterns as Latin W, E and K, hence the Latin result
  // for both cases of letter.
  EXPECT_EQ(morse::Text(Sent({14})), "WEKWEK");
}

// With the gaps after them the letters take 14, 8, 10, 6 and 8 units, 46 in all, and the space
// adds 2. That makes 48 units, and 48 * 38 = 1824 ms. A space therefore lengthens the 3 units of
// silence after a letter to 5.
TEST_F(KeyerTest, ParisAndAWordSpaceLast48DotUnits) {
  PttLead(0);
  SendText("PARIS ", true);
  const Timeline t = Writes();
  ASSERT_FALSE(t.empty());
  // PTT and the first dot at once, the release 48 units of 38 ms later.
  EXPECT_EQ(t.front(), (std::pair<double, int>{0, 2}));
  EXPECT_EQ(t[1], (std::pair<double, int>{0, 3}));
  EXPECT_EQ(t[2], (std::pair<double, int>{38, 2}));
  EXPECT_EQ(t.back(), (std::pair<double, int>{1824, 0}));
  EXPECT_EQ(Rendered({14}), "{14}PARIS ");
}

// The lead is leadMs * calibration / 100, so 40 ms at 125 becomes 50 ms. The dot then starts at 50
// and ends at 88, and PTT drops at 50 + 4 * 38 = 202. Only the lead moves here; the dot stays at
// 38 ms in each case.
TEST_F(KeyerTest, PttLeadTimeIsScaledByTheCalibrationAndPttGoesOffAfterTheMessage) {
  struct Case {
    int leadMs, calibration;
    Timeline expected;
  };
  // E: dot 38, gap 38, end of character 76.
  const Case cases[] = {
      {0, 100, {{0, 2}, {0, 3}, {38, 2}, {152, 0}}},
      {40, 100, {{0, 2}, {40, 3}, {78, 2}, {192, 0}}},
      {40, 125, {{0, 2}, {50, 3}, {88, 2}, {202, 0}}},
      {500, 100, {{0, 2}, {500, 3}, {538, 2}, {652, 0}}},
  };
  for (const Case& c : cases) {
    Settings().calibration = static_cast<std::uint16_t>(c.calibration);
    PttLead(c.leadMs);
    Restart();
    SendText("E", true);
    EXPECT_EQ(Writes(), c.expected) << c.leadMs << " ms at " << c.calibration;
    EXPECT_FALSE(gKeyer.PttOn);
  }
  // A message with nothing to key still switches PTT on for the lead time.
  Settings().calibration = 100;
  PttLead(40);
  Restart();
  SendText("  ", true);
  // Two spaces are 2 units each: 40 + 4 * 38 = 192, the same release time as for a single E.
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {192, 0}}));
}

// The stop takes effect between elements, so a dash is never cut short on the air. The dash is 3 *
// 38 = 114 ms and the gap one more unit, which puts the release at 154 + 38 = 192. The second T is
// not begun.
TEST_F(KeyerTest, EscInADashFinishesTheDashAndItsGapThenStops) {
  PttLead(40);
  sc.fake.keyboard.Push({key::kEsc}, 100);  // the first dash runs from 40 to 154
  SendText("TT", true);
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {40, 3}, {154, 2}, {192, 0}}));
  EXPECT_TRUE(gQso.StopFlag);
  EXPECT_TRUE(sc.fake.keyboard.Empty());
  // The next message starts afresh.
  Restart();
  SendText("T", true);
  // StopFlag was left set by the Esc above, so sending has to clear it; otherwise the next message
  // would not go out.
  EXPECT_FALSE(gQso.StopFlag);
  EXPECT_EQ(morse::Text(Sent({14})), "T");
}

// Before a wait the port is told the byte sure to follow it and its
// deadline (a backend may write it on time should the program be held up):
// every edge of a message after PTT on. A key handled in the gap before an
// armed key-down disarms it; a queued request that keeps PTT on leaves PTT
// off unarmed.
TEST_F(KeyerTest, TheBytesSureToFollowAreArmedWithTheirDeadlines) {
  auto armed = [this] {
    Timeline out;
    for (const auto& a : sc.fake.port.arms) out.emplace_back(static_cast<double>(a.at - t0) / kNsPerMs, a.value);
    return out;
  };
  PttLead(40);
  SendText("CQ TEST", true);
  const Timeline w = Writes();
  ASSERT_EQ(w.size(), 30u);  // PTT on, 14 key-downs and key-ups, PTT off
  EXPECT_EQ(armed(), Timeline(w.begin() + 1, w.end()));
  EXPECT_TRUE(sc.fake.port.disarms.empty());
  // A pause, speed marks, the own call's macro and a trailing space alike.
  Restart();
  SendText("E%E+E-$ ", true);
  const Timeline marks = Writes();
  ASSERT_EQ(marks.size(), 2u + 2 * (1 + 1 + 1 + 3 + 2 + 5 + 2 + 2 + 2));  // the elements of E E E UA3AAA
  EXPECT_EQ(armed(), Timeline(marks.begin() + 1, marks.end()));

  // I: a dot 40-78, its gap to 116; Esc in the gap.
  Restart();
  sc.fake.keyboard.Push({key::kEsc}, 90);
  SendText("II", true);
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {40, 3}, {78, 2}, {116, 0}}));
  EXPECT_EQ(armed(), (Timeline{{40, 3}, {78, 2}, {116, 3}}));
  EXPECT_EQ(sc.fake.port.disarms, (std::vector<MonoNs>{t0 + 90 * kNsPerMs}));

  // A request queued meanwhile keeps PTT on: its release is not armed.
  Restart();
  sc.fake.keyboard.Push({'+'}, 50);
  SendText("E", true);
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {40, 3}, {78, 2}}));
  EXPECT_EQ(armed(), (Timeline{{40, 3}, {78, 2}}));
  ReleasePtt();

  // The keyboard sender's characters alike.
  Restart();
  KeyBareCharacter(MorseEntry('A'));
  ReleasePtt();
  EXPECT_EQ(Writes(), (Timeline{{0, 3}, {38, 2}, {76, 3}, {190, 2}, {304, 0}}));
  EXPECT_EQ(armed(), (Timeline{{38, 2}, {76, 3}, {190, 2}}));
}

TEST_F(KeyerTest, KeysTypedDuringSendingAreHandledAtOnce) {
  PttLead(0);
  sc.fake.keyboard.Push({'u', 'a'}, 50);
  SendText("TEST", true);
  EXPECT_EQ(gQso.CallField, "UA");
  // A key is read inside the unit it comes in; the signal does not change.
  EXPECT_EQ(Rendered({14}), "{14}TEST");
}

// PTT is held only if a key typed during sending has asked for something that can be sent. Enter
// counts as such a request only with VolaStyle set, and the comma has no text behind it here, so
// both of the other cases release PTT.
TEST_F(KeyerTest, AQueuedRequestKeepsPttOnForTheNextMessage) {
  struct Case {
    const char* name;
    std::uint8_t key;  // typed during sending, 0 = none
    bool vola;
    bool pttStaysOn;
  };
  const Case cases[] = {
      {"nothing queued", 0, false, false},   {"+", '+', false, true},
      {"=", '=', false, true},               {"-", '-', false, true},
      {"\\", '\\', false, true},             {"Enter, VOLA", key::kEnter, true, true},
      {"Enter, MIRO", key::kEnter, false, false},
      {"comma: nothing to send", ',', false, false},
  };
  for (const Case& c : cases) {
    Prepare(14);
    PttLead(40);
    gKeyer.VolaStyle = c.vola;
    if (c.key != 0) sc.fake.keyboard.Push({c.key}, 60);
    SendText("CQ", true);
    EXPECT_EQ(gKeyer.PttOn, c.pttStaysOn) << c.name;
    // The last byte on the port must agree with the PttOn flag: 2 leaves PTT on with the key up, 0
    // is fully idle.
    EXPECT_EQ(sc.fake.port.writes.back().value, c.pttStaysOn ? 2 : 0) << c.name;
  }
  // The next message spends the whole lead time again although PTT is on.
  Restart();
  SendText("E", true);
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {40, 3}, {78, 2}, {192, 0}}));
}

TEST_F(KeyerTest, SidetoneFollowsTheKeyWhenOn) {
  PttLead(0);
  SendText("A", true);
  std::vector<morse::KeyDown> tone = morse::ToneOn(sc.fake.speaker.events);
  std::vector<morse::KeyDown> key = morse::KeyDowns(sc.fake.port.writes, 3);
  ASSERT_EQ(tone.size(), 2u);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    EXPECT_EQ(tone[i].start, key[i].start);
    EXPECT_EQ(tone[i].end, key[i].end);
  }
  for (const auto& e : sc.fake.speaker.events) EXPECT_TRUE(e.hz == 0 || e.hz == 544);
  Restart();
  gKeyer.SidetoneOn = false;
  SendText("A", true);
  for (const auto& e : sc.fake.speaker.events) EXPECT_EQ(e.hz, 0);
  EXPECT_EQ(morse::Text(Sent({14})), "A");
}

// An A takes 1 + 1 + 3 + 1 units and then 2 of silence, so 8 * 177 ms altogether. The port sees
// only key down and key up, with neither a lead nor a final release of PTT. The 'x' must still be
// pending afterwards, which shows that the keyboard was not read.
TEST_F(KeyerTest, BareCharacterKeysAtTheSpeedStepWithoutPolling) {
  Settings().speedIndex = 25;  // 177 ms
  gKeyer.CurrentStep = 1;      // the message sender's step is not used
  sc.fake.keyboard.Push({'x'});
  KeyBareCharacter(MorseEntry('A'));
  EXPECT_EQ(Writes(), (Timeline{{0, 3}, {177, 2}, {354, 3}, {885, 2}}));
  EXPECT_DOUBLE_EQ(Elapsed(), 8 * 177);
  EXPECT_EQ(sc.fake.keyboard.Pending(), 1u);
  // An empty pattern: only the two units of silence.
  Restart();
  KeyBareCharacter(MorseEntry(':'));
  EXPECT_TRUE(Writes().empty());
  EXPECT_DOUBLE_EQ(Elapsed(), 2 * 177);
  Restart();
  KeyCharacter(MorseEntry(','), true);  // at the message's step 1: 19 ms
  EXPECT_TRUE(Writes().empty());
  EXPECT_DOUBLE_EQ(Elapsed(), 2 * 19);
}

// Each deadline is counted from the one before it and not from the actual waking time. If it were
// counted from the waking time, 0.3 ms would be added at each sleep and the release would drift
// well past 1824.3.
TEST_F(KeyerTest, DelaysRunToAChainOfDeadlines) {
  // Every sleep wakes 0.3 ms late: the lateness does not add up.
  WakeLate(0.3);
  PttLead(0);
  SendText("PARIS ", false);
  EXPECT_DOUBLE_EQ(Writes()[1].first, 0.3);
  EXPECT_DOUBLE_EQ(Writes().back().first, 1824.3);
  EXPECT_EQ(Rendered({14}), "{14}PARIS ");

  // The 13th sleep (the end of the third E) wakes late. A hold-up of up to
  // half the next element is caught up, so the rest stays on time; after a
  // longer one the chain starts again, and no element is clipped to nothing.
  struct Case {
    double lateMs, lastDotMs, shiftMs;
  };
  // The fourth dot is due from 456 to 494 ms. Held up by 10 it starts at 466 and still ends at
  // 494, leaving 28 ms; held up by 19, exactly half a dot, it keeps 19. A delay of 30 is over the
  // limit, so the dot gets its full 38 ms and ends 30 late.
  for (const Case& c : {Case{10, 28, 0}, Case{19, 19, 0}, Case{30, 38, 30}}) {
    sc.fake.clock.onSleep = nullptr;
    Restart();
    int sleeps = 0;
    // The hook moves the clock past the deadline itself. It refers to the local counter and case,
    // so it is removed again before they go out of scope.
    sc.fake.clock.onSleep = [&](MonoNs from, MonoNs to) {
      if (++sleeps == 13) sc.fake.clock.Advance(to - from + Ms(c.lateMs));
    };
    SendText("EEEE", false);
    sc.fake.clock.onSleep = nullptr;
    const std::vector<morse::KeyDown> downs = morse::KeyDowns(sc.fake.port.writes, 3);
    ASSERT_EQ(downs.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(downs[i].end - downs[i].start, Ms(38)) << c.lateMs;
    EXPECT_EQ(downs[3].end - downs[3].start, Ms(c.lastDotMs)) << c.lateMs;
    EXPECT_EQ(downs[3].end - downs[0].start, Ms(3 * 152 + 38 + c.shiftMs)) << c.lateMs;
  }
}

// A measured run times 3000 units in hundredths of a second and sets the calibration to 30000 /
// hundredths: 305 gives 98. Divisions round down, so a 40 ms lead at 98 is 39 units. A stored
// value is turned back into hundredths instead, 30000 / 125 = 240, and no delay is run. For 40000
// that quotient would be 0 and is held at 1, which limits the dot to 11428, while lead and auto-CQ
// step still scale by the full 400.
TEST_F(KeyerTest, CalibrationStoredOrMeasured) {
  struct Case {
    const char* name;
    bool known;
    int stored;
    double extraMs;  // added to the 3000-unit delay
    int measured, calibration, step14, pttUnits, autoCqUnits;
    bool measures;
  };
  const Case cases[] = {
      {"exact delay", false, 100, 0, 300, 100, 38, 40, 20, true},
      {"3.05 s", false, 100, 50, 305, 98, 37, 39, 19, true},
      {"3.004 s", false, 100, 4, 300, 100, 38, 40, 20, true},
      {"stored 125", true, 125, 0, 240, 125, 47, 50, 25, false},
      {"stored beyond 30000", true, 40000, 0, 1, 40000, 11428, 16000, 8000, false},
  };
  for (const Case& c : cases) {
    Prepare(14);
    PttLead(40);
    Settings().calibration = static_cast<std::uint16_t>(c.stored);
    gSetup.state.calibrationKnown = c.known;
    // Late in a hundredth: the check waits for the next one to begin.
    sc.fake.clock.AdvanceTo((sc.fake.clock.Now() / Ms(10) + 1) * Ms(10) + Ms(8.5));
    sc.fake.clock.onSleep = [&](MonoNs from, MonoNs to) {
      // Only the long calibration delay is stretched. With a stored calibration no such sleep
      // occurs, so the hook has nothing to act on.
      if (to - from == Ms(3000)) sc.fake.clock.Advance(to - from + Ms(c.extraMs));
    };
    Restart();
    CheckCwSpeed();
    sc.fake.clock.onSleep = nullptr;
    EXPECT_EQ(gKeyer.MeasuredCentis, c.measured) << c.name;
    EXPECT_EQ(Settings().calibration, c.calibration) << c.name;
    EXPECT_EQ(gKeyer.DotTable[14], c.step14) << c.name;
    EXPECT_EQ(gKeyer.PttDelayUnits, static_cast<std::uint32_t>(c.pttUnits)) << c.name;
    EXPECT_EQ(gKeyer.AutoCqStepUnits, static_cast<std::uint32_t>(c.autoCqUnits)) << c.name;
    EXPECT_EQ(Elapsed() >= 3000, c.measures) << c.name;
  }
}

// Element 0 only fills the place of an unused step, since steps run from 1 to 25. A higher step is
// slower, from 19 ms to 177 ms per dot.
TEST_F(KeyerTest, DotTableOfAnExactDelay) {
  const std::array<int, 26> expected = {0,  19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 31,  33, 35,
                                        38, 40, 44, 48, 53, 59, 66, 76, 88, 106, 133, 177};
  gSetup.state.calibrationKnown = false;
  CheckCwSpeed();
  for (int step = 1; step <= 25; ++step) EXPECT_EQ(gKeyer.DotTable[step], expected[step]) << step;
}

TEST_F(KeyerTest, SpeedCheckShowsItsLineAndEmptiesTheKeyboard) {
  gSetup.state.formRow = 17;
  gSetup.state.calibrationKnown = true;
  // F1 arrives as two bytes, 0 and then its code, so emptying the keyboard must take both halves
  // and not leave a stray code for the next form field.
  sc.fake.keyboard.Push({'a', 0, key::kF1, 13});
  CheckCwSpeed();
  EXPECT_EQ(sc.Text(18, 17, 28), "Checking CW speed. Wait...  ");
  EXPECT_EQ(sc.Fg(18, 17), 15);
  EXPECT_EQ(sc.Bg(18, 17), 1);
  EXPECT_TRUE(sc.fake.keyboard.Empty());
}

// On ports 5 and 6 the high four bits of the control byte are kept and only the low four are
// replaced, by 8, D and 5 for idle, transmit and key down: 0xC4 gives 0xC8, 0xCD and 0xC5. The
// other ports use 0, 2 and 3 whatever the control byte is. Port 7 selects successfully but writes
// nothing.
TEST_F(KeyerTest, PortBytes) {
  struct Case {
    int port;
    std::uint8_t control;
    int idle, transmit, keyDown;
    bool writes;
  };
  const Case cases[] = {
      {1, 0, 0, 2, 3, true},          {2, 0, 0, 2, 3, true},          {3, 0, 0, 2, 3, true},
      {4, 0, 0, 2, 3, true},          {5, 0xC4, 0xC8, 0xCD, 0xC5, true}, {6, 0x3F, 0x38, 0x3D, 0x35, true},
      {5, 0x0F, 0x08, 0x0D, 0x05, true}, {7, 0xC4, 0, 2, 3, false},
  };
  for (const Case& c : cases) {
    Prepare(14, 7);
    PttLead(0);
    sc.fake.port.control_ = c.control;
    // The notice starts out filled to show that a successful selection empties it.
    std::string notice = "x";
    EXPECT_TRUE(SetKeyingPort(c.port, &notice)) << c.port;
    EXPECT_EQ(notice, "") << c.port;
    EXPECT_EQ(sc.fake.port.selected, c.port);
    EXPECT_EQ(gKeyer.IdleByte, c.idle) << c.port;
    EXPECT_EQ(gKeyer.TransmitByte, c.transmit) << c.port;
    EXPECT_EQ(gKeyer.KeyDownByte, c.keyDown) << c.port;
    SendText("E", true);
    // The first idle byte comes from selecting the port, before the message; the remaining four
    // belong to the E.
    const Timeline expected = c.writes ? Timeline{{0, c.idle}, {0, c.transmit}, {0, c.keyDown}, {38, c.transmit},
                                                  {152, c.idle}}
                                       : Timeline{};
    EXPECT_EQ(Writes(), expected) << c.port;
    // The sidetone works on every port.
    EXPECT_EQ(morse::ToneOn(sc.fake.speaker.events).size(), 1u) << c.port;
  }
}

// Sending without an open port still runs to its end and sounds the sidetone, so the operator
// hears the message although nothing is keyed.
TEST_F(KeyerTest, APortThatCannotBeOpenedKeysNothing) {
  Prepare(14, 7);
  sc.fake.port.failSelect = true;
  std::string notice;
  EXPECT_FALSE(SetKeyingPort(1, &notice));
  EXPECT_EQ(notice, "port cannot be opened");
  SendText("E", true);
  EXPECT_TRUE(sc.fake.port.writes.empty());
  EXPECT_EQ(morse::ToneOn(sc.fake.speaker.events).size(), 1u);
}

TEST_F(KeyerTest, StrictTimeSpansTheTransmission) {
  using Changes = std::vector<std::pair<double, bool>>;
  auto changes = [this] {
    Changes out;
    for (const auto& c : sc.fake.clock.strictChanges) out.emplace_back(static_cast<double>(c.at - t0) / kNsPerMs, c.on);
    return out;
  };
  PttLead(40);
  SendText("E", true);
  // On before PTT goes on, off with its release.
  EXPECT_EQ(changes(), (Changes{{0, true}, {192, false}}));
  const Timeline granted = Writes();

  // A message queued behind another keeps the transmitter and strict time on.
  Restart();
  sc.fake.clock.strictChanges.clear();
  sc.fake.keyboard.Push({'+'}, 60);
  SendText("E", true);
  EXPECT_EQ(changes(), (Changes{{0, true}}));
  ReleasePtt();
  EXPECT_FALSE(sc.fake.clock.strict);

  // Realtime refused: the same signal, and nothing said.
  Prepare(14);
  PttLead(40);
  sc.fake.clock.refuseRealtime = true;
  const std::string screen = sc.Text(1, 21, 80);
  SendText("E", true);
  EXPECT_EQ(Writes(), granted);
  EXPECT_EQ(sc.Text(1, 21, 80), screen);
}

TEST_F(KeyerTest, APortLostInUseIsOpenedAgainAtTheNextMessage) {
  PttLead(0);
  auto statusLine = [this] { return sc.Text(56, 21, 25); };
  // Pulled out in the gap after the first T (dash 0-114, character end to 228).
  sc.fake.clock.onSleep = [this](MonoNs, MonoNs to) {
    if (to - t0 >= Ms(200)) sc.fake.port.unplugged = true;
  };
  SendText("TT", true);
  sc.fake.clock.onSleep = nullptr;
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {0, 3}, {114, 2}}));
  // The message goes on in the sidetone; the transmitter is not held on.
  EXPECT_EQ(morse::ToneOn(sc.fake.speaker.events).size(), 2u);
  EXPECT_DOUBLE_EQ(Elapsed(), 456);
  EXPECT_FALSE(gKeyer.PttOn);
  EXPECT_FALSE(sc.fake.clock.strict);
  EXPECT_EQ(statusLine(), "COM1 lost: keying off    ");
  EXPECT_EQ(sc.Bg(56, 21), 4);

  // Still out: nothing is keyed, the notice stays.
  Restart();
  SendText("E", true);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(sc.fake.port.reopens, 0);
  EXPECT_EQ(statusLine(), "COM1 lost: keying off    ");

  // Plugged back in: the next message opens it and is keyed whole.
  sc.fake.port.unplugged = false;
  Restart();
  SendText("E", true);
  EXPECT_EQ(sc.fake.port.reopens, 1);
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {0, 3}, {38, 2}, {152, 0}}));
  EXPECT_EQ(statusLine(), "COM1 back: keying on     ");
  EXPECT_NE(sc.Bg(56, 21), 4);

  // The message after clears the notice and gives the half-baud one back.
  gKeyer.HalfBaudOn = true;
  SendText("E", true);
  EXPECT_EQ(statusLine(), "    Half-baud sending    ");
  EXPECT_EQ(sc.fake.port.reopens, 1);
}

TEST_F(KeyerTest, APortMissingAtTheSetupIsOpenedWhenItComes) {
  Prepare(14, 7);
  PttLead(0);
  Settings().cwPort = 1;
  sc.fake.port.failSelect = true;
  EXPECT_FALSE(SetKeyingPort(1, nullptr));
  SendText("E", true);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(sc.Text(56, 21, 25), std::string(25, ' '));  // the setup said so

  // The adapter plugged in at last; the keyboard sender is a transmission too.
  sc.fake.port.failSelect = false;
  Restart();
  sc.fake.keyboard.Push({key::kEsc});
  RunKeyboardSender();
  EXPECT_EQ(sc.fake.port.reopens, 1);
  EXPECT_EQ(Writes(), (Timeline{{0, 2}, {0, 0}}));
  EXPECT_EQ(sc.Text(56, 21, 20), "COM1 back: keying on");

  // NONE is never opened.
  Prepare(14, 7);
  sc.fake.port.reopens = 0;
  SendText("E", true);
  EXPECT_EQ(sc.fake.port.reopens, 0);
  EXPECT_TRUE(Writes().empty());
}

// The keying-port step of the setup, on form row 16 (the step draws on 17),
// with a port read from the settings file.
struct PortStep : KeyerTest {
  PortStep() {
    gSetup.state.formRow = 16;
    Stored(1);
    Restart();
  }
  static void Stored(int port) {
    Settings().cwPort = static_cast<std::int8_t>(port);
    gSetup.state.RestoreMarks[kMarkPort] = 1;
  }
  RunResult Run(std::vector<std::uint8_t> keys) {
    sc.fake.keyboard.Push(std::move(keys));
    return sc.RunPart([] { SelectSoundAndPort(); });
  }
};

TEST_F(PortStep, ArrowsAndJumpKeysChooseThePort) {
  struct Case {
    int start;
    std::vector<std::uint8_t> keys;
    int port;
  };
  const Case cases[] = {
      {1, {13}, 1},
      {1, {0, key::kRight, 0, key::kRight, 13}, 3},
      {1, {0, key::kLeft, 13}, 7},
      {7, {0, key::kRight, 13}, 1},
      {3, {0, key::kEnd, 13}, 7},
      {3, {0, key::kPgDn, 13}, 7},
      {3, {0, key::kCtrlEnd, 13}, 7},
      {3, {0, key::kCtrlPgDn, 13}, 7},
      {5, {0, key::kHome, 13}, 1},
      {5, {0, key::kPgUp, 13}, 1},
      {5, {0, key::kCtrlHome, 13}, 1},
      {5, {0, key::kCtrlPgUp, 13}, 1},
      {2, {'x', 0, key::kUp, 0, key::kRight, 13}, 3},
      {9, {13}, 1},  // a stored value outside the choices
  };
  for (const Case& c : cases) {
    Prepare(14);
    gSetup.state.formRow = 16;
    Stored(c.start);
    const RunResult r = Run(c.keys);
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(sc.fake.keyboard.Empty()) << c.start;
    EXPECT_EQ(Settings().cwPort, c.port) << c.start;
    EXPECT_EQ(sc.fake.port.selected, c.port) << c.start;
    EXPECT_EQ(gSetup.state.formRow, 17);
  }
}

TEST_F(PortStep, ScreenWhileChoosingAndAfter) {
  std::string shown, hint1, hint2;
  int currentBg = -1, otherFg = -1;
  sc.fake.keyboard.Push({0, key::kRight});
  sc.RunPart([] { SelectSoundAndPort(); });  // waits for the next key
  shown = sc.Text(5, 17, 54);
  hint1 = sc.Text(15, 19, 13);
  hint2 = sc.Text(15, 20, 13);
  currentBg = sc.Bg(23, 17);
  otherFg = sc.Fg(17, 17);
  EXPECT_EQ(shown, "  CW port :  COM1  COM2  COM3  COM4  LPT1  LPT2  NONE ");
  EXPECT_EQ(hint1, "  Ctrl+S =   ");
  EXPECT_EQ(hint2, "Sound On/Off ");
  EXPECT_EQ(currentBg, 3);  // COM2 is the current choice
  EXPECT_EQ(sc.Fg(23, 17), 15);
  EXPECT_EQ(otherFg, 7);
  EXPECT_EQ(Screen().CursorCol(), 16);
  // The device of the current choice on the row below.
  EXPECT_EQ(sc.Text(29, 18, 20), "COM2 /dev/ttyS1     ");

  Prepare(14);
  gSetup.state.formRow = 16;
  Stored(2);
  Run({13});
  EXPECT_EQ(sc.Text(5, 17, 30), "  CW port :  COM2 /dev/ttyS1  ");
  EXPECT_EQ(sc.Text(29, 18, 20), std::string(20, ' '));
  EXPECT_EQ(sc.Text(15, 19, 13), "             ");
  EXPECT_EQ(sc.Text(15, 20, 13), "             ");
  EXPECT_EQ(Writes(), (Timeline{{0, 0}}));  // the transmitter idle
}

// Each choice names the device it stands for: the default, or the one
// Ports.ini maps it to (a long one cut in its middle); NONE keys nothing.
TEST_F(PortStep, TheCurrentChoiceShowsItsDevice) {
  sc.fake.port.devices[2] = "/dev/ttyUSB0";
  sc.fake.port.devices[4] = "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";
  struct Case {
    std::vector<std::uint8_t> keys;
    const char* shown;  // 47 columns from 29 on row 18
  };
  const Case cases[] = {
      {{}, "COM1 /dev/ttyS0"},
      {{0, key::kRight, 0, key::kRight}, "COM3 /dev/ttyUSB0"},
      {{0, key::kLeft, 0, key::kLeft, 0, key::kLeft}, "LPT1 /de...nc._USB-Serial_Controller-if00-port0"},
      {{0, key::kEnd}, "NONE  nothing is keyed"},
  };
  for (const Case& c : cases) {
    gSetup.state.formRow = 16;
    Stored(1);
    sc.fake.keyboard.Push(c.keys);
    sc.RunPart([] { SelectSoundAndPort(); });  // waits for Enter
    std::string expected = c.shown;
    expected.resize(47, ' ');
    EXPECT_EQ(sc.Text(29, 18, 47), expected) << c.shown;
  }
}

// On a first start (no port stored) NONE is offered unless Ports.ini names
// a port: the machine's serial lines may be unused or the console. The first
// port Ports.ini names (a Ports.ini that names COM3 alone offers COM3, not
// the unknown COM1) or a stored port is offered, and a choice made stays
// when the form is filled in again.
TEST_F(PortStep, AFirstStartOffersNone) {
  struct Case {
    const char* name;
    bool stored;
    const char* portsIni;    // "": none
    std::vector<int> named;  // by it
    int offered;
  };
  const Case cases[] = {
      {"first start", false, "", {}, 7},
      {"Ports.ini naming COM1", false, "COM1=/dev/ttyUSB0\r\n", {1}, 1},
      {"Ports.ini naming COM3 and LPT1", false, "COM3=/dev/ttyUSB0\r\nLPT1=/dev/parport2\r\n", {3, 5}, 3},
      {"Ports.ini naming no keying port", false, "SOUND=hw:1\r\n", {}, 7},
      {"stored COM2", true, "", {}, 2},
      {"stored COM2, Ports.ini naming COM3", true, "COM3=/dev/ttyUSB0\r\n", {3}, 2},
  };
  for (const Case& c : cases) {
    Prepare(14);
    gSetup.state.formRow = 16;
    Settings().cwPort = 1;
    if (c.stored) Stored(2);
    if (*c.portsIni != '\0') sc.fake.files.Put("Ports.ini", c.portsIni);
    sc.fake.port.named = {};
    for (int port : c.named) sc.fake.port.named[static_cast<std::size_t>(port - 1)] = true;
    Run({13});
    EXPECT_EQ(Settings().cwPort, c.offered) << c.name;
    EXPECT_EQ(sc.fake.port.selected, c.offered) << c.name;
    sc.fake.files.Remove("Ports.ini");
  }
  sc.fake.port.named = {};
  // COM3 chosen on a first start, then the form again: COM3 is offered.
  Prepare(14);
  gSetup.state.formRow = 16;
  Run({0, key::kRight, 0, key::kRight, 0, key::kRight, 13});
  EXPECT_EQ(Settings().cwPort, 3);
  gSetup.state.formRow = 16;
  Run({13});
  EXPECT_EQ(Settings().cwPort, 3);
}

TEST_F(PortStep, CtrlSTogglesTheSidetone) {
  Run({19});
  EXPECT_FALSE(gKeyer.SidetoneOn);
  EXPECT_EQ(sc.Text(15, 18, 13), "             ");
  gSetup.state.formRow = 16;
  Run({19, 13});
  EXPECT_TRUE(gKeyer.SidetoneOn);
  EXPECT_EQ(sc.Text(15, 18, 13), "Sound On/Off ");
}

// Ports.ini's SOUND= picks the sidetone's device; the step shows that it
// sounds there, or why it does not.
TEST_F(PortStep, TheSoundDeviceOfPortsIniIsUsedAndShown) {
  struct Case {
    const char* portsIni;  // nullptr: no file
    const char* notice;    // the speaker's, once the device is chosen
    const char* device;
    const char* shown;
  };
  const Case cases[] = {
      {nullptr, "", "default", "               "},
      {"COM1=/dev/ttyUSB0\r\n", "", "default", "               "},
      {"# the USB card\r\nsound = hw:1\r\n", "", "hw:1", "Sound: hw:1    "},
      {"SOUND=hw:1\r\n", "No sound device hw:1 (No such device)", "hw:1", "No sound devic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.portsIni ? c.portsIni : "no Ports.ini");
    Prepare(14);
    gSetup.state.formRow = 16;
    if (c.portsIni) sc.fake.files.Put("Ports.ini", c.portsIni);
    else sc.fake.files.Remove("Ports.ini");
    sc.fake.speaker.notice = c.notice;
    Run({13});
    EXPECT_EQ(sc.fake.speaker.device, c.device);
    EXPECT_EQ(sc.Text(29, 19, static_cast<int>(std::string(c.shown).size())), c.shown);
    if (*c.device != 'd') {
      EXPECT_EQ(sc.Fg(29, 19), 14);
    }
  }
}

TEST_F(PortStep, PreviousSetupCtrlEnterAndAltX) {
  // A previous setup taken: no key is read, the stored port is opened.
  gSetup.state.previousSetupAvailable = true;
  gSetup.state.usePreviousSetup = true;
  Settings().cwPort = 5;
  sc.fake.keyboard.Push({13});
  sc.RunPart([] { SelectSoundAndPort(); });
  EXPECT_EQ(sc.fake.keyboard.Pending(), 1u);
  EXPECT_EQ(sc.fake.port.selected, 5);
  EXPECT_EQ(sc.Text(17, 17, 6), " LPT1 ");
  // Takes the unread Enter out of the queue so that it cannot answer a later prompt.
  ReadKey();

  for (bool available : {false, true}) {
    Prepare(14);
    gSetup.state.formRow = 16;
    gSetup.state.previousSetupAvailable = available;
    // Code 10 is Ctrl+Enter. It asks for the previous setup, but the request is granted only if
    // there is one; the key is consumed either way.
    Run({10});
    EXPECT_TRUE(sc.fake.keyboard.Empty());
    EXPECT_EQ(gSetup.state.usePreviousSetup, available);
  }

  Prepare(14);
  const RunResult r = Run({0, key::kAltX});
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
}

TEST_F(PortStep, APortThatCannotBeOpenedIsNamedWithTheReason) {
  sc.fake.port.failSelect = true;
  sc.fake.speaker.notice = "no sound device";
  Run({13});
  // The failure is recorded in PortOpen alone. The setting stays as chosen, so a device that is
  // missing today does not lose the operator's choice.
  EXPECT_EQ(Settings().cwPort, 1);  // kept for the next run
  EXPECT_FALSE(gKeyer.PortOpen);
  EXPECT_EQ(sc.Text(17, 17, 28), " COM1  port cannot be opened");
  EXPECT_EQ(sc.Fg(24, 17), 14);
  EXPECT_EQ(sc.Text(29, 19, 15), "no sound device");
}

// A port whose open fails (or not) with the notice given.
struct FailingPort : KeyingPort {
  // Both fields can be changed between runs of one test, so the same object first fails and later
  // opens with a different notice.
  std::string notice;
  bool opens = false;
  bool Select(int, std::string* n) override {
    if (n) *n = notice;
    return opens;
  }
  void Write(std::uint8_t) override {}
  std::uint8_t ReadControl() override { return 0; }
};

TEST_F(PortStep, ALongFailureNoticeKeepsTheReasonAndShowsTheIgnoredLine) {
  FailingPort failing;
  Platform platform = Sys();
  platform.port = &failing;
  InstallPlatform(platform);
  const std::string device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  failing.notice = "COM1 (" + device + "): No such file or directory; Ports.ini line 1 ignored: NAME=DEVICE expected";
  Run({13});
  const std::string row = sc.Text(17, 17, 60);
  EXPECT_EQ(row.substr(0, 13), " COM1  COM1 (") << row;
  EXPECT_EQ(row.substr(59 - 28), "): No such file or directory ") << row;
  EXPECT_NE(row.find("..."), std::string::npos) << row;
  EXPECT_EQ(sc.Text(17, 19, 46), "Ports.ini line 1 ignored: NAME=DEVICE expected");
  EXPECT_EQ(sc.Fg(17, 19), 14);

  // A refusal keeps what to do about it.
  gSetup.state.formRow = 16;
  failing.notice = "COM1 (" + device + "): Permission denied: join group dialout";
  Run({13});
  EXPECT_EQ(sc.Text(17, 17, 60), " COM1  COM1 (/de...): Permission denied: join group dialout ");

  // A short notice stays whole on its row.
  gSetup.state.formRow = 16;
  failing.notice = "COM1 (/dev/ttyUSB0): Permission denied";
  Run({13});
  EXPECT_EQ(sc.Text(17, 17, 47), " COM1  COM1 (/dev/ttyUSB0): Permission denied  ");

  // A port that opens is still told about an ignored line: the line may be
  // the one meant for it, so that the default device was opened instead.
  gSetup.state.formRow = 16;
  failing.opens = true;
  failing.notice = "Ports.ini line 2 ignored: NAME=DEVICE expected";
  Run({13});
  EXPECT_TRUE(gKeyer.PortOpen);
  EXPECT_EQ(sc.Text(17, 17, 8), " COM1   ");
  EXPECT_EQ(sc.Text(17, 19, 47), "Ports.ini line 2 ignored: NAME=DEVICE expected ");
  EXPECT_EQ(sc.Fg(17, 19), 14);
}

// At the form's deepest the row below the serial number is the row of the
// submission address: the notices go beside the final question instead,
// and the address stays whole.
TEST_F(PortStep, OnTheAddressRowTheNotesGoBesideTheFinalQuestion) {
  FailingPort failing;
  Platform platform = Sys();
  platform.port = &failing;
  InstallPlatform(platform);
  failing.opens = true;
  ShowSubmissionAddress();
  gSetup.state.formRow = 21;
  sc.fake.speaker.notice = "No sound device hw:9,9 (No such file or directory)";
  Run({13});
  EXPECT_EQ(sc.Text(29, 25, 48), "No sound device hw:9,9 (No such file or directo ");
  EXPECT_EQ(sc.Text(51, 24, 30), " E-mail: cwlog@tamrod.example ");

  gSetup.state.formRow = 21;
  failing.notice = "Ports.ini line 2 ignored: NAME=DEVICE expected";
  Run({13});
  EXPECT_EQ(sc.Text(29, 25, 48), "Ports.ini line 2 ignored: NAME=DEVICE expected  ");
  EXPECT_EQ(sc.Fg(29, 25), 14);
  EXPECT_EQ(sc.Text(17, 24, 34), std::string(34, ' '));
  EXPECT_EQ(sc.Text(51, 24, 30), " E-mail: cwlog@tamrod.example ");
}

// A note as wide as its one-row window or wider must not scroll the row
// away: it is cut a character short of the window's edge.
TEST_F(PortStep, NotesAsWideAsTheirRowStayOnIt) {
  FailingPort failing;
  Platform platform = Sys();
  platform.port = &failing;
  InstallPlatform(platform);
  failing.opens = true;
  sc.fake.speaker.notice = "Sound device refused the format (Invalid argument)";
  Run({13});
  // The window is 48 columns wide and the note 50 characters long, so 47 are shown and the last
  // column stays blank. Writing into that last column would wrap the cursor and scroll a one-row
  // window.
  EXPECT_EQ(sc.Text(29, 19, 48), "Sound device refused the format (Invalid argume ");

  gSetup.state.formRow = 16;
  failing.opens = false;
  failing.notice =
      "COM3 (fifo): Inappropriate ioctl for device; Ports.ini line 4 ignored: unknown port \"LPT9\" (COM1-COM4, LPT1, "
      "LPT2) (and 1 more)";
  Run({13});
  // The sound notice is still set, but the port's ignored line takes the row from column 17. It is
  // cut to 59 of the 60 columns for the same reason.
  EXPECT_EQ(sc.Text(17, 19, 60), "Ports.ini line 4 ignored: unknown port \"LPT9\" (COM1-COM4, L ");
}

}  // namespace
