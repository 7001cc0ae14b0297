// The trainer on the fake platform with a scripted random source: the
// simulated station's answers heard back from the speaker at its own pitch
// and speed, the contacts it judges in the mistakes list, and the station it
// draws.
#include "training/simulator.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/operating_styles.h"
#include "log/entry_editor.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/mistakes_list.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/key_map.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/shell_data.h"
#include "stations/station_file.h"
#include "stations/station_list.h"
#include "stations/stations_data.h"
#include "support/live_station.h"
#include "support/scenario.h"
#include "support/tone_decode.h"
#include "training/sim_reply.h"
#include "training/training_data.h"

namespace {

using Texts = std::vector<std::string>;

constexpr const char* kMessages =
    "F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  DE $\r\nF5:  @\r\nF6:  AGN\r\nF7:  NR?\r\n"
    "F8:  QSO B4\r\nF9:  CQ CQ $\r\nF10:  CQ $\r\n";

const std::string kHeader =
    "Contest: \x92\x80\x8C\x90\x8E\x84\r\n"
    "         UA3AAA mistakes list\r\n"
    "\r\n"
    "BAND MODE UT STATION SENT RCVD  Mistakes:\r\n"
    "\r\n";

// UA3AAA in KO85 on 14 MHz, CW, TRAINING, at 28 WpM (38 ms dots) with a
// 40 ms PTT lead; serial 50; the stations list holds RA9XX, UA2FAA and
// UA3ABC (in that order); simulated stations from step 19 down.
struct Training {
  explicit Training(std::string_view stations = "UA3ABC\r\nUA2FAA\r\nRA9XX\r\n") {
    Settings().simSpeedIndex = 19;
    Settings().serialNumber = 50;
    StartLiveCwStation(sc, kTraining, kCw, stations, kMessages);
  }
  void Script(std::deque<int> values) { sc.fake.random.script = std::move(values); }
  void Run() {
    const RunResult r = sc.RunPart([] {
      for (;;) MainLoopPass();
    });
    ASSERT_FALSE(r.exited) << r.message;
  }
  static MonoNs Unit(int step) { return static_cast<MonoNs>(gKeyer.DotTable[static_cast<std::size_t>(step)]) * kNsPerMs; }
  // What a station at hz sent at speed step `step` (or the steps given),
  // one text per answer.
  std::vector<morse::Heard> Station(int hz, std::vector<int> steps) const {
    std::vector<MonoNs> units;
    for (int s : steps) units.push_back(Unit(s));
    return morse::Transmissions(sc.fake.speaker.events, hz, units);
  }
  Texts StationTexts(int hz, int step) const { return morse::Texts(Station(hz, {step})); }
  // The operator's own messages, from the sidetone.
  std::vector<morse::Heard> Own() const { return Station(kSidetoneHz, {14}); }
  Texts Sent() const { return morse::Texts(Own()); }
  std::string Mistakes() const {
    const std::string list = sc.fake.files.Get("UA3AAA.ubn").value_or("<none>");
    if (list.rfind(kHeader, 0) != 0) return "<no header>" + list;
    return list.substr(kHeader.size());
  }
  Scenario sc;
};

// The station drawn from the list in a run: UA3ABC with serial 045 (50 - 5,
// its fourth character A is odd) in KO85, zero cut as T, at 500 Hz on step
// 14; it answers the CQ with its call alone and the exchange with "NR".
// The last value keeps the next caller silent.
const std::deque<int> kRunStation = {0, 2, 10, 8, 5, 0, 200, 5, 5, 0, 10};

TEST(RunContact, FromTheCqToTheLoggingWithTheStationHeardAtItsPitchAndSpeed) {
  Training t;
  t.Script(kRunStation);
  t.sc.Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns).Wait(15000).Type("45ko85+");
  t.Run();
  EXPECT_EQ(t.StationTexts(500, 14), (Texts{"UA3ABC", "NR T45 KO85"}));
  EXPECT_EQ(t.Sent(), (Texts{"CQ TEST UA3AAA", "UA3ABC 5NN T5TKO85", "TU UA3AAA"}));
  // Nothing of the station goes to the transmitter: the port carries the
  // operator's three messages only.
  int keyDowns = 0;
  for (const auto& w : t.sc.fake.port.writes) keyDowns += w.value == 3;
  int sidetoneOn = 0;
  for (const auto& e : t.sc.fake.speaker.events) sidetoneOn += e.hz == kSidetoneHz;
  EXPECT_EQ(keyDowns, sidetoneOn);

  // The answer starts one PTT lead after the CQ ends.
  const auto station = t.Station(500, {14});
  const auto own = t.Own();
  ASSERT_EQ(station.size(), 2u);
  const MonoNs cqEnd = own[0].end + 3 * Training::Unit(14);
  EXPECT_EQ(station[0].start - cqEnd, 40 * kNsPerMs);

  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_NE(gQso.QsoLog[0].find("UA3ABC"), std::string::npos);
  EXPECT_NE(gQso.QsoLog[0].find("045KO85"), std::string::npos);
  EXPECT_EQ(t.Mistakes(), "");
  // Logged: the station ended, and the next caller was silent this time.
  EXPECT_EQ(gTraining.SimStation.call, "");
  EXPECT_EQ(gKeyer.CwState, 1);
}

// S&P: UA3BBB typed before F4 is the station; B (even) puts its serial above
// the operator's: 50 + 10 = 060 in KO70, zero cut as O, 400 Hz, step 10.
// It answers with the own call and its exchange, then closes with the
// longest courtesy, exactly 18 characters.
const std::deque<int> kSearchStation = {0, 20, 7, 0, 3, 100, 9, 1, 15};

