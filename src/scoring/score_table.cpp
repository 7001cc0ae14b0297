#include "scoring/score_table.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "log/qso_log.h"
#include "logfile/adif_export.h"
#include "logfile/log_file.h"
#include "logfile/logfile_state.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/qso_score.h"
#include "scoring/scoring_data.h"
#include "setup/settings_file.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"
#include "training/training_report.h"

namespace {

constexpr int kQuitRow = 22;
constexpr int kQuitLeft = 9, kQuitRight = 48;
constexpr char kHorizontalLine = '\xC4';

void Line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

// The bottom frame line under the dialogue, as the main screen draws it.
void RedrawFrameLine() {
  TextScreen& s = Screen();
  // A window one column wider than the line, so that its last character
  // does not scroll the row away.
  SelectWindow(kQuitLeft, kQuitRow, kQuitRight + 1, kQuitRow);
  s.TextBackground(Shell().PanelColour);
  s.TextColor(Shell().TextColour);
  s.Write(std::string(kQuitRight - kQuitLeft + 1, kHorizontalLine));
  SelectWindow(kQuitLeft, kQuitRow, kQuitRight, kQuitRow);
  s.TextColor(Shell().PanelColour);
  s.TextBackground(Shell().TextColour);
}

}  // namespace

std::string ScoreTableText() {
  const std::string hyphens24(24, '-');
  std::string out;
  Line(out, hyphens24);
  Line(out, "      SCORE  TABLE");
  Line(out, hyphens24);
  Line(out, "Band QSOs  Points  Bonus");
  Line(out, hyphens24);
  for (int b = 1; b <= kContestBands; ++b) {
    const BandStat& stat = gScoring.BandStats[static_cast<std::size_t>(b)];
    Line(out, std::string(BandLabel[static_cast<std::size_t>(b)]) + IntText(stat.qsos, 7) +
                  IntText(WeightedBandPoints(b), 7) + IntText(stat.bonus, 7));
  }
  Line(out, "");
  const std::int64_t weighted = WeightedPointsSum();
  Line(out, "Sum:" + IntText(gScoring.TotalQsos, 7) + IntText(weighted, 7) + IntText(gScoring.TotalBonus, 7));
  Line(out, std::string(25, '-'));
  const std::int64_t finalScore = Real48Round(ComputeFinalScore());
  Line(out, "FINAL SCORE: " + IntText(weighted, 5) + " + " + IntText(gScoring.TotalBonus) + " = " +
                IntText(finalScore));
  Line(out, "");
  Line(out, "  This is to certify that I (we) have observed");
  Line(out, "all the Rules and regulations of this Contest.");
  Line(out, "  Operator(s):");
  return out;
}

void WriteScoreTable() { WriteLog(ScoreTableText()); }

std::string QuitLines(const AdifResult& adif) {
  const std::int64_t finalScore = Real48Round(ComputeFinalScore());
  const bool phone = TheSettings().emissionMode == kPhone;
  const std::string_view address = phone ? Setup().PhoneLogAddress : Setup().CwLogAddress;
  // The placeholder the setup screen shows is no address to send to.
  const bool placeholder = address == (phone ? kDefaultPhoneLogAddress : kDefaultCwLogAddress);
  const long long qsos = gScoring.TotalQsos;
  return "tamrod: " + IntText(qsos) + (qsos == 1 ? " contact" : " contacts") + " in " +
         Sys().files->FullName(LogFileName()) + ", final score " + IntText(finalScore) + "\n" +
         (adif.written ? "ADIF for a logbook: " + adif.adifName : "ADIF not written: " + adif.error) +
         (placeholder ? std::string("; Address.ini names no ") + (phone ? "PH" : "CW") + " address to send the log to"
                      : "; send the log to " + std::string(address)) +
         "\n";
}

void LeaveAtStartUp() {
  std::string said = "tamrod: left before the contest began; no log written\n";
  if (LogFile().LogStarted) {
    said = QuitLines(WriteAdifFile(LogFileName()));
  } else if (!TheSettings().ownCall.empty()) {
    FileSystem& files = *Sys().files;
    for (const std::string& name : {LogFileName(), OlderLogFileName()}) {
      const std::optional<std::string> text = files.ReadFile(name);
      if (!text) continue;
      const std::size_t contacts = ReadLogForAdif(*text).contacts.size();
      said = "tamrod: left before the contest began; the log " + files.FullName(files.ResolveName(name)) + " (" +
             IntText(static_cast<long long>(contacts)) + (contacts == 1 ? " contact" : " contacts") +
             ") is as it was\n";
      break;
    }
  }
  Sys().exit->SayAtExit(said);
  RestoreScreen();
  ExitProgram(0);
}

void ConfirmQuit() {
  OpenWindow(kQuitLeft, kQuitRow, kQuitRight, kQuitRow, kRed, kWhite);
  Screen().Write("   Do you really want to quit?  (Y/N)");
  const std::uint8_t first = ReadKey();
  if (UpCase(static_cast<char>(first)) != 'Y') {
    // The second code of an extended key belongs to this answer too.
    if (first == 0) ReadKey();
    RedrawFrameLine();
    return;
  }
  // A training run on the band ends with its report.
  const std::string report = FinishTrainingRun();

  OpenWindow(1, 1, 80, 25, Shell().BarColour, kLightCyan);
  const int x = 1 + Sys().random->Below(40);
  const int y = 1 + Sys().random->Below(20);
  WriteAt(x, y, "GOOD LUCK IN THE CONTEST !");
  WriteAt(x + 19, y + 1, "73! de VELKOR");

  SaveSettingsFile();
  // A failure here stops the program with the error report: the log must
  // not be taken for closed when its closing lines are missing.
  OpenLogForAppend();
  WriteLog("END-OF-LOG:\r\n");
  WriteLog("\r\n");
  WriteScoreTable();
  CloseLog();
  // The logbook's copy of the log, whole, beside it.
  Sys().exit->SayAtExit(QuitLines(WriteAdifFile(LogFileName())) + report);

  DelayMs(400 * TheSettings().calibration / 100);
  RestoreScreen();
  ExitProgram(0);
}
