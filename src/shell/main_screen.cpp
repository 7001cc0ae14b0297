#include "shell/main_screen.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "keyer/keyer_state.h"
#include "keyer/keyer_panels.h"
#include "keyer/text_keying.h"
#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_log.h"
#include "log/qso_state.h"
#include "log/rig_control.h"
#include "logfile/logfile_state.h"
#include "platform/cp866.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_state.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"
#include "training/band_conditions.h"

namespace {

// In code page 866 these are the lower half block and the full block.
constexpr char kHalfBlock = '\xDC';
constexpr char kFullBlock = '\xDB';

// Writes into a window without clearing it, so that neighbouring text in
// the rectangle survives.
void WriteInWindow(int x1, int y1, int x2, int y2, std::string_view text) {
  SelectWindow(x1, y1, x2, y2);
  Screen().Write(text);
}

// One bar of the rate graph in the column pair of a ten-minute slot. Each
// pair written fills one row of the two-column window and the write on its
// bottom row scrolls it, so the bar grows upwards from row 11 and keeps the
// last seven rows.
void DrawRateBar(int slot, int rate, int colour) {
  // Slot 1 takes columns 2 and 3, slot 6 columns 17 and 18, with one free column between bars.
  OpenWindow(3 * slot - 1, 5, 3 * slot, 12, gShell.PanelColour, colour);
  Screen().GotoXY(1, 7);
  // One row stands for 20 QSOs an hour and the half block for a remainder of 10 or more. It is
  // written first because the later pairs push it up to the top: a rate of 90 gives one half row
  // above four full ones.
  if (rate % 20 > 9) Screen().Write(std::string(2, kHalfBlock));
  for (int k = 0; k < rate / 20; ++k) Screen().Write(std::string(2, kFullBlock));
}

}  // namespace

void DrawMainScreen() {
  TextScreen& s = Screen();
  const ContestSettings& st = TheSettings();

  OpenWindow(layout::kTitleBar, gShell.BarColour, kLightCyan);
  WriteAt(12, 1, Cut(st.contestTitle, 44));
  s.TextColor(gShell.TextColour);
  WriteAt(68, 1, "Alt+H = HELP");

  SelectWindow(layout::kPanels);
  s.TextBackground(gShell.PanelColour);
  s.ClrScr();
  WriteAt(28, 1, "Секторы  QTH-локаторов:"_cp866);
  DrawFrame(23, 2, 54, 12, gShell.TextColour);
  DrawFrame(1, 12, 54, 21, gShell.TextColour);
  WriteAt(46, 12, "Pts═Loc"_cp866);

  s.TextColor(kWhite);
  if (st.operatingMode == kWritelog) {
    WriteInWindow(5, 5, 20, 6, "Режим \"WRITELOG\""_cp866);
  } else {
    WriteInWindow(8, 4, 17, 4, "QSOs/час"_cp866);
  }

  OpenWindow(12, 2, 20, 3, gShell.TextColour, gShell.BarColour);
  WriteInWindow(12, 2, 21, 2, "Переходы:"_cp866);

  DrawSmallFlag();

  if (st.emissionMode == kCw) {
    DrawFunctionKeyBar();
    ShowEntryStyle();
    SetCqMode(false);
    OpenWindow(layout::kStatusLines, gShell.BarColour, gShell.BarColour);
    ShowSenderMode(false);
    StepSpeed(kSpeedShow);
  } else {
    HalfBaudOff();
    OpenWindow(layout::kFunctionKeyBar, gShell.BarColour, gShell.BarColour);
    OpenWindow(layout::kStatusLines, gShell.PanelColour, gShell.BarColour);
  }

  DrawScoreFrame();
  DrawSectorMap();
  ShowBandChanges();

  OpenWindow(layout::kEntryLine, gShell.TextColour, gShell.PanelColour);
  const int band = ValidBand(st.band);
  const int mode = st.emissionMode == kCw ? 1 : 2;
  s.Write(" " + std::string(BandLabel[static_cast<std::size_t>(band)]) + " " +
          std::string(ModeLabel[static_cast<std::size_t>(mode)]) + "   :  :");

  // The first pass of the main loop raises the number again.
  if (TheSettings().serialNumber > 0) SetSerialNumber(TheSettings().serialNumber - 1);
  // The rig's frequency, and its band from the start.
  RigTick();
  ShowRigStatus(true);
}

