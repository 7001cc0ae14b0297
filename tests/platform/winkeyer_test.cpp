// The keyer chip backend against an emulated chip on a pty: how it opens
// and sets the chip up, the messages of the program keyed by the chip and
// decoded back from its keying, Esc, a chip that does not answer, one pulled
// out and plugged in again, and a paddle breaking in.
#include "platform/real/winkeyer.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/messages.h"
#include "log/qso_data.h"
#include "support/real_keyer_run.h"
#include "support/winkeyer_emulator.h"

namespace {

using Strings = std::vector<std::string>;

// Polls the backend until the condition holds or the time is up.
template <typename F>
bool PollUntil(RealWinkeyer& k, F done, int ms = 3000) {
  for (int i = 0; i < ms / 2; ++i) {
    k.Poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// The emulator's commands from the first of the given one on.
Strings From(const Strings& all, const std::string& first) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == first) return Strings(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
  return {};
}

TEST(Winkeyer, OpensTheChipAndSetsItUp) {
  WinkeyerEmulator chip;
  RealWinkeyer keyer(chip.Device());
  keyer.PttLead(40);
  keyer.Speed(28);
  ASSERT_TRUE(keyer.Connect(1500)) << keyer.Trouble();
  EXPECT_EQ(keyer.Trouble(), "");
  EXPECT_EQ(keyer.Describe(), "keyer chip on " + chip.Device() + ", version 23");
  ASSERT_TRUE(PollUntil(keyer, [&] { return chip.Commands().size() >= 12; }));
  EXPECT_EQ(chip.Commands(), (Strings{"null", "null", "null", "null", "echo 85", "open", "mode 4", "pins 7",
                                      "weight 50", "ptt 4 0", "speed 28", "status?"}));
  // Closing stops anything under way and gives the chip back to its own use.
  keyer.Close();
  ASSERT_TRUE(PollUntil(keyer, [&] { return chip.Commands().size() >= 14; }));
  EXPECT_EQ(From(chip.Commands(), "clear"), (Strings{"clear", "close"}));
}

TEST(Winkeyer, AChipThatCannotBeReachedSaysWhy) {
  WinkeyerEmulator::Options silent;
  silent.answers = false;
  WinkeyerEmulator chip(silent);
  RealWinkeyer keyer(chip.Device());
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(keyer.Connect(1500));
  EXPECT_EQ(keyer.Trouble(), "no answer");
  EXPECT_EQ(keyer.Describe(), "keyer chip on " + chip.Device());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1600));
  EXPECT_FALSE(keyer.Send("13"));

  RealWinkeyer missing("/dev/tamrod-no-such-chip");
  EXPECT_FALSE(missing.Connect(1500));
  EXPECT_EQ(missing.Trouble(), "not found");
  RealWinkeyer notSerial("/dev/null");
  EXPECT_FALSE(notSerial.Connect(1500));
  EXPECT_EQ(notSerial.Trouble(), "not a serial device");
}

struct WinkeyerMessages : ::testing::Test {
  WinkeyerEmulator chip;
  RealWinkeyer keyer{chip.Device()};
  realrun::Run run{keyer, 14};
  void SetUp() override { ASSERT_TRUE(keyer.Connect(1500)) << keyer.Trouble(); }
  std::string Keyed() { return realrun::Text(chip.Keying(), chip.Units()); }
};

TEST_F(WinkeyerMessages, AMessageIsKeyedByTheChipAndEndsWithIt) {
  const MonoNs start = run.clock.Now();
  SendText("CQ TEST $", true);
  const MonoNs end = run.clock.Now();
  EXPECT_EQ(Keyed(), "CQ TEST UA3AAA");
  // The speed is told with the first letter; the letters go one ahead.
  const Strings sent = From(chip.Commands(), "speed 28");
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[1], "C");
  const std::vector<morse::KeyDown> ptt = chip.Ptt();
  const std::vector<morse::KeyDown> keying = chip.Keying();
  ASSERT_EQ(ptt.size(), 1u);
  // PTT with the chip's 40 ms lead before the first element, and the
  // message over when the chip has sent it.
  EXPECT_EQ(keying.front().start - ptt.front().start, 40'000'000);
  EXPECT_LT(ptt.front().start - start, 30'000'000);
  EXPECT_GE(end, keying.back().end);
  EXPECT_LT(end - keying.back().end, 3 * 42'857'142 + 40'000'000);
  EXPECT_EQ(gKeyer.Handed.size(), 0u);
}

