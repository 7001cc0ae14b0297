#include "keyer/operating_styles.h"

#include <gtest/gtest.h>

#include "keyer/keyer_data.h"
#include "log/qso_data.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

TEST(StepSerial, StaysWithinOneTo9999AndRebuildsTheSentExchange) {
  struct Case {
    int serial, direction, expected;
    const char* exchange;
  };
  const Case cases[] = {
      {9999, +1, 9999, "9999KO85"}, {9998, +1, 9999, "9999KO85"}, {1, -1, 1, "001KO85"},
      {2, -1, 1, "001KO85"},        {99, +1, 100, "100KO85"},     {41, 0, 41, "041KO85"},
      {0, 0, 0, "000KO85"},         {0, +1, 1, "001KO85"},
  };
  for (const Case& c : cases) {
    Scenario sc;
    Settings().locator = "KO85";
    Settings().serialNumber = static_cast<std::uint16_t>(c.serial);
    StepSerial(c.direction, false);
    EXPECT_EQ(Settings().serialNumber, c.expected) << c.serial << " " << c.direction;
    EXPECT_EQ(Settings().sentExchange, c.exchange) << c.serial << " " << c.direction;
    EXPECT_EQ(sc.Text(31, 21, 9), "         ");  // not shown
  }
}

TEST(StepSerial, ShowsTheExchangeInTheEntryLine) {
  Scenario sc;
  Settings().locator = "KO85";
  Settings().serialNumber = 17;
  gQso.CursorPos = 4;
  StepSerial(+1, true);
  EXPECT_EQ(sc.Text(31, 21, 9), "018KO85  ");
  EXPECT_EQ(sc.Fg(31, 21), 1);
  EXPECT_EQ(sc.Bg(39, 21), 7);
  EXPECT_EQ(Screen().CursorCol(), 23);  // back in the call field
  EXPECT_EQ(Screen().CursorRow(), 21);
}

TEST(EntryStyle, VolaShowsTheCqModeMiroDoesNot) {
  {
    Scenario sc;
    gShell.BarColour = 0;
    gKeyer.VolaStyle = true;
    gKeyer.CqMode = true;
    ShowEntryStyle();
    EXPECT_EQ(sc.Text(65, 23, 12), "╒ENTER═════╕");
    EXPECT_EQ(sc.Text(65, 24, 12), "│    CQ    │");
    EXPECT_EQ(sc.Text(65, 25, 12), "└─────VOLA─┘");
    EXPECT_EQ(sc.Fg(68, 24), 15);
    SetCqMode(false);
    EXPECT_FALSE(gKeyer.CqMode);
    EXPECT_EQ(sc.Text(65, 24, 12), "│  Search  │");
  }
  {
    Scenario sc;
    gShell.BarColour = 0;
    ShowEntryStyle();
    SetCqMode(true);
    EXPECT_TRUE(gKeyer.CqMode);
    EXPECT_EQ(sc.Text(65, 24, 12), "│          │");
    EXPECT_EQ(sc.Text(65, 25, 12), "└─────MIRO─┘");
  }
}

TEST(SenderMode, KeyboardInWhiteFunctionKeysInGreyAndTheSpeedStays) {
  Scenario sc;
  gShell.BarColour = 0;
  Screen().Window(74, 22, 80, 22);
  Screen().Write("28 WpM");
  ShowSenderMode(true);
  EXPECT_EQ(sc.Text(57, 22, 24), "KeyBoard sender: 28 WpM ");
  EXPECT_EQ(sc.Fg(57, 22), 15);
  ShowSenderMode(false);
  EXPECT_EQ(sc.Text(57, 22, 24), "FuncKeys sender: 28 WpM ");
  EXPECT_EQ(sc.Fg(57, 22), 7);
  EXPECT_EQ(sc.Bg(57, 22), 0);
}

}  // namespace
