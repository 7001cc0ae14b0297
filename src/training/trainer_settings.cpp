#include "training/trainer_settings.h"

#include <optional>
#include <string>

#include "keyer/keyer_panels.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"
#include "training/band_conditions.h"
#include "training/trainer_ini.h"
#include "training/training_data.h"

namespace {


TrainerSettings& Trainer() { return gTraining.Trainer; }

// The form's row for the trainer, as the other rows of the setup show what
// was chosen: the settings in use, and a line of the file that was ignored
// on a row of its own below them, in yellow, where the form has room.
void ShowSetupRow(const std::string& text, const std::string& notice, bool trouble) {
  const SetupState& st = Setup().state;
  if (st.formRow + 1 + kRowsAfterOptionalRows > kScreenRows) {
    // The form at its deepest (three names, three address lines, the rig)
    // has no row to spare: the settings go beside the style they belong to.
    OpenWindow(28, st.styleRow, 76, st.styleRow, Shell().BarColour, trouble || !notice.empty() ? kYellow : kWhite);
    Screen().Write(Cut(" " + (notice.empty() ? text : notice + "; " + text), 48));
    return;
  }
  const int row = NextFormRow();
  OpenWindow(5, row, 17, row, Shell().BarColour, kWhite);
  Screen().Write("  Trainer :");
  const bool noticeRow = !notice.empty() && st.formRow + 1 + kRowsAfterOptionalRows <= kScreenRows;
  OpenWindow(17, row, 76, row, Shell().BarColour, trouble || (!notice.empty() && !noticeRow) ? kYellow : kWhite);
  // A character short of the window's edge: filling its one row would
  // scroll the text away.
  Screen().Write(Cut(" " + (notice.empty() || noticeRow ? text : text + "; " + notice), 59));
  if (!noticeRow) return;
  // Under the labels, whose column it starts in, as it names its file.
  const int noticeAt = NextFormRow();
  OpenWindow(7, noticeAt, 76, noticeAt, Shell().BarColour, kYellow);
  Screen().Write(Cut(notice, 76 - 7));
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

void ReadTrainerSettings() {
  // A setup gone through again starts from the single station.
  Trainer() = TrainerSettings{};
  gTraining.ReportDue = false;
  if (TheSettings().operatingMode != kTraining) return;
  int readError = 0;
  const std::optional<std::string> text = Sys().files->ReadFile(kTrainerIniName, &readError);
  if (!text) {
    if (readError != 0)
      ShowSetupRow(std::string(kTrainerIniName) + ": cannot be read (error " + std::to_string(readError) + ")", "",
                   true);
    return;
  }
  const TrainerIni ini = ParseTrainerIni(*text);
  Trainer() = ini.settings;
  gTraining.ReportDue = true;
  // The settings read are used, the lines ignored named (the first of them).
  std::string notice;
  if (!ini.notices.empty()) {
    notice = ini.notices.front();
    if (ini.notices.size() > 1) notice += " (and " + std::to_string(ini.notices.size() - 1) + " more)";
  }
  ShowSetupRow(TrainerSettingsWords(), notice, false);
}

std::string TrainerSettingsWords() {
  const TrainerSettings& s = Trainer();
  std::string w = std::to_string(s.callers) + (s.callers == 1 ? " caller" : " callers");
  w += s.noise > 0 ? ", noise " + std::to_string(s.noise) : ", no noise";
  if (s.qsb) w += ", QSB";
  if (s.qrm) w += ", QRM";
  if (s.lids) w += ", lids";
  w += s.contestSerials ? ", contest serials" : ", own serials";
  return w;
}

bool TrainerSettingKey(std::uint8_t scan) {
  if (TheSettings().operatingMode != kTraining) return false;
  TrainerSettings& s = Trainer();
  std::string note;
  switch (scan) {
    case key::kAltP:
      s.callers = s.callers % kMaxCallers + 1;
      note = "Callers: " + std::string(s.callers == 1 ? "1" : "1-" + std::to_string(s.callers));
      break;
    case key::kAltZ:
      s.noise = (s.noise + 1) % (kMaxNoise + 1);
      note = "Noise: " + (s.noise == 0 ? std::string("off") : std::to_string(s.noise));
      break;
    case key::kAltF:
      s.qsb = !s.qsb;
      note = "QSB: " + OnOff(s.qsb);
      // The stations already on the band fade, or stop fading, at once.
      for (SimStationRecord& st : gTraining.Pile) DrawFading(st);
      if (gTraining.SimStation.voice >= 0) DrawFading(gTraining.SimStation);
      break;
    case key::kAltI:
      s.qrm = !s.qrm;
      note = "QRM: " + OnOff(s.qrm);
      if (!s.qrm) StopQrm();
      break;
    case key::kAltO:
      s.lids = !s.lids;
      note = "Lids: " + OnOff(s.lids);
      break;
    case key::kAltR:
      s.contestSerials = !s.contestSerials;
      note = std::string("Serials: ") + (s.contestSerials ? "contest" : "own");
      break;
    default: return false;
  }
  gTraining.ReportDue = true;
  gTraining.SettingsChanged = true;
  // Back to the single station: the pile-up disperses.
  if (!BandTrainerOn()) gTraining.Pile.clear();
  ShowStatusNote(note);
  // The noise follows at once.
  TickTrainer();
  return true;
}
