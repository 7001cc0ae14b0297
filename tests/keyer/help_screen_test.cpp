/*
 * Checks the help panel at the right of the main screen by feeding keys to the running main loop
 * and reading back the fake screen. The expected lines stand in UTF-8 in kPages, and ExpectPage
 * compares one page of sixteen with rows 2 to 17. Each test queues its keys in a MainScreen before
 * Run, which returns once they are used up. Where the help must leave nothing behind, a second
 * screen without it serves as the yardstick.
 */
#include "keyer/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keyer_data.h"
#include "keyer/keyer_test_screen.h"
#include "log/qso_data.h"
#include "platform/cp866.h"
#include "platform/keys.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

// Each help line as the screen shows it (arrows are the characters 24 and 25).
const std::vector<std::string> kPages[3] = {
    {"Alt+A   AUTO-CQ delay", "Alt+B/V Bands ↑↓", "Alt+C   Set CQ/S&P", "Alt+D   Check Call",
     "Alt+E   Edit Log", "Alt+H   Help On/Off", "Alt+J   Inc Sent NR", "Alt+K   Keyboard On/Off",
     "Alt+L   Set PTT Delay", "Alt+N   Edit SENT NR", "Alt+S   Edit CW speed", "Alt+T   Edit CW MSGs",
     "Alt+U   Undelete QSO", "Alt+W   Clear QSO", "Alt+X   Exit program", "Alt+Y   Delete last QSO"},
    {"Alt+0   Send \"0\" as ...", "Alt+1   Send \"1\" as ...", "Alt+9   Send \"9\" as ...", "Alt+F1  Bands ↓",
     "Alt+F2  Bands ↑", "Alt+F9  CW speed ↓", "Alt+F10 CW speed ↑", "Ctrl+D  New date", "Ctrl+S  Sound On/Off",
     "Ctrl+T  Set UTC", "Ctrl+W  Clear QSO", "  ↑     Edit Log", "Shift+Tab  VOLA or MIRO",
     "Ctrl+Enter Logging QSO", "           (no sending)", "Ctrl+PgUp  Inc Sent_NR"},
    {"Ctrl+PgDwn Dec Sent_NR", "Ctrl+F9    Stn's CW ↓", "Ctrl+F10   Stn's CW ↑", "F1-F9  Send CW msgs",
     " F10   CQ AutoSender", "Shift+", "F1-F10 Send CW msgs", " Ins   Send STN + NR", "  ↓    Send STN + NR",
     "  +    Send \"TU\"+ Own", "        and logging", "  -    Send \"TU\"+ NR", "        and logging",
     "  \\    Send \"?\"", "  *    Half-baud send", " Esc   STOP Sending"},
};

// The panel rows 2..17: a blank, the line, blanks to column 80.
void ExpectPage(const MainScreen& m, int page, const char* what) {
  for (int k = 1; k <= 16; ++k) {
    std::string expected = " " + kPages[page][static_cast<std::size_t>(k - 1)];
    // An arrow takes three bytes in UTF-8 but one cell on the screen, so the padding is counted
    // from the CP866 form. " Alt+B/V Bands ↑↓" is 17 cells and gets 8 blanks; its 21 bytes would
    // give only 4. A line of more than 25 cells would make the subtraction wrap round.
    const std::size_t glyphs = cp866::FromUtf8(expected).size();
    expected += std::string(25 - glyphs, ' ');
    EXPECT_EQ(m.sc.Text(56, k + 1, 25), expected) << what << ", line " << k;
  }
}

TEST(HelpScreen, TheLinesFitThePanelAndUseTheArrowCharacters) {
  // With the leading blank, 23 characters fill 24 of the panel's 25 columns.
  for (std::size_t i = 0; i < HelpLines.size(); ++i) EXPECT_LE(HelpLines[i].size(), 23u) << i + 1;
  EXPECT_EQ(HelpLines[1], "Alt+B/V Bands \x18\x19");
  EXPECT_EQ(HelpLines[40], "  \x19    Send STN + NR");
  EXPECT_EQ(HelpLines[45], "  \\    Send \"?\"");
}