TEST(SearchAndPounce, TheTypedCallAnswersWithTheOwnCallAndExchangeAndClosesAfterTheMinus) {
  Training t;
  t.Script(kSearchStation);
  t.sc.Type("ua3bbb").Ext(key::F(4)).Wait(10000).Type(" 60ko70-");
  t.Run();
  EXPECT_EQ(t.StationTexts(400, 10), (Texts{"UA3AAA O6O KO7O", "CFM GL UA3BBB TEST"}));
  EXPECT_EQ(t.Sent(), (Texts{"DE UA3AAA", "TU T5TKO85"}));
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_NE(gQso.QsoLog[0].find("060KO70"), std::string::npos);
  EXPECT_EQ(t.Mistakes(), "");
  EXPECT_EQ(gKeyer.CwState, 0);
  EXPECT_EQ(gTraining.SimStation.call, "");
}

TEST(SearchAndPounce, AContactClosedByTheStationIsStillJudgedWhenLogged) {
  Training t;
  t.Script(kSearchStation);
  t.sc.Type("ua3bbb").Ext(key::F(4)).Wait(10000).Type(" 66ko70-");
  t.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(t.Mistakes(), "14  CW 12:00 UA3BBB     050KO85  066KO70    UA3BBB sent 060KO70 \r\n");
}

TEST(SearchAndPounce, QrzWhenTheStationMissedTheOwnCallAndARepeatKeepsTheStation) {
  Training t;
  // QRZ? first; after the exchange with F2 it asks "NR ?" and stays.
  t.Script({0, 20, 7, 0, 3, 100, 9, 0, 1});
  t.sc.Type("ua3bbb").Ext(key::F(4)).Wait(10000).Ext(key::F(2)).Wait(10000);
  t.Run();
  EXPECT_EQ(t.StationTexts(400, 10), (Texts{"QRZ? UA3BBB", "NR ?"}));
  EXPECT_EQ(gKeyer.CwState, 6);
  EXPECT_EQ(gTraining.SimStation.call, "UA3BBB");
  EXPECT_FALSE(gTraining.SimStation.finished);
}

// In the VOLA style Enter does what the keys do in MIRO: running, the first
// Enter on the call sends call and exchange and the station answers with its
// exchange, the second sends TU and logs, and the next caller is asked for;
// in S&P the first sends the own call, the second the exchange and logs, the
// station closes, and the contact is judged.
TEST(VolaStyle, EnterRunsTheRunAndTheSearchAndPounceContactWithTheStation) {
  struct Case {
    const char* name;
    std::deque<int> draws;
    bool cq;
    const char* keys;  // after the CQ when running
    int hz, step;
    Texts heard;
    std::string mistakes;
    int cwState;
  };
  const Case cases[] = {
      {"running", kRunStation, true, "ua3abc\r", 500, 14, {"UA3ABC", "NR T45 KO85"},
       "14  CW 12:00 UA3ABC     050KO85  054KO85    UA3ABC sent 045KO85 \r\n", 1},
      {"search and pounce", kSearchStation, false, "ua3bbb\r", 400, 10, {"UA3AAA O6O KO7O", "CFM GL UA3BBB TEST"},
       "14  CW 12:00 UA3BBB     050KO85  066KO70    UA3BBB sent 060KO70 \r\n", 0},
  };
  for (const Case& c : cases) {
    Training t;
    t.Script(c.draws);
    gKeyer.VolaStyle = true;
    if (c.cq) t.sc.Ext(key::kF1).Wait(10000);
    t.sc.Type(c.keys).Wait(15000).Type(c.cq ? "54ko85\r" : "66ko70\r").Wait(10000);
    t.Run();
    EXPECT_EQ(t.StationTexts(c.hz, c.step), c.heard) << c.name;
    ASSERT_EQ(gQso.QsoCount, 1) << c.name;
    EXPECT_EQ(t.Mistakes(), c.mistakes) << c.name;
    EXPECT_EQ(gTraining.SimStation.call, "") << c.name;
    EXPECT_EQ(gKeyer.CwState, c.cwState) << c.name;
  }
}

// In S&P the station closes after the own exchange ("-", or the VOLA style's
// second Enter) while the contact waits to be written: the next call, typed
// from the own message on into the station's closing, goes in order into the
// next contact, and the contact is logged as it stood.
TEST(TypingAhead, KeysTypedDuringTheStationsClosingStartTheNextContact) {
  for (const bool vola : {false, true}) {
    SCOPED_TRACE(vola ? "VOLA, second Enter" : "MIRO, -");
    Training t;
    t.Script(kSearchStation);
    gKeyer.VolaStyle = vola;
    t.sc.Type("ua3bbb");
    if (vola) {
      t.sc.Type("\r").Wait(10000);
    } else {
      t.sc.Ext(key::F(4)).Wait(10000);
    }
    t.sc.Type(vola ? "60ko70\r" : " 60ko70-");
    // "rk" during the own message, "3xyq", Backspace and "z" during the
    // station's closing.
    t.sc.Wait(300).Type("rk", 100).Wait(4000).Type("3xyq\bz", 100).Wait(10000);
    t.Run();
    EXPECT_EQ(t.StationTexts(400, 10), (Texts{"UA3AAA O6O KO7O", "CFM GL UA3BBB TEST"}));
    ASSERT_EQ(gQso.QsoCount, 1);
    EXPECT_EQ(RecordColumn(QsoRecordAt(1), kCall), "UA3BBB    ");
    EXPECT_EQ(RecordColumn(QsoRecordAt(1), kRcvdExchange), "060KO70 ");
    EXPECT_EQ(gQso.CallField, "RK3XYZ");
    EXPECT_EQ(gQso.ExchangeField, "");
  }
}

struct JudgedCase {
  const char* name;
  const char* call;
  const char* exchange;
  std::string lines;
};

