/*
 * Draws a paged list of key hints in the right-hand panel and swaps it with the score display.
 * HelpPage holds the index of the first line shown, not a page number, and paging moves it in
 * steps of sixteen before redrawing. Opening the help takes ShowHelpHint and then ShowHelp, since
 * the first only sets the state and the title line.
 */
#include "keyer/help_screen.h"

#include <cstddef>
#include <string>

#include "keyer/keyer_data.h"
#include "log/entry_line.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

// Pages are cut purely by position, so a line added or removed shifts all later ones; entries of
// two lines, such as Ctrl+Enter, must not straddle a multiple of sixteen.
const std::array<std::string_view, 48> HelpLines = {
    // Page 1.
    "Alt+A   AUTO-CQ delay",
    "Alt+B/V Bands \x18\x19",
    "Alt+C   Set CQ/S&P",
    "Alt+D   Check Call",
    "Alt+E   Edit Log",
    "Alt+H   Help On/Off",
    "Alt+J   Inc Sent NR",
    "Alt+K   Keyboard On/Off",
    "Alt+L   Set PTT Delay",
    "Alt+N   Edit SENT NR",
    "Alt+S   Edit CW speed",
    "Alt+T   Edit CW MSGs",
    "Alt+U   Undelete QSO",
    "Alt+W   Clear QSO",
    "Alt+X   Exit program",
    "Alt+Y   Delete last QSO",
    // Page 2.
    "Alt+0   Send \"0\" as ...",
    "Alt+1   Send \"1\" as ...",
    "Alt+9   Send \"9\" as ...",
    "Alt+F1  Bands \x19",
    "Alt+F2  Bands \x18",
    "Alt+F9  CW speed \x19",
    "Alt+F10 CW speed \x18",
    "Ctrl+D  New date",
    "Ctrl+S  Sound On/Off",
    "Ctrl+T  Set UTC",
    "Ctrl+W  Clear QSO",
    "  \x18     Edit Log",
    "Shift+Tab  VOLA or MIRO",
    "Ctrl+Enter Logging QSO",
    "           (no sending)",
    "Ctrl+PgUp  Inc Sent_NR",
    // Page 3.
    "Ctrl+PgDwn Dec Sent_NR",
    "Ctrl+F9    Stn's CW \x19",
    "Ctrl+F10   Stn's CW \x18",
    "F1-F9  Send CW msgs",
    " F10   CQ AutoSender",
    "Shift+",
    "F1-F10 Send CW msgs",
    " Ins   Send STN + NR",
    "  \x19    Send STN + NR",
    "  +    Send \"TU\"+ Own",
    "        and logging",
    "  -    Send \"TU\"+ NR",
    "        and logging",
    "  \\    Send \"?\"",
    "  *    Half-baud send",
    " Esc   STOP Sending",
};

// The empty strings keep the page at sixteen rows.
const std::array<std::string_view, 16> TrainerHelpLines = {
    "Trainer's band:",
    "Alt+P   Callers 1-6",
    "Alt+Z   Noise 0-9",
    "Alt+F   QSB On/Off",
    "Alt+I   QRM On/Off",
    "Alt+O   Lids On/Off",
    "Alt+R   Own/contest NR",
    "",
    "Send a call or part of",
    "it (UA3?) to pick a",
    "caller of a pile-up",
    "",
    "Trainer.ini: CALLERS=",
    " NOISE= QSB= QRM= LIDS=",
    " SERIALS=own|contest",
    "",
};

namespace {

// 48, one past the last index of HelpLines, so it marks the trainer page and must never index that
// table.
constexpr int kTrainerPage = 3 * kHelpLinesPerPage;

bool TrainerPageShown() { return TheSettings().operatingMode == kTraining; }

}  // namespace

void PageHelp(std::uint8_t scan) {
  int& page = gKeyer.HelpPage;
  if (TrainerPageShown() && page == kTrainerPage) {
    if (scan == key::kPgUp) page = 2 * kHelpLinesPerPage;
  } else if (TrainerPageShown() && scan == key::kPgDn && page == 2 * kHelpLinesPerPage) {
    page = kTrainerPage;
  } else {
    // From 32 PgUp gives 16, from 16 or 0 it gives 0. A 48 left over outside training also goes to
    // 0.
    if (scan == key::kPgUp) page = page == 2 * kHelpLinesPerPage ? kHelpLinesPerPage : 0;
    if (scan == key::kPgDn) page = page == 0 ? kHelpLinesPerPage : 2 * kHelpLinesPerPage;
  }
  ShowHelp();
}

void ShowHelp() {
  // A page start other than the three is never set; drawing the first page
  // then keeps the lines inside the table.
  int page = gKeyer.HelpPage;
  // The mode is tested again here because HelpPage may still be 48 after training has ended; the
  // first page is drawn then.
  const bool trainer = page == kTrainerPage && TrainerPageShown();
  if (page != kHelpLinesPerPage && page != 2 * kHelpLinesPerPage && !trainer) page = 0;
  OpenWindow(layout::kHelpPanel, Shell().TextColour, Shell().BarColour);
  TextScreen& s = Screen();
  for (int k = 1; k <= kHelpLinesPerPage; ++k) {
    s.GotoXY(1, k);
    s.Write(" ");
    const auto i = static_cast<std::size_t>(k - 1);
    // The trainer table is indexed by row alone; the others reach at most 32 + 15 = 47.
    s.Write(trainer ? TrainerHelpLines[i] : HelpLines[static_cast<std::size_t>(page) + i]);
  }
  ReturnToEntryField();
}

void ShowHelpHint() {
  gKeyer.HelpShown = true;
  OpenWindow(57, 1, 80, 1, Shell().BarColour, kYellow);
  Screen().Write("PgUp \x18          PgDwn \x19");
  // Each opening starts at the first page, as HideHelp leaves HelpPage unchanged.
  gKeyer.HelpPage = 0;
}

void HideHelp() {
  gKeyer.HelpShown = false;
  OpenWindow(57, 1, 80, 1, Shell().BarColour, Shell().TextColour);
  WriteAt(12, 1, "Alt+H = HELP");
  DrawScoreFrame();
  DrawScoreValues();
}