void ClockTick() {
  const TimeOfDay t = Sys().clock->Time();
  TakeClockTime(t.hour, t.minute, t.second);

  if (t.hour != gShell.ClockHourSeen || gShell.ScreenRefresh) {
    if (t.hour != gShell.ClockHourSeen) {
      // The hour falling from the afternoon to the morning means midnight
      // passed: stations may be worked again, and the date moves on. So
      // does a morning hour at the first tick, before any hour was seen.
      const bool afternoonBefore = !gShell.ClockHourSeen || *gShell.ClockHourSeen > 12;
      if (afternoonBefore && t.hour < 12) {
        ClearWorkedMarks();
        FormDate();
        // A call waiting in the entry line may have been a dupe of the day
        // before; Ins or Enter must not send it "QSO B4".
        if (!Qso().CallField.empty()) ShowPartialMatches();
      }
      gShell.ClockHourSeen = t.hour;
      StartBandChangeHour();
      ShowBandChanges();
    }
    SetEntryHour(TwoDigits(t.hour));
    SetColours(gShell.TextColour, gShell.PanelColour);
    WriteInWindow(11, 21, 13, 21, Qso().HourText);
  }

  if (t.minute != gShell.ClockMinuteSeen || gShell.ScreenRefresh) {
    gShell.ClockMinuteSeen = t.minute;
    SetEntryMinute(TwoDigits(t.minute));
    gShell.MinuteSlot = t.minute % 10 + 1;
    gShell.TenMinuteSlot = t.minute / 10 + 1;
    DrawRateGraph();
    SetColours(gShell.TextColour, gShell.PanelColour);
    WriteInWindow(14, 21, 16, 21, Qso().MinuteText);
    gShell.ScreenRefresh = false;
  }

  if (t.second != gShell.ClockSecondSeen) {
    gShell.ClockSecondSeen = t.second;
    SetEntrySecond(TwoDigits(t.second));
    SetColours(gShell.TextColour, gShell.PanelColour);
    WriteInWindow(17, 21, 19, 21, Qso().SecondText);
  }

  // The trainer's band (noise, interference) runs on the same tick.
  if (TheSettings().operatingMode == kTraining) TickTrainer();
  ExpireStatusNote();
  RigTick();
  // A keyer that takes text is followed with the clock: lost, back.
  ServiceTextKeyer();
  PlaceEntryCursor();
}

void DrawRateGraph() {
  int sum = 0;
  for (int k = 1; k <= 10; ++k) sum += gShell.MinuteCounts[static_cast<std::size_t>(k)];
  gShell.MinuteCounts[static_cast<std::size_t>(gShell.MinuteSlot)] = 0;
  const int rate = sum * 6;

  DrawRateBar(gShell.TenMinuteSlot, rate, 6);
  if (gShell.TenMinuteSlot != gShell.PreviousTenMinuteSlot) {
    // The finished slot keeps its bar, in grey.
    if (gShell.PreviousTenMinuteSlot) DrawRateBar(*gShell.PreviousTenMinuteSlot, rate, gShell.TextColour);
    gShell.PreviousTenMinuteSlot = gShell.TenMinuteSlot;
  }

  Screen().TextColor(gShell.TextColour);
  WriteInWindow(2, 12, 20, 12, " 0\x1B\xC4\xC4\xC4\xC4min\xC4\xC4\xC4\xC4\x1A" "60");

  SetColours(gShell.PanelColour, 15);
  WriteInWindow(3, 4, 8, 4, IntText(rate, 4));

  SetColours(gShell.TextColour, gShell.PanelColour);
}