TEST(Judging, ARunContactLoggedRightOrWithAWrongSerialCallOrBoth) {
  const JudgedCase cases[] = {
      {"neither", "ua3abc", "45ko85", ""},
      {"wrong serial", "ua3abc", "54ko85", "14  CW 12:00 UA3ABC     050KO85  054KO85    UA3ABC sent 045KO85 \r\n"},
      {"wrong call", "ua3abd", "45ko85", "14  CW 12:00 UA3ABD     050KO85  045KO85    Station: UA3ABC    \r\n"},
      {"both", "ua3ab", "45ko86",
       "14  CW 12:00 UA3AB      050KO85  045KO86    UA3ABC sent 045KO85 \r\n"
       "14  CW 12:00 UA3AB      050KO85  045KO86    Station: UA3ABC    \r\n"},
      // The station sends its zeros as T; the operator logs them as zeros.
      {"the cut letter logged", "ua3abc", "t45ko85", "14  CW 12:00 UA3ABC     050KO85  000T45KO   UA3ABC sent 045KO85 \r\n"},
  };
  for (const JudgedCase& c : cases) {
    Training t;
    t.Script(kRunStation);
    t.sc.Ext(key::kF1).Wait(10000).Type(c.call).Ext(key::kIns).Wait(15000).Type(std::string(c.exchange) + "+");
    t.Run();
    ASSERT_EQ(gQso.QsoCount, 1) << c.name;
    EXPECT_EQ(t.Mistakes(), c.lines) << c.name;
  }
}

// A contact logged while the station's last word was "?" or "NR ?" is one it
// never confirmed: it is listed even with call and exchange right. A repeat
// the station then took confirms it.
TEST(Judging, AContactTheStationDidNotConfirmIsListed) {
  struct Case {
    const char* name;
    std::deque<int> draws;
    std::function<void(Scenario&)> work;
    std::string lines;
  };
  auto draws = [](std::deque<int> station, std::initializer_list<int> answers) {
    station.insert(station.end(), answers);
    return station;
  };
  const std::deque<int> search(kSearchStation.begin(), kSearchStation.end() - 1);
  const std::deque<int> run(kRunStation.begin(), kRunStation.end() - 2);
  auto searchAndPounce = [](Scenario& sc) { sc.Type("ua3bbb").Ext(key::F(4)).Wait(10000).Type(" 60ko70-").Wait(5000); };
  auto running = [](Scenario& sc) {
    sc.Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns).Wait(15000).Type("45ko85+");
  };
  const Case cases[] = {
      {"S&P, ? after the -", draws(search, {0}), searchAndPounce,
       "14  CW 12:00 UA3BBB     050KO85  060KO70    UA3BBB asked for a repeat\r\n"},
      {"S&P, NR ? after the -", draws(search, {1}), searchAndPounce,
       "14  CW 12:00 UA3BBB     050KO85  060KO70    UA3BBB asked for a repeat\r\n"},
      {"run, ? after Ins, + at once", draws(run, {14, 10}), running,
       "14  CW 12:00 UA3ABC     050KO85  045KO85    UA3ABC asked for a repeat\r\n"},
      {"run, ? after Ins, Ins again and the exchange", draws(run, {14, 0, 10}),
       [](Scenario& sc) {
         sc.Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns).Wait(15000).Ext(key::kIns).Wait(15000);
         sc.Type("45ko85+");
       },
       ""},
  };
  for (const Case& c : cases) {
    Training t;
    t.Script(c.draws);
    c.work(t.sc);
    t.Run();
    ASSERT_EQ(gQso.QsoCount, 1) << c.name;
    EXPECT_EQ(t.Mistakes(), c.lines) << c.name;
  }
}

TEST(Judging, NoStationNoJudging) {
  Training t;
  // Nobody answers the CQ; the contact logged with Ctrl+Enter is not judged.
  // Each key waited for in CwState 1 gives the draw another chance.
  t.Script(std::deque<int>(20, 10));
  t.sc.Ext(key::kF1).Wait(10000).Type("ua3abc 45ko85").Type("\n");
  t.Run();
  for (const auto& e : t.sc.fake.speaker.events) EXPECT_TRUE(e.hz == 0 || e.hz == kSidetoneHz);
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(t.Mistakes(), "");
}

TEST(RunContact, ARepeatAskedForSendsTheStateBackAndTheRepeatKeyMakesTheStationSlower) {
  Training t;
  // As the run station, but it asks "?" after the first exchange, and
  // sends "TU" and its exchange after the second, one step slower (F7).
  t.Script({0, 2, 10, 8, 5, 0, 200, 5, 5, 14, 2, 10});
  t.sc.Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns).Wait(10000).Ext(key::F(7)).Wait(10000);
  t.Run();
  const auto heard = t.Station(500, {14, 15});
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(morse::Texts(heard), (Texts{"UA3ABC", "?", "TU T45 KO85"}));
  EXPECT_EQ(heard[1].unit, Training::Unit(14));
  EXPECT_EQ(heard[2].unit, Training::Unit(15));
  EXPECT_EQ(gKeyer.CwState, 4);
}

TEST(BreakIn, F5CutsTheExchangeOffAndSendsSlotFiveAtOnce) {
  Training t;
  t.Script(kRunStation);
  // The Ins message "UA3ABC 5NN T5TKO85" ends about 6.9 s after Ins, and
  // "NR T45 KO85" would take 3.5 s more; a digit typed 0.4 s into the
  // answer does not stop it, F5 a second later does.
  t.sc.Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns);
  t.sc.Wait(7300).Type("4").Wait(1000).Ext(key::F(5));
  t.Run();
  const auto station = t.Station(500, {14});
  ASSERT_EQ(station.size(), 2u);
  EXPECT_EQ(station[0].text, "UA3ABC");
  // Cut off in the middle of the "4".
  EXPECT_EQ(station[1].text, "NR T*");
  EXPECT_GT(station[1].end - station[1].start, 1300 * kNsPerMs);
  // The digit went into the exchange field; F5 sent the call.
  EXPECT_EQ(gQso.ExchangeField, "4");
  const auto own = t.Own();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[2].text, "UA3ABC");
  // The station fell silent at the key, and the slot began one PTT lead
  // and its leading space later.
  EXPECT_LT(own[2].start - station[1].end, 250 * kNsPerMs);
  EXPECT_EQ(gKeyer.CwState, 4);
}

