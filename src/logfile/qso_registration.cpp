#include "logfile/qso_registration.h"

#include <string>

#include "log/dupe_check.h"
#include "log/qso_log.h"
#include "log/qso_state.h"
#include "log/rig_control.h"
#include "logfile/log_file.h"
#include "logfile/logfile_data.h"
#include "logfile/mistakes_list.h"
#include "platform/text_util.h"
#include "scoring/qso_score.h"
#include "scoring/scoring_panels.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "stations/station_list.h"

namespace {
constexpr std::size_t kCallLength = 10;
constexpr std::size_t kExchangeLength = 8;

void CountBandChange(RegisterForm form, int band, const QsoLineValues& q, RewritePosition* rewrite) {
  std::int8_t& count = gLogFile.BandChangeCount;
  switch (form) {
    case RegisterForm::kLive:
      if (band != gLogFile.LastBand) {
        if (count < 127) ++count;
        if (count > 0) ShowBandChanges();
        gLogFile.LastBand = band;
      }
      break;
    case RegisterForm::kReadBack:
      // The change of hour was applied by the line reader.
      if (band != gLogFile.LastBand || count == -1) {
        if (count < 127) ++count;
      }
      gLogFile.LastBand = band;
      break;
    case RegisterForm::kRewrite: {
      if (q.hour != Shell().LastHourText) {
        count = -1;
        SetLastHour(q.hour);
      }
      const int previous = rewrite ? rewrite->previousBand : 7;
      if (band != previous || count == -1) {
        if (count < 127) ++count;
      }
      if (rewrite) rewrite->previousBand = band;
      break;
    }
  }
}
}  // namespace

void RegisterQso(RegisterForm form, QsoLineValues& q, RewritePosition* rewrite) {
  const ContestSettings& st = TheSettings();
  const bool live = form == RegisterForm::kLive;
  std::string locator;
  if (form == RegisterForm::kRewrite) {
    // Working copies from the record: the entry line is left alone, and the
    // stored 8 characters of the sent exchange are used as they are.
    q.call = PadRight(Cut(q.call, kCallLength), kCallLength);
    locator = NormaliseExchange(q.rcvd);
  } else {
    SetEntryCall(PadRight(Cut(Qso().CallField, kCallLength), kCallLength));
    SetSentExchange(Cut(st.sentExchange + (live ? " " : "  "), kExchangeLength));
    std::string exchange = Qso().ExchangeField;
    locator = NormaliseExchange(exchange);
    SetEntryExchange(exchange);
    q.call = Qso().CallField;
    q.sent = st.sentExchange;
    q.rcvd = Qso().ExchangeField;
  }

  if (live && st.operatingMode == kTraining) RecordTrainingMistakes();

  const int band = ValidBand(q.band);
  q.band = band;
  CountQso(band);
  if (live && LiveMode()) CountContactInRate();

  CountBandChange(form, band, q, rewrite);

  SetContactPoints(" -");
  SetContactNewField("  ");
  // A station already worked on the band scores nothing.
  if (MarkWorkedStation(q.call, band, locator)) ScoreQso(band, locator, live);

  const std::string line = FormatQsoLine(form, q, rewrite ? rewrite->record : 0);
  WriteLog(line + DistanceText(locator));
}

void CommitQso() {
  const ContestSettings& st = TheSettings();
  QsoLineValues q;
  q.band = st.band;
  q.mode = st.emissionMode == kCw ? 1 : 2;
  q.date = Shell().TodayDate;
  q.hour = Qso().HourText;
  q.minute = Qso().MinuteText;
  // The rig's frequency, when it answers on the contact's band.
  q.frequency = RigFrequencyColumn(q.band);
  RegisterQso(RegisterForm::kLive, q);
}

bool ReadQsoLine(std::string_view text, QsoLineValues& q) {
  const ContestSettings& st = TheSettings();
  const QsoLineFields f = SplitQsoLine(text);
  // The band comes from the frequency's range, and the column is kept as
  // written: an actual frequency ("14025") is that band's, not band 7.
  SetBand(BandFromFrequencyText(f.frequency));
  q.band = st.band;
  // A column that is no number at all is no frequency: "00000" as before.
  const std::size_t digit = f.frequency.find_first_not_of(' ');
  const bool number = digit != std::string::npos && IsDecimalDigit(f.frequency[digit]);
  q.frequency =
      !number || f.frequency == BandFrequencyText[static_cast<std::size_t>(q.band)] ? std::string() : f.frequency;
  q.mode = f.mode;
  q.date = f.date;
  if (!f.time.empty()) {
    SetEntryHour(f.time.substr(0, 2));
    SetEntryMinute(f.time.substr(2, 2));
    if (Qso().HourText != Shell().LastHourText) {
      // The hour falling from the afternoon to the morning: a new day, on
      // which every station may be worked again.
      if (Qso().HourText < "12" && Shell().LastHourText > "12") ClearWorkedMarks();
      gLogFile.BandChangeCount = 0;
      SetLastHour(Qso().HourText);
    }
  }
  q.hour = Qso().HourText;
  q.minute = Qso().MinuteText;
  SetSentExchange(f.sent);
  if (!f.hasCall) return false;
  SetEntryCall(f.call);
  SetEntryExchange(f.rcvd);
  return true;
}

bool ParseQsoLine(std::string_view line) {
  QsoLineValues q;
  if (!ReadQsoLine(line, q)) return false;
  RegisterQso(RegisterForm::kReadBack, q);
  return true;
}
