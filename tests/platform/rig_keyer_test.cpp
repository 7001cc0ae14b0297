// The rig's own keyer: messages through the Rig service, on the fake rig
// (what it is asked, when, and a rig that stops answering or refuses the
// text) and through Hamlib to rigctld's dummy rig in its most verbose mode,
// whose log shows the text sent, the keyer speed and the stop.
#include "platform/real/rig_keyer.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "log/qso_data.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/hamlib_rig.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "support/real_keyer_run.h"
#include "support/rigctld.h"
#include "support/scenario.h"

namespace {

// The program on the fake platform with COM4 standing for the fake rig's
// keyer, at 28 WpM.
struct RigKeyer : ::testing::Test {
  Scenario sc;
  RigTextKeyer keyer{&sc.fake.rig};
  realrun::TextPort port{keyer};
  RigKeyer() {
    sc.fake.rig.Open({1, "", 0, 250}, nullptr);
    sc.fake.rig.Tune(14'025'000);
    Platform p{&sc.fake.keyboard, &sc.fake.clock, &sc.fake.files, &port, &sc.fake.speaker, &sc.fake.random, &sc.fake.exit};
    p.rig = &sc.fake.rig;
    InstallPlatform(p);
    ResetProgramState();
    BuildKeyTable();
    BuildMorseTable();
    ContestSettings& s = Settings();
    s.emissionMode = kCw;
    s.operatingMode = kOperating;
    s.speedIndex = 14;
    s.ownCall = "UA3AAA";
    s.cwPort = 4;
    gKeyer.MeasuredCentis = 300;
    FillDotTable();
    ScaleTimings();
    SetKeyingPort(4, nullptr);
    sc.fake.rig.requests.clear();
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const auto& r : sc.fake.rig.requests) out.push_back(r.what);
    return out;
  }
};

TEST_F(RigKeyer, TheTextGoesToTheRigAheadOfItsSendingAndTheSpeedAsItsLevel) {
  const MonoNs t0 = sc.fake.clock.Now();
  SendText("CQ TEST $", true);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"wpm 28", "morse C", "morse Q", "morse  T", "morse E", "morse S",
                                                  "morse T", "morse  U", "morse A", "morse 3", "morse A", "morse A",
                                                  "morse A"}));
  // Three characters at once, the next when the first should be sent (C:
  // its lead time and 14 units at 28 WpM), the message over when the last
  // should be.
  const auto& r = sc.fake.rig.requests;
  EXPECT_EQ(r[2].at - t0, 0);
  EXPECT_EQ(r[3].at - t0, 40 * kNsPerMs + 14 * (1200 * kNsPerMs / 28));
  EXPECT_GE(sc.fake.clock.Now() - t0, 5000 * kNsPerMs);
  // Speed marks go as levels before the characters they speed up.
  sc.fake.rig.requests.clear();
  SendText("TU -TU", true);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"wpm 28", "morse T", "morse U", "wpm 16", "morse  T", "morse U"}));
}

TEST_F(RigKeyer, EscStopsTheRigsMorse) {
  sc.fake.keyboard.Push({27}, 600);
  SendText("CQ CQ CQ TEST UA3AAA", true);
  const auto& r = sc.fake.rig.requests;
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().what, "stop");
  EXPECT_LE(r.back().at, 605 * kNsPerMs);
  EXPECT_LT(r.size(), 8u);
}

TEST_F(RigKeyer, ARigThatStopsAnsweringOrRefusesTheTextKeysNothing) {
  gShell.BarColour = 1;
  sc.fake.rig.StopAnswering();
  ClockTick();
  EXPECT_EQ(sc.Text(56, 21, 24), "COM4 keyer: no answer   ");
  SendText("TU", true);
  EXPECT_TRUE(Requests().empty());
  sc.fake.rig.Answer();
  ClockTick();
  EXPECT_EQ(sc.Text(56, 21, 24), std::string(24, ' '));
  SendText("TU", true);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"wpm 28", "morse T", "morse U"}));

  // Out of CW the rig refuses the Morse: the rest of the message and the
  // next one key nothing, until the operator switches the rig to CW.
  sc.fake.rig.Tune(14'200'000, RigMode::kPhone, "USB");
  sc.fake.rig.refuseMorse = "Command rejected by the rig";
  sc.fake.rig.requests.clear();
  SendText("CQ TEST", true);
  ClockTick();
  EXPECT_EQ(sc.Text(56, 21, 24), "COM4 keyer: refuses CW  ");
  const std::size_t refused = Requests().size();
  EXPECT_LT(refused, 5u);
  SendText("TU", true);
  EXPECT_EQ(Requests().size(), refused);
  sc.fake.rig.refuseMorse.clear();
  sc.fake.rig.Tune(14'025'000);
  ClockTick();
  EXPECT_EQ(sc.Text(56, 21, 24), std::string(24, ' '));
  // The reading still names the old refusal; only a new one counts.
  sc.fake.rig.requests.clear();
  SendText("TU", true);
  ClockTick();
  EXPECT_EQ(Requests(), (std::vector<std::string>{"wpm 28", "morse T", "morse U"}));
  EXPECT_EQ(sc.Text(56, 21, 24), std::string(24, ' '));
}

TEST(RigKeyerRigctld, TheDummyRigsLogShowsTheTextTheSpeedAndTheStop) {
  if (!Rigctld::Installed()) GTEST_SKIP() << "rigctld not installed (libhamlib-utils)";
  const std::string before = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  char tmpl[] = "/tmp/tamrod-rigctld-XXXXXX";
  ASSERT_NE(mkstemp(tmpl), -1);
  const std::string log = tmpl;
  {
    Rigctld server(log);
    HamlibRig rig;
    std::string description;
    ASSERT_TRUE(rig.Open({2, server.Address(), 0, 50}, &description));
    for (int i = 0; i < 200 && !rig.Reading().answering; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RigTextKeyer keyer(&rig);
    ASSERT_TRUE(keyer.Connect(1000)) << keyer.Trouble();
    {
      realrun::Run run(keyer, 8);  // 40 WpM
      SendText("CQ TEST $", true);
      std::thread operatorHand([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.keyboard.Type("\x1b");
      });
      SendText("CQ CQ CQ CQ CQ", true);
      operatorHand.join();
      // The rig's thread carries the last requests out.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    rig.Close();
  }
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  unlink(log.c_str());
  std::setlocale(LC_ALL, before.c_str());
  // rigctld names each send_morse with its text: "b 'currVFO' ' C' '' ''".
  std::string sent;
  const std::regex morse("rigctl\\(d\\): b 'currVFO' ' (.*?)' '' ''");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), morse); it != std::sregex_iterator(); ++it)
    sent += (*it)[1];
  EXPECT_EQ(sent.substr(0, 14), "CQ TEST UA3AAA") << sent;
  // The second message was cut short by Esc.
  EXPECT_LT(sent.size(), std::string("CQ TEST UA3AAACQ CQ CQ CQ CQ").size()) << sent;
  EXPECT_NE(text.find("KEYSPD 40"), std::string::npos);
  EXPECT_NE(text.find("stop_morse"), std::string::npos);
}

}  // namespace