TEST(BreakIn, PlusDuringTheExchangeStopsItAndLogs) {
  Training t;
  t.Script(kRunStation);
  t.sc.Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns).Wait(7000).Type("45ko85").Wait(300).Type("+");
  t.Run();
  const Texts heard = t.StationTexts(500, 14);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NE(heard[1], "NR T45 KO85");
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(t.Sent().back(), "TU UA3AAA");
}

// Ctrl+F10 in the station's answer (1.9 s into "DE UA3ABC", 2.7 s long)
// takes effect at once for the stations that come next, while this one goes
// on at its speed; the stations' range shows on the status line for two
// seconds.
TEST(StationSpeed, CtrlF9AndCtrlF10WorkDuringTheAnswerAndShowTheRange) {
  Training t;
  t.Script({0, 2, 10, 8, 5, 0, 200, 5, 0});
  gKeyer.CwState = 1;
  t.sc.fake.keyboard.Push({0, key::kCtrlF10}, 1900);
  ASSERT_FALSE(t.sc.RunPart([] { SimReply(); }).exited);
  EXPECT_EQ(t.StationTexts(500, 14), (Texts{"DE UA3ABC"}));
  EXPECT_EQ(Settings().simSpeedIndex, 18);
  EXPECT_EQ(t.sc.Text(57, 21, 24), "   Stations: 20-40 WpM  ");
  t.sc.fake.clock.Advance(1300 * kNsPerMs);
  ClockTick();
  EXPECT_EQ(t.sc.Text(57, 21, 24), std::string(24, ' '));

  // From the entry line, with the half-baud notice under the note.
  gKeyer.HalfBaudOn = true;
  gShell.LoopRequest = 0;
  t.sc.Ext(key::kCtrlF9).Ext(key::kCtrlF9);
  ASSERT_FALSE(t.sc.RunPart([] {
    HandleKey();
    HandleKey();
  }).exited);
  EXPECT_EQ(Settings().simSpeedIndex, 20);
  EXPECT_EQ(t.sc.Text(60, 21, 19), "Stations: 16-36 WpM");
  t.sc.fake.clock.Advance(2000 * kNsPerMs);
  ClockTick();
  EXPECT_EQ(t.sc.Text(60, 21, 19), "Half-baud sending  ");
}

TEST(StationSpeed, CtrlF10MakesTheStationsFasterAndCtrlF9Slower) {
  Training t;
  // Two steps faster, one slower: step 18 with no draw below it.
  t.Script({0, 2, 10, 8, 5, 0, 200, 0, 5, 10});
  t.sc.Ext(key::kCtrlF10).Ext(key::kCtrlF10).Ext(key::kCtrlF9).Ext(key::kF1).Wait(10000);
  t.Run();
  EXPECT_EQ(Settings().simSpeedIndex, 18);
  EXPECT_EQ(t.StationTexts(500, 18), (Texts{"UA3ABC"}));
  EXPECT_EQ(gShell.Pass.SimSpeedStep, 18);
}

// --- the station as it is drawn -------------------------------------------

struct DrawCase {
  const char* call;     // typed in the call field
  int own;              // the operator's serial
  std::deque<int> draws;  // h, the locator's, the cut letter, pitch, speed
  int simSpeedIndex;
  const char* expected;
  const char* reply;
  int hz;
  int step;
};

TEST(CreateSimStation, SerialByTheFourthCharacterZerosCutPitchAndSpeed) {
  const DrawCase cases[] = {
      // Serial 100: A (65, odd) gives 51..100, B (66, even) 100..149.
      {"UA3ABC", 100, {99, 8, 5, 4, 0, 0}, 19, "051KO85", "051 KO85", 300, 19},
      {"UA3ABC", 100, {0, 8, 5, 4, 0, 0}, 19, "100KO85", "100 KO85", 300, 19},
      {"UA3BBC", 100, {99, 8, 5, 4, 399, 10}, 19, "149KO85", "149 KO85", 699, 9},
      {"UA3BBC", 100, {1, 8, 5, 4, 0, 0}, 19, "100KO85", "100 KO85", 300, 19},
      // A call of three characters takes the serial above.
      {"R3A", 100, {99, 8, 5, 5, 0, 0}, 19, "149KO85", "149 KO85", 300, 19},
      // Kaliningrad: KO04 with no draw; the zeros cut as T, O or kept.
      {"UA2AAB", 45, {0, 0, 0, 0}, 19, "045KO04", "T45 KOT4", 300, 19},
      {"UA2AAB", 45, {0, 3, 0, 0}, 19, "045KO04", "O45 KOO4", 300, 19},
      {"UA2AAB", 45, {0, 5, 0, 0}, 19, "045KO04", "045 KO04", 300, 19},
      // The slowest index 10 with the largest draw: step 0 is raised to 1.
      {"UA2AAB", 45, {0, 5, 0, 10}, 10, "045KO04", "045 KO04", 300, 1},
      {"UA2AAB", 45, {0, 5, 0, 0}, 25, "045KO04", "045 KO04", 300, 25},
      // A four-digit serial keeps the whole locator in what is sent.
      {"UA2AAB", 1200, {0, 5, 0, 0}, 19, "1200KO04", "1200 KO04", 300, 19},
  };
  for (const DrawCase& c : cases) {
    Scenario sc;
    Settings().serialNumber = static_cast<std::uint16_t>(c.own);
    Settings().simSpeedIndex = static_cast<std::uint8_t>(c.simSpeedIndex);
    gQso.CallField = c.call;
    sc.fake.random.script = c.draws;
    CreateSimStation();
    const SimStationRecord& sim = gTraining.SimStation;
    const std::string label = std::string(c.call) + " " + c.expected;
    EXPECT_EQ(sim.call, c.call) << label;
    EXPECT_EQ(sim.generatedCall, c.call) << label;
    EXPECT_EQ(sim.expectedExchange, c.expected) << label;
    EXPECT_EQ(sim.replyExchange, c.reply) << label;
    EXPECT_EQ(sim.toneHz, c.hz) << label;
    EXPECT_EQ(gShell.Pass.SimSpeedStep, c.step) << label;
    EXPECT_TRUE(sc.fake.random.script.empty()) << label;
  }
}