TEST_F(WinkeyerMessages, SpeedMarksAndHalfBaudAreBufferedChangesInPlace) {
  Settings().speedIndex = 8;
  gKeyer.HalfBaudOn = true;
  SendText("5NN TEST -QRL?", true);
  EXPECT_EQ(Keyed(), "5NN TEST QRL?");
  // 40 WpM at the start, 56 after the space (half-baud), 28 for the word
  // after "-" (six steps slower from the setting after the space).
  // (The chip's status is asked for while a slow letter takes long.)
  Strings c = From(chip.Commands(), "speed 40");
  std::erase(c, "status?");
  EXPECT_EQ(c, (Strings{"speed 40", "5", "N", "N", " ", "bufspeed 56", "T", "E", "S", "T", " ", "bufspeed 28", "Q",
                        "R", "L", "?"}));
  EXPECT_EQ(chip.Units(), (std::vector<MonoNs>{1'200'000'000LL / 40, 1'200'000'000LL / 56, 1'200'000'000LL / 28}));
}

TEST_F(WinkeyerMessages, EscClearsTheChipsBufferAtOnce) {
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    run.keyboard.Type("\x1b");
  });
  SendText("CQ CQ CQ TEST UA3AAA UA3AAA TEST", true);
  typist.join();
  // The chip has the command a moment after it is written.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const MonoNs escAt = run.keyboard.readAt.at(0);
  const Strings c = chip.Commands();
  const std::vector<MonoNs> at = chip.CommandTimes();
  std::size_t clear = 0;
  while (clear < c.size() && c[clear] != "clear") ++clear;
  ASSERT_LT(clear, c.size());
  EXPECT_LT(at[clear] - escAt, 10'000'000);
  // Nothing more after it, the keying stopped there, PTT off.
  EXPECT_EQ(clear, c.size() - 1);
  EXPECT_LE(chip.Keying().back().end, at[clear]);
  EXPECT_EQ(Keyed().substr(0, 3), "CQ ");
  EXPECT_LT(Keyed().size(), std::string("CQ CQ CQ TEST").size());
  EXPECT_TRUE(chip.Idle());
}

TEST_F(WinkeyerMessages, APaddleBreakingInEndsTheMessage) {
  std::thread paddle([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    chip.BreakIn();
  });
  const MonoNs start = run.clock.Now();
  SendText("CQ CQ CQ TEST UA3AAA UA3AAA TEST", true);
  paddle.join();
  EXPECT_TRUE(gQso.StopFlag);
  EXPECT_LT(run.clock.Now() - start, 800'000'000);
  // A paddle used between messages does not stop the next one.
  chip.BreakIn();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  gQso.StopFlag = false;
  SendText("TU", true);
  EXPECT_FALSE(gQso.StopFlag);
}

TEST(Winkeyer, AChipPulledOutIsOpenedAgainWhenItIsBack) {
  char tmpl[] = "/tmp/tamrod-chip-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string link = std::string(tmpl) + "/ttyUSB1";
  auto chip = std::make_unique<WinkeyerEmulator>();
  ASSERT_EQ(symlink(chip->Device().c_str(), link.c_str()), 0);
  RealWinkeyer keyer(link, 100);
  ASSERT_TRUE(keyer.Connect(1500));

  chip->Unplug();
  EXPECT_TRUE(PollUntil(keyer, [&] { return keyer.Trouble() == "unplugged"; }));
  EXPECT_FALSE(keyer.Send("13"));

  chip = std::make_unique<WinkeyerEmulator>();
  unlink(link.c_str());
  ASSERT_EQ(symlink(chip->Device().c_str(), link.c_str()), 0);
  EXPECT_TRUE(PollUntil(keyer, [&] { return keyer.Trouble().empty(); })) << keyer.Trouble();
  EXPECT_TRUE(keyer.Send("13"));
  EXPECT_TRUE(PollUntil(keyer, [&] { return keyer.Pending() == 0; }));
  // Set up again, then the A.
  Strings again = From(chip->Commands(), "open");
  std::erase(again, "status?");
  EXPECT_EQ(again, (Strings{"open", "mode 4", "pins 7", "weight 50", "ptt 0 0", "A"}));
  unlink(link.c_str());
  rmdir(tmpl);
}

}  // namespace