TEST(HelpScreen, AltHShowsTheFirstPageWithTheHintInTheTitleLine) {
  MainScreen m;
  m.sc.Alt('h');
  m.Run();
  EXPECT_TRUE(gKeyer.HelpShown);
  EXPECT_EQ(gKeyer.HelpPage, 0);
  EXPECT_EQ(m.sc.Text(57, 1, 24), "PgUp ↑          PgDwn ↓ ");
  EXPECT_EQ(m.sc.Fg(57, 1), 14);
  ExpectPage(m, 0, "page 1");
  // Light grey panel with blue text.
  EXPECT_EQ(m.sc.Bg(56, 2), 7);
  EXPECT_EQ(m.sc.Fg(57, 2), 0);
  EXPECT_EQ(m.sc.Bg(80, 17), 7);
  // The band summary is covered; the cursor is back in the call field.
  EXPECT_EQ(Screen().CursorRow(), 21);
  EXPECT_EQ(Screen().CursorCol(), 20);
}

TEST(HelpScreen, PgDnAndPgUpStopAtTheFirstAndLastPage) {
  struct Case {
    std::vector<std::uint8_t> keys;
    int page;
  };
  // Paging stops at the ends and does not wrap: a third PgDn stays on page 2, and PgUp on page 0
  // stays there.
  const Case cases[] = {
      {{key::kPgDn}, 1},
      {{key::kPgDn, key::kPgDn}, 2},
      {{key::kPgDn, key::kPgDn, key::kPgDn}, 2},
      {{key::kPgDn, key::kPgDn, key::kPgUp}, 1},
      {{key::kPgDn, key::kPgDn, key::kPgUp, key::kPgUp}, 0},
      {{key::kPgUp}, 0},
  };
  for (const Case& c : cases) {
    MainScreen m;
    m.sc.Alt('h');
    for (std::uint8_t k : c.keys) m.sc.Ext(k);
    m.Run();
    // HelpPage is the index of the first line shown, not a page number: 0, 16 or 32.
    EXPECT_EQ(gKeyer.HelpPage, 16 * c.page) << c.keys.size();
    ExpectPage(m, c.page, ("after " + std::to_string(c.keys.size()) + " keys").c_str());
  }
}

TEST(HelpScreen, AltHAgainGivesTheScoreAndPartialCallPanelsBack) {
  MainScreen plain;
  plain.sc.Type("ua3a");
  plain.Run();

  MainScreen toggled;
  toggled.sc.Type("ua3a").Alt('h').Ext(key::kPgDn).Alt('h');
  toggled.Run();
  EXPECT_FALSE(gKeyer.HelpShown);
  // RightSide compares text alone, so a colour is checked separately below.
  EXPECT_EQ(toggled.RightSide(), plain.RightSide());
  EXPECT_EQ(toggled.sc.Text(68, 1, 12), "Alt+H = HELP");
  // Of the three listed stations only these two begin with the typed UA3A; UA9XX does not.
  EXPECT_EQ(toggled.sc.Text(56, 13, 8), "UA3ABC  ");
  EXPECT_EQ(toggled.sc.Text(56, 14, 8), "UA3ABD  ");
  EXPECT_EQ(toggled.sc.Fg(60, 3), plain.sc.Fg(60, 3));
  // The call field starts at column 20, so four typed letters put the cursor at 24, and the help
  // keys must not move it.
  EXPECT_EQ(Screen().CursorCol(), 24);
}

TEST(HelpScreen, PgUpAndPgDnDoNothingWhileTheHelpIsHidden) {
  MainScreen plain;
  plain.Run();
  MainScreen paged;
  paged.sc.Ext(key::kPgDn).Ext(key::kPgUp);
  paged.Run();
  EXPECT_EQ(gKeyer.HelpPage, 0);
  // Text drawn by a paging key and left in rows 1 to 20 would show up here as a difference.
  EXPECT_EQ(paged.RightSide(), plain.RightSide());
}

}  // namespace