TEST(CreateSimStation, FewerThanThreeTypedCharactersDrawFromTheList) {
  Scenario sc;
  sc.fake.files.Put("Stns.lst", "UA3ABC\r\nUA2FAA\r\nRA9XX\r\n");
  LoadStationList();
  Settings().serialNumber = 10;
  gQso.CallField = "UA";
  sc.fake.random.script = {1, 0, 0, 0, 0};
  CreateSimStation();
  EXPECT_EQ(gTraining.SimStation.call, "UA2FAA");
  EXPECT_EQ(gTraining.SimStation.expectedExchange, "010KO04");
}

// A call typed while the station pauses between two words of its answer
// ("DE" and its call), or just before F5 cuts the answer off, brings up the
// matching participants as a call typed during a character does.
TEST(SimReply, ACallTypedInAPauseOrBeforeABreakInShowsItsMatches) {
  for (const bool breakIn : {false, true}) {
    Training t;
    t.Script({0, 2, 10, 8, 5, 0, 200, 5, 0});
    gKeyer.CwState = 1;
    // "DE" takes 14 units of 38 ms after the 40 ms lead; the word space
    // follows.
    t.sc.Wait(breakIn ? 40 + 3 * 38 : 40 + 14 * 38 + 20).Type("UA3A");
    if (breakIn) t.sc.Ext(key::F(5));
    ASSERT_FALSE(t.sc.RunPart([] { SimReply(); }).exited);
    EXPECT_EQ(t.StationTexts(500, 14), (Texts{breakIn ? "T" : "DE UA3ABC"})) << breakIn;
    EXPECT_EQ(gQso.CallField, "UA3A");
    EXPECT_EQ(t.sc.Text(56, 13, 6), "UA3ABC") << breakIn;
  }
}

// Keys pressed in the first dah of "DE UA3ABC": the sending and moving keys
// cut the answer off at once (the dah sounds as a dot) with their request
// waiting; Shift+F keys queue theirs and the answer goes on, as do the own
// speed keys and plain typing.
TEST(SimReply, KeysDuringTheAnswerStopItOrLetItGoOn) {
  struct Case {
    std::vector<std::uint8_t> key;  // plain code, or 0 and a scan code
    bool cutOff;
    int pending;
  };
  const Case cases[] = {
      {{0, key::F(7)}, true, 7},     {{0, key::kDown}, true, 25}, {{0, key::kIns}, true, 25},
      {{'-'}, true, 22},             {{'"'}, true, 24},           {{0, key::ShiftF(3)}, false, 13},
      {{0, key::kAltF9}, false, 0}, {{'U'}, false, 0},
      {{key::kEnter}, false, 30},
  };
  for (const Case& c : cases) {
    Training t;
    t.Script({0, 2, 10, 8, 5, 0, 200, 5, 0});
    gKeyer.CwState = 1;
    gQso.ExchangeField = "5";
    t.sc.fake.keyboard.Push(c.key, 40 + 38);
    ASSERT_FALSE(t.sc.RunPart([] { SimReply(); }).exited);
    const std::string what = std::to_string(c.key.back());
    EXPECT_EQ(t.StationTexts(500, 14), (Texts{c.cutOff ? "E" : "DE UA3ABC"})) << what;
    EXPECT_EQ(gQso.PendingKey, c.pending) << what;
    EXPECT_EQ(gKeyer.CwState, 2) << what;
    EXPECT_EQ(gQso.ExchangeField, "5") << what;
  }
}

// Alt+W or Ctrl+W in the station's answer to the CQ clears the contact and
// ends the station: it falls silent, nothing is pending, and the next CQ
// brings a new station (UA2FAA at 400 Hz), against which the next contact is
// judged.
TEST(ClearedContact, AltWOrCtrlWEndsTheStationDuringItsAnswer) {
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl ? "Ctrl+W" : "Alt+W");
    Training t;
    t.Script({0, 2, 10, 8, 5, 0, 200, 5, 5,  // UA3ABC answers the CQ with its call
              0, 1, 10, 0, 100, 5, 5,        // the next CQ: UA2FAA, 055 in KO04 with zeros as T
              0, 10});                       // "NR T55 KOT4", then nobody
    // The CQ lasts 4.45 s; 0.4 s into the answer.
    t.sc.Ext(key::kF1).Wait(4900);
    if (ctrl) {
      t.sc.Type("\x17");
    } else {
      t.sc.Ext(key::kAltW);
    }
    t.sc.Wait(3000).Ext(key::kF1).Wait(10000).Type("ua2faa").Ext(key::kIns).Wait(15000).Type("55ko04+");
    t.Run();
    const auto first = t.Station(500, {14});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].text, "UA3ABC");
    EXPECT_EQ(t.StationTexts(400, 14), (Texts{"UA2FAA", "NR T55 KOT4"}));
    ASSERT_EQ(gQso.QsoCount, 1);
    EXPECT_NE(gQso.QsoLog[0].find("UA2FAA"), std::string::npos);
    EXPECT_EQ(t.Mistakes(), "");
  }
}

