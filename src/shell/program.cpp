#include "shell/program.h"

#include <optional>
#include <string>

#include "keyer/keyer_panels.h"
#include "keyer/keyer_state.h"
#include "keyer/messages.h"
#include "keyer/morse_engine.h"
#include "keyer/operating_styles.h"
#include "keyer/sound_device.h"
#include "log/dupe_check.h"
#include "log/entry_editor.h"
#include "log/entry_line.h"
#include "log/log_editor.h"
#include "log/qso_state.h"
#include "logfile/log_file.h"
#include "logfile/logfile_state.h"
#include "logfile/qso_registration.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/score_table.h"
#include "scoring/scoring_panels.h"
#include "scoring/scoring_state.h"
#include "setup/setup_state.h"
#include "setup/setup_wizard.h"
#include "shell/contest_folder.h"
#include "shell/key_map.h"
#include "shell/main_screen.h"
#include "shell/shell_calls.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "stations/station_file.h"
#include "stations/station_list.h"
#include "stations/stations_state.h"
#include "training/sim_reply.h"
#include "training/simulator.h"
#include "training/training_state.h"

namespace {
constexpr unsigned long kMinimumFreeBytes = 140000;

// A program built without sound says so on its first screen: the sidetone
// and the trainer's stations will be silent.
void ShowBuiltWithoutSound() {
  if (Sys().speaker->BuiltWithSound()) return;
  OpenWindow(15, 6, 79, 6, gShell.PanelColour, kYellow);
  Screen().Write("Built without sound: the sidetone and the trainer are silent");
}
}  // namespace

void ResetProgramState() {
  ResetShellData();
  ResetQsoData();
  ResetScoringData();
  ResetLogFileData();
  ResetKeyerData();
  ResetSetupData();
  ResetStationsData();
  ResetTrainingData();
  // The rooms' waits tick the main screen's clock, a key pressed while
  // something sounds waits when the key map carries it out, Alt+X asks the
  // quit's question (at a prompt of the start-up it leaves at once), the
  // keyer's sending takes the keys pressed meanwhile, and the trainer answers
  // the keyer.
  InstallShellCalls({.tick = &ClockTick,
                     .actsOn = &KeyMapActsOn,
                     .askToQuit = &ConfirmQuit,
                     .quitAtStartUp = &LeaveAtStartUp,
                     .keyWhileSounding = &HandleSendingKey,
                     .endTrainerStation = &EndSimStation,
                     .trainerAnswers = &SimReply,
                     .trainerTakesKey = &TrainerKeyWhileSounding});
}

void CheckFreeMemory() {
  TextScreen& s = Screen();
  OpenWindow(32, 19, 72, 25, gShell.PanelColour, gShell.TextColour);
  s.WriteLn(" Checking free memory...");
  s.TextColor(kWhite);
  const unsigned long m = static_cast<unsigned long>(Heap().LargestFreeBlock() & 0xFFFFFFFFu);
  if (m < kMinimumFreeBytes) {
    s.WriteLn();
    s.WriteLn(" Not enough free memory");
    s.Write("    for operations!");
    Beep();
    DelayMs(2000);
    RestoreScreen();
    ExitProgram(0);
  }
  SetQsoCapacity(static_cast<std::uint16_t>(m / 80 > 0xFFFF ? 0xFFFF : m / 80));
  s.WriteLn(" " + std::to_string(m / 1000) + " kB of free memory");
  s.WriteLn("for more than " + std::to_string(Qso().QsoCapacity / 100 * 100) + " QSOs!");
  s.WriteLn("          OK ?");
  s.WriteLn("  Any key to continue");
  s.Write("  or \"Alt+X\" to EXIT...");
  const std::uint8_t c = ReadKey();
  if (c == 0) {
    const std::uint8_t scan = ReadKey();
    if (scan == key::kAltQ || scan == key::kAltX) LeaveAtStartUp();
  }
  SelectWindow(25, 10, 72, 25);
  s.ClrScr();
}

void StartUp() {
  // Before anything is shown or written: one copy per folder, and a folder
  // that can take the log.
  ClaimContestFolder();
  ShowAboutBox();
  ShowBuiltWithoutSound();
  BuildMorseTable();
  ReadMessageFile();
  LoadStationList();
  CheckFreeMemory();
  // The call-area locator tables are constant data: nothing to build.
  RunSetup();
  gShell.BarColour = 0;
  DrawMainScreen();
}

void PrepareEntry() {
  const std::uint8_t r = gShell.LoopRequest;
  gShell.LoopRequest = kKeepReadingKeys;
  gShell.Pass.ExchangeStep = 0;
  if (r == kLogEntryContact || gShell.LogRequest != kLogAsItWas) {
    if (gShell.LogRequest == kLogAsItWas) {
      StepSerial(+1, true);
    } else {
      DrawSectorMap();
    }
    if (!Keyer().HelpShown) DrawScoreValues();
    ShowQsoList();
  }
  gShell.LogRequest = kLogAsItWas;
  if (r == kClearEntry || r == kLogEntryContact) {
    ClearEntryLine(TheSettings().operatingMode == kWritelog);
    ForgetSimStation();
    // A "+" that logged brings the next caller, as a CQ would.
    ContactLogged();
    OpenWindow(layout::kExchangeField, gShell.TextColour, gShell.PanelColour);
    OpenWindow(layout::kCallField, gShell.TextColour, gShell.PanelColour);
  }
  ShowPartialMatches();
  if (TheSettings().operatingMode == kWritelog && Qso().MinuteText.size() < 2) EnterTime();
}

void MainLoopPass() {
  PrepareEntry();
  while (gShell.LoopRequest == kKeepReadingKeys) HandleKey();
  if (gShell.LogRequest == kOpenLogEditor && Qso().QsoCount > 0) {
    gShell.ScreenRefresh = true;
    EditLog();
  }
  if (gShell.LoopRequest == kLogEntryContact) {
    gShell.LastCall = Qso().CallField;
    gShell.LastSentExchange = TheSettings().sentExchange;
    OpenLogForAppend();
    CommitQso();
    CloseLog();
    if (gShell.LastHourText != Qso().HourText) gShell.LastHourText = Qso().HourText;
  }
}

void RunProgram() {
  SelectSoundDevice();
  BuildKeyTable();
  StartUp();
  FormDate();
  if (TheSettings().operatingMode == kWritelog) {
    EditDate(true);
    SetEntrySecond("00");
  }
  gShell.LoopRequest = kLogEntryContact;
  gShell.MinuteCounts.fill(0);
  gShell.PreviousTenMinuteSlot = std::nullopt;
  for (;;) MainLoopPass();
}
