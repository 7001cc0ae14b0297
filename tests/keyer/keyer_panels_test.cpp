#include "keyer/keyer_panels.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

TEST(StepSpeed, StepsWithinTheTableAndShowsTheFigure) {
  struct Case {
    int step, direction, expected;
    const char* shown;
  };
  const Case cases[] = {
      {14, 0, 14, "28 WpM "}, {14, 1, 13, "30 WpM "}, {14, 2, 15, "26 WpM "},
      {1, 1, 1, "60 WpM "},   {25, 2, 25, "6 WpM  "}, {24, 1, 23, "10 WpM "},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    Settings().speedIndex = static_cast<std::uint8_t>(c.step);
    Screen().Window(74, 22, 80, 22);
    Screen().Write("xxxxxxx");
    StepSpeed(c.direction);
    EXPECT_EQ(Settings().speedIndex, c.expected) << c.step << " " << c.direction;
    EXPECT_EQ(sc.Text(74, 22, 7), c.shown) << c.step << " " << c.direction;
    EXPECT_EQ(sc.Fg(74, 22), 7);
    EXPECT_EQ(sc.Bg(80, 22), 0);
  }
}

TEST(EditDate, LeavesOnlyWithACompleteDate) {
  constexpr std::uint8_t kBs = key::kBackspace, kEnter = key::kEnter;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    const char* date;
  };
  const Case cases[] = {
      {"short date refused", {kBs, kBs, kEnter, '0', '7', kEnter}, "2026-12-07"},
      {"digits only at digit places", {kBs, kBs, kBs, '5', '-', '0', '1', kEnter}, "2026-12-01"},
      {"dash deleted and typed again",
       {0, key::kHome, 0, key::kRight, 0, key::kRight, 0, key::kRight, 0, key::kRight, '9', 0, key::kDel, kEnter,
        0, key::kAltN, '-', key::kEsc},
       "2026-12-22"},
      {"a full date leaves at once", {0, key::kAltN}, "2026-12-22"},
      {"any digits are accepted", {0, key::kLeft, kBs, '3', kEnter}, "2026-12-32"},
  };
  for (const Case& c : cases) {
    Scenario sc;
    gShell.BarColour = 0;
    Settings().emissionMode = kCw;
    gShell.TodayDate = "2026-12-22";
    sc.fake.keyboard.Push(c.keys);
    const RunResult r = sc.RunPart([] { EditDate(); });
    EXPECT_FALSE(r.exited) << c.name;
    EXPECT_EQ(gShell.TodayDate, c.date) << c.name;
    EXPECT_EQ(sc.fake.keyboard.Pending(), 0u) << c.name;
    // The panel line is cleared afterwards.
    EXPECT_EQ(sc.Text(56, 21, 25), std::string(25, ' ')) << c.name;
    EXPECT_EQ(sc.Bg(60, 21), 0) << c.name;
  }
}

TEST(EditDate, ShowsThePanelAndBeepsAtARefusedEnter) {
  Scenario sc;
  gShell.BarColour = 0;
  Settings().emissionMode = kPhone;
  gShell.TodayDate = "2026-12-22";
  sc.fake.keyboard.Push({key::kBackspace, key::kEnter});
  const RunResult r = sc.RunPart([] { EditDate(); });  // waits for more keys
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(gShell.TodayDate, "2026-12-22");
  EXPECT_EQ(sc.Text(59, 21, 18), " Date : 2026-12-2 ");
  EXPECT_EQ(sc.Bg(59, 21), 4);
  EXPECT_EQ(sc.Fg(67, 21), 15);
  ASSERT_FALSE(sc.fake.speaker.events.empty());
  EXPECT_EQ(sc.fake.speaker.events[0].hz, 444);
}

TEST(EditDate, PhoneClearsTheLineInThePanelColour) {
  Scenario sc;
  gShell.BarColour = 0;
  Settings().emissionMode = kPhone;
  gShell.TodayDate = "2026-12-22";
  sc.fake.keyboard.Push({key::kEnter});
  sc.RunPart([] { EditDate(); });
  EXPECT_EQ(sc.Bg(60, 21), 1);
}

}  // namespace