// Cleared while the operator sends his exchange in S&P: the station that
// answered his call gives no closing and is not there to judge anything.
TEST(ClearedContact, AltWDuringTheOwnExchangeEndsTheStationWithoutAnAnswer) {
  Training t;
  t.Script(kSearchStation);
  t.sc.Type("ua3bbb").Ext(key::F(4)).Wait(10000).Ext(key::F(2)).Wait(500).Ext(key::kAltW).Wait(10000);
  t.Run();
  EXPECT_EQ(t.StationTexts(400, 10), (Texts{"UA3AAA O6O KO7O"}));
  // The call is read as it is keyed: emptied, it stops after its first
  // characters, and the exchange follows.
  EXPECT_EQ(t.Sent().size(), 2u);
  EXPECT_EQ(gTraining.SimStation.call, "");
  EXPECT_EQ(gKeyer.CwState, 0);
  EXPECT_EQ(gQso.CallField, "");
}

TEST(ClearedContact, TheStationEndsAtOnceAndFallsSilent) {
  Training t;
  t.Script({0, 2, 10, 8, 5, 0, 200, 5, 0});
  gKeyer.CwState = 1;
  gQso.ExchangeField = "5";
  // In the first dah of "DE UA3ABC".
  t.sc.fake.keyboard.Push({0, key::kAltW}, 40 + 38);
  ASSERT_FALSE(t.sc.RunPart([] { SimReply(); }).exited);
  EXPECT_EQ(t.StationTexts(500, 14), (Texts{"E"}));
  EXPECT_EQ(gTraining.SimStation.call, "");
  EXPECT_EQ(gKeyer.CwState, 0);
  EXPECT_EQ(gQso.ExchangeField, "");
  EXPECT_EQ(gQso.PendingKey, 0);
}

// A key the sending does not take (Shift+Tab) pressed during the own CQ is
// carried out when the CQ ends, before the station answers; pressed during
// the station's answer, it waits for the answer's end, which it does not cut
// off, and the status line names it meanwhile.
TEST(SimReply, AKeyTheSendingDoesNotTakeFollowsTheCqOrTheAnswer) {
  {
    Training t;
    t.Script(kRunStation);
    t.sc.Ext(key::kF1).Ext(key::kShiftTab, 300);
    // The answer begins one PTT lead after the CQ's 4448 ms.
    t.sc.ReadAt({4600}, [] { return gKeyer.VolaStyle ? "VOLA" : "MIRO"; });
    t.Run();
    EXPECT_EQ(t.StationTexts(500, 14), (Texts{"UA3ABC"}));
    EXPECT_EQ(t.sc.SeenAt(4600), "VOLA");
  }
  {
    Training t;
    t.Script(kRunStation);
    t.sc.Ext(key::kF1).Ext(key::kShiftTab, 4900);
    t.sc.ReadAt({5500}, [&t] { return t.sc.Text(57, 22, 16) + (gKeyer.VolaStyle ? " VOLA" : " MIRO"); });
    t.Run();
    EXPECT_EQ(t.StationTexts(500, 14), (Texts{"UA3ABC"}));
    EXPECT_EQ(t.sc.SeenAt(5500), "   → Shift+Tab   MIRO");
    EXPECT_TRUE(gKeyer.VolaStyle);
    EXPECT_EQ(t.sc.Text(57, 22, 16), "FuncKeys sender:");
  }
}

// Esc and R typed quickly while the station answers, handed over as Alt+R:
// the Esc is the STOP key all the same and drops the Shift+F3 message queued
// before it, the R is typed, and the station (which Esc does not silence)
// goes on.
TEST(SimReply, AnEscJoinedToALetterDuringTheAnswerIsStillEsc) {
  Training t;
  t.Script({0, 2, 10, 8, 5, 0, 200, 5, 0});
  gKeyer.CwState = 1;
  // Too short to be the station's call.
  gQso.CallField = "UA";
  gQso.CursorPos = 3;
  t.sc.fake.keyboard.Push({0, key::ShiftF(3)}, 40 + 38);
  t.sc.EscThen('r', 300);
  ASSERT_FALSE(t.sc.RunPart([] { SimReply(); }).exited);
  EXPECT_EQ(t.StationTexts(500, 14), (Texts{"DE UA3ABC"}));
  EXPECT_EQ(gQso.PendingKey, 0);
  EXPECT_EQ(gQso.CallField, "UAR");
  EXPECT_FALSE(t.sc.fake.keyboard.Watching());
}

TEST(SimReply, WithAnEmptyStationsListAndNoCallTypedNobodyAnswers) {
  Scenario sc;
  Settings().operatingMode = kTraining;
  Settings().emissionMode = kCw;
  BuildMorseTable();
  FillDotTable();
  gQso.CallField = "UA";
  gKeyer.CwState = 1;
  sc.fake.random.script = {0, 5};
  SimReply();
  EXPECT_EQ(gTraining.SimStation.call, "");
  EXPECT_EQ(gKeyer.CwState, 1);
  EXPECT_TRUE(sc.fake.speaker.events.empty());
  // The answer's draw was never taken.
  EXPECT_EQ(sc.fake.random.script.size(), 1u);
}

// A station already there, answering the state the operator left.
struct ReplyCase {
  int state;
  int k;
  const char* heard;
  int next;
  bool ends;
  const char* ownCall = "UA3AAA";
  const char* replyExchange = "T45 KO85";
};

