#include "logfile/qso_registration.h"

#include <string>

#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/logfile_data.h"
#include "scoring/qso_score.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/later_parts.h"
#include "shell/main_screen.h"
#include "shell/shell_data.h"
#include "shell/text_util.h"

namespace {
constexpr std::size_t kCallLength = 10;
constexpr std::size_t kExchangeLength = 8;
}  // namespace

// The log file is not kept yet: a contact lives in the in-memory log only.
// Opening the log for appending, and closing it, belong here.
void OpenLogForAppend() {}
void CloseLog() {}

void CommitQso() {
  ContestSettings& st = Settings();
  gQso.CallField = PadRight(Cut(gQso.CallField, kCallLength), kCallLength);
  st.sentExchange = Cut(st.sentExchange + " ", kExchangeLength);
  const std::string locator = NormaliseExchange(gQso.ExchangeField);

  if (st.operatingMode == kTraining) RecordTrainingMistakes();

  const int band = st.band >= 1 && st.band <= 7 ? st.band : 7;
  // Every contact counts, dupes included.
  ++gScoring.BandStats[static_cast<std::size_t>(band)].qsos;
  ++gScoring.TotalQsos;
  if (LiveMode() && gShell.MinuteSlot >= 1 && gShell.MinuteSlot <= 10)
    ++gShell.MinuteCounts[static_cast<std::size_t>(gShell.MinuteSlot)];

  if (band != gLogFile.LastBand) {
    if (gLogFile.BandChangeCount < 127) ++gLogFile.BandChangeCount;
    if (gLogFile.BandChangeCount > 0) ShowBandChanges();
    gLogFile.LastBand = band;
  }

  gQso.PointsText = " -";
  gQso.NewFieldText = "  ";
  // A station already worked on the band scores nothing.
  if (MarkWorkedStation(gQso.CallField, band, locator)) ScoreQso(band, locator, true);

  AppendQsoRecord(gShell.TodayDate);
  // The QSO line of the log file, with the distance from DistanceKm, is
  // written to the open log here.
}