TEST(SimReply, AnswersByStateAndDrawWithTheNextState) {
  const ReplyCase cases[] = {
      {1, 2, "DE UA3ABCD", 2, false},     {1, 3, "UA3ABCD", 2, false},
      {3, 1, "UR T45 KO85", 4, false},    {3, 3, "CFM T45 KO85", 4, false},
      {3, 7, "T45 KO85", 4, false},       {3, 14, "?", 2, false},
      {3, 15, "NR ?", 2, false},          {5, 0, "QRZ? UA3ABCD", 4, false},
      {5, 9, "UA3AAA T45 KO85", 6, false}, {7, 0, "?", 6, false},
      {7, 1, "NR ?", 6, false},           {7, 2, "TU", 0, true},
      {7, 9, "QSL TEST UA3ABCD", 0, true},
      // 19 characters: the last is cut.
      {7, 15, "CFM GL UA3ABCD TES", 0, true},
      // But never inside the exchange, on which the operator is judged: a
      // long own call and a four-digit serial make 19 characters too.
      {5, 9, "UA3ABC/P9 1045 KO85", 6, false, "UA3ABC/P9", "1045 KO85"},
      // States that want no answer get none.
      {2, 0, "", 2, false},               {4, 0, "", 4, false},
      {6, 0, "", 6, false},               {8, 0, "", 8, false},
  };
  for (const ReplyCase& c : cases) {
    Scenario sc;
    ContestSettings& st = Settings();
    st.operatingMode = kTraining;
    st.emissionMode = kCw;
    st.ownCall = c.ownCall;
    BuildMorseTable();
    gKeyer.MeasuredCentis = 300;
    FillDotTable();
    SimStationRecord& sim = gTraining.SimStation;
    sim.call = sim.generatedCall = "UA3ABCD";
    sim.expectedExchange = "045KO85";
    sim.replyExchange = c.replyExchange;
    sim.toneHz = 650;
    gShell.Pass.SimSpeedStep = 9;
    gKeyer.CwState = c.state;
    sc.fake.random.script = {c.k};
    SimReply();
    const std::string label = std::to_string(c.state) + "/" + std::to_string(c.k);
    const Texts heard = morse::Texts(morse::Transmissions(sc.fake.speaker.events, 650, {Training::Unit(9)}));
    EXPECT_EQ(heard, c.heard[0] ? Texts{c.heard} : Texts{}) << label;
    EXPECT_EQ(gKeyer.CwState, c.next) << label;
    EXPECT_EQ(sim.finished, c.ends) << label;
    // The station's own call stays for the judging.
    EXPECT_EQ(sim.call, "UA3ABCD") << label;
    // Every tone is the station's, and the speaker ends silent.
    for (const auto& e : sc.fake.speaker.events) EXPECT_TRUE(e.hz == 0 || e.hz == 650) << label;
    if (!sc.fake.speaker.events.empty()) {
      EXPECT_EQ(sc.fake.speaker.events.back().hz, 0) << label;
    }
    EXPECT_TRUE(sc.fake.port.writes.empty()) << label;
  }
}

TEST(SimReply, TheStationIsHeardWithTheSidetoneOffAndNotInPhone) {
  for (const bool phone : {false, true}) {
    Scenario sc;
    ContestSettings& st = Settings();
    st.operatingMode = kTraining;
    st.emissionMode = phone ? kPhone : kCw;
    BuildMorseTable();
    gKeyer.MeasuredCentis = 300;
    FillDotTable();
    gKeyer.SidetoneOn = false;
    SimStationRecord& sim = gTraining.SimStation;
    sim.call = sim.generatedCall = "UA3ABC";
    sim.toneHz = 450;
    gShell.Pass.SimSpeedStep = 14;
    gKeyer.CwState = 1;
    sc.fake.random.script = {5};
    SimReply();
    const Texts heard = morse::Texts(morse::Transmissions(sc.fake.speaker.events, 450, {Training::Unit(14)}));
    EXPECT_EQ(heard, phone ? Texts{} : Texts{"UA3ABC"}) << phone;
  }
}

// --- two training runs of the whole program -------------------------------

// TRAINING CW on 14 MHz, keying port NONE, 28 WpM with a known
// calibration; with the log's header the previous setup is complete and
// Ctrl+Enter takes it all.
const std::string kIni = "TEST\r\nUA3AAA\r\n4137011\r\n001KO85\r\nT1414040100\r\n";
const std::string kLogHeader =
    "START-OF-LOG: 2.0\r\nCALLSIGN: UA3AAA\r\nSECTION (QTH-loc): KO85\r\nQTH: Moscow\r\nOP1: Ivan\r\n"
    "ADDRESS: Lenina 1\r\n";

RunResult StartTraining(Scenario& sc, const std::string& logged) {
  sc.fake.files.Put("Stns.lst", "UA3ABC\r\nUA2FAA\r\nRA9XX\r\n");
  sc.fake.files.Put("Texts.lst", kMessages);
  sc.fake.keyboard.SetIdleLimitMs(20000);
  // The stations list is read before the first key is taken.
  sc.Wait(500).Type(" ").Wait(500).Type("\n\ny");
  // The station: UA3ABC, serial 001 (nothing to add to 1), KO85.
  sc.fake.random.script = {0, 2, 0, 8, 5, 5, 200, 5, 5, 0, 10};
  sc.Wait(2000).Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns).Wait(10000).Type(logged + "+");
  return sc.Run();
}

TEST(TrainingRuns, TheFirstRunWritesTheHeaderAndTheSecondAppendsBelow) {
  std::string list, log;
  {
    Scenario sc;
    sc.fake.files.Put("Tamrod.ini", kIni);
    sc.fake.files.Put("UA3AAA.CBR", kLogHeader);
    const RunResult r = StartTraining(sc, "2ko85");
    ASSERT_FALSE(r.exited) << r.message;
    ASSERT_EQ(gQso.QsoCount, 1) << sc.Dump();
    list = sc.fake.files.Get("UA3AAA.ubn").value_or("<none>");
    log = sc.fake.files.Get("UA3AAA.CBR").value_or("");
  }
  const std::string header =
      "Contest: TEST\r\n         UA3AAA mistakes list\r\n\r\nBAND MODE UT STATION SENT RCVD  Mistakes:\r\n\r\n";
  EXPECT_EQ(list, header + "14  CW 12:00 UA3ABC     001KO85  002KO85    UA3ABC sent 001KO85 \r\n");
  {
    Scenario sc;
    sc.fake.files.Put("Tamrod.ini", kIni);
    sc.fake.files.Put("UA3AAA.CBR", log);
    sc.fake.files.Put("UA3AAA.ubn", list);
    const RunResult r = StartTraining(sc, "1ko86");
    ASSERT_FALSE(r.exited) << r.message;
    ASSERT_EQ(gQso.QsoCount, 2);
    // Serial 2 now: the station's is 002.
    EXPECT_EQ(sc.fake.files.Get("UA3AAA.ubn"),
              list + "14  CW 12:00 UA3ABC     002KO85  001KO86    UA3ABC sent 002KO85 \r\n");
  }
}

// "+" pressed while the station still sends its exchange logs the contact as
// "+" after it does: the next caller is asked for (CwState 8, then 1).
TEST(BreakIn, PlusDuringTheExchangeAsksForTheNextCaller) {
  Training t;
  t.Script(kRunStation);
  t.sc.Ext(key::kF1).Wait(10000).Type("ua3abc").Ext(key::kIns).Wait(7000).Type("45ko85").Wait(300).Type("+").Wait(5000);
  t.Run();
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(gKeyer.CwState, 1);
}

// VOLA running with the exchange field pre-filled from the stations list:
// the first Enter sends call and exchange, and the station answers with its
// exchange (CwState 3), as after Ins.
TEST(VolaStyle, AnExchangePrefilledFromTheListStillBringsTheStationsExchange) {
  Training t;
  t.Script(kRunStation);
  gKeyer.VolaStyle = true;
  for (StationEntry& e : gStations.StationList) {
    if (e.rfind("UA3ABC", 0) == 0) e.replace(10, 4, "KO85");  // worked before in KO85
  }
  t.sc.Ext(key::kF1).Wait(10000).Type("ua3abc ").Type("\r").Wait(15000);
  t.Run();
  EXPECT_EQ(t.StationTexts(500, 14), (Texts{"UA3ABC", "NR T45 KO85"}));
  EXPECT_EQ(gKeyer.CwState, 4);
}

// --- the next caller -------------------------------------------------------

// The list holds UU1ABC alone; the operator copies it as UU1ABD and logs it.
// Every draw is 1: the station calls with "DE", sends its serial 050 with
// the zeros cut as T at 301 Hz on step 18, and the next caller takes the
// second entry of the list if there is one.
struct NextCallerRun {
  explicit NextCallerRun(std::string name) : what(std::move(name)) { t.Script(std::deque<int>(300, 1)); }
  void Run() {
    t.sc.Wait(15000);
    t.Run();
  }
  // The call of every station heard, in order.
  Texts Callers() const {
    Texts calls;
    for (const std::string& text : t.StationTexts(301, 18)) {
      if (text.rfind("DE ", 0) == 0) calls.push_back(text.substr(3));
    }
    return calls;
  }
  std::string what;
  Training t{"UU1ABC\r\n"};
};

void ExpectANewCallerFromTheList(const NextCallerRun& r) {
  SCOPED_TRACE(r.what);
  ASSERT_EQ(gQso.QsoCount, 1);
  EXPECT_NE(gQso.QsoLog[0].find("UU1ABD"), std::string::npos);
  EXPECT_EQ(r.t.Mistakes(), "14  CW 12:00 UU1ABD     050KO85  001KN74    UU1ABC sent 050KN74 \r\n"
                            "14  CW 12:00 UU1ABD     050KO85  001KN74    Station: UU1ABC    \r\n");
  EXPECT_EQ(r.Callers(), (Texts{"UU1ABC", "UU1ABC"}));
  EXPECT_EQ(gTraining.SimStation.generatedCall, "UU1ABC");
}

// The Ins message ends just before 6.96 s after Ins, and the station's
// exchange ("UR T5T KN74" at step 18) follows one PTT lead later and lasts
// 4.9 s: the exchange is typed as soon as its field is active, and "+" comes
// every 10 ms from then (in the lead, in each element and gap of the answer)
// until long after the answer.
TEST(NextCaller, IsANewStationFromTheListWheneverThePlusComes) {
  for (int ms = 0; ms <= 7000; ms += 10) {
    NextCallerRun r("+ " + std::to_string(ms) + " ms after the exchange");
    r.t.sc.Ext(key::kF1).Wait(10000).Type("uu1abd").Ext(key::kIns).Wait(6960).Type("1kn74").Wait(ms).Type("+");
    r.Run();
    ExpectANewCallerFromTheList(r);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(NextCaller, IsANewStationFromTheListHoweverTheContactIsLogged) {
  struct Case {
    const char* what;
    std::function<void(Scenario&)> log;
  };
  const Case cases[] = {
      {"+ queued behind F3", [](Scenario& sc) { sc.Wait(6000).Ext(key::F(3)).Wait(200).Type("+"); }},
      {"= during the answer", [](Scenario& sc) { sc.Wait(500).Type("="); }},
  };
  for (const Case& c : cases) {
    NextCallerRun r(c.what);
    r.t.sc.Ext(key::kF1).Wait(10000).Type("uu1abd").Ext(key::kIns).Wait(7200).Type("1kn74");
    c.log(r.t.sc);
    r.Run();
    ExpectANewCallerFromTheList(r);
  }
}

}  // namespace
