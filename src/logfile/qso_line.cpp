#include "logfile/qso_line.h"

#include <algorithm>

#include "log/dupe_check.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/logfile_data.h"
#include "logfile/qso_registration.h"
#include "scoring/locator.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "shell/text_util.h"

namespace {
constexpr std::size_t kCallLength = 10;
constexpr std::size_t kExchangeLength = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Letters of a serial-and-locator exchange: the locator letters only.
bool IsExchangeLetter(char c) { return c >= 'A' && c <= 'R'; }

int ValidBand(int band) { return band >= 1 && band <= 7 ? band : 7; }

// Scans an exchange from the front of the line: digits and letters are
// taken, other characters passed over, at most 8 taken. A double blank ends
// the field; for the sent exchange only once something has been taken.
std::string ScanExchange(std::string& line, bool endAtAnyDoubleBlank) {
  std::string taken;
  std::size_t i = 0;
  while (i < line.size() && taken.size() < kExchangeLength) {
    const char c = line[i];
    if (IsDigit(c) || IsExchangeLetter(c)) {
      taken += c;
    } else if (c == ' ' && (endAtAnyDoubleBlank || !taken.empty()) && i + 1 < line.size() &&
               line[i + 1] == ' ') {
      break;
    }
    ++i;
  }
  line.erase(0, i);
  return taken;
}

// The time field of a read-back line: four characters, or, when a blank
// stands within them, the one to three digits before it read as a time
// without leading zeros (930 is 09:30). Empty when it cannot be read.
std::string TimeText(std::string_view field) {
  const std::string_view four = field.substr(0, 4);
  const std::size_t blank = four.find(' ');
  if (blank == std::string_view::npos) return std::string(four);
  const std::string_view digits = four.substr(0, blank);
  if (digits.empty()) return {};
  for (char c : digits)
    if (!IsDigit(c)) return {};
  return std::string(4 - digits.size(), '0') + std::string(digits);
}
}  // namespace

std::string QsoLineText(const QsoLineValues& q) {
  const int band = ValidBand(q.band);
  std::string line;
  line.reserve(kQsoLineMaxRead);
  line += "QSO: ";
  line += BandFrequencyText[static_cast<std::size_t>(band)];
  line += ' ';
  line += q.mode == 1 ? "CW" : "PH";
  line += ' ';
  line += q.date;
  line += ' ';
  line += q.hour;
  line += q.minute;
  line += ' ';
  line += Settings().ownCallPadded;
  line += "  ";
  line += q.sent;
  line += "   ";
  line += q.call;
  line += "    ";
  line += q.rcvd;
  line += "  ";
  line += gQso.PointsText;
  line += "  ";
  line += gQso.NewFieldText;
  return line;
}

std::string QsoRecordText(const QsoLineValues& q) {
  const int band = ValidBand(q.band);
  // Every field at its width, so that the columns hold whatever was typed
  // (a short sent exchange would otherwise shift the received one).
  std::string r;
  r.reserve(kQsoRecordLength);
  r += PadRight(Cut(q.date, 10), 10);
  r += BandLabel[static_cast<std::size_t>(band)];
  r += q.mode == 1 ? "CW" : "PH";
  r += PadRight(Cut(q.hour, 2), 2);
  r += PadRight(Cut(q.minute, 2), 2);
  r += PadRight(Cut(q.call, kCallLength), kCallLength);
  r += PadRight(Cut(q.sent, kExchangeLength), kExchangeLength);
  r += PadRight(Cut(q.rcvd, kExchangeLength), kExchangeLength);
  r += PadRight(Cut(gQso.PointsText, 2), 2);
  r += PadRight(Cut(gQso.NewFieldText, 2), 2);
  return r;
}

std::string DistanceText(std::string_view locator) {
  return IntText(Real48Round(DistanceKm(locator, false)), 8) + " km\r\n";
}

std::string FormatQsoLine(RegisterForm form, const QsoLineValues& q, int recordIndex) {
  std::string line = QsoLineText(q);
  if (form == RegisterForm::kRewrite) {
    if (recordIndex >= 1 && recordIndex <= gQso.QsoCount) {
      std::string& r = QsoRecordAt(recordIndex);
      if (r.size() < kQsoRecordLength) r = PadRight(r, kQsoRecordLength);
      r.replace(kPoints.first - 1, 2, PadRight(Cut(gQso.PointsText, 2), 2));
      r.replace(kNewField.first - 1, 2, PadRight(Cut(gQso.NewFieldText, 2), 2));
    }
  } else {
    const int before = gQso.QsoCount;
    AppendRecordText(QsoRecordText(q));
    // The contact is in the file but not in memory.
    if (gQso.QsoCount == before) ++gLogFile.QsosNotInMemory;
  }
  return line;
}

int BandFromFrequencyText(std::string_view text) {
  for (int b = 1; b <= 6; ++b)
    if (text.starts_with(BandFrequencyText[static_cast<std::size_t>(b)])) return b;
  return 7;
}

void SkipToken(std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != ' ') ++i;
  while (i < line.size() && line[i] == ' ') ++i;
  line.erase(0, i);
}

bool ReadQsoLine(std::string_view text, QsoLineValues& q) {
  ContestSettings& st = Settings();
  std::string line(text.substr(0, kQsoLineMaxRead));

  const std::size_t first = line.find_first_not_of(' ');
  line.erase(0, first == std::string::npos ? line.size() : first);
  SkipToken(line);  // "QSO:"

  // A frequency followed by a blank is right-aligned: "1810 " is " 1810".
  std::string frequency = Cut(line, 5);
  while (frequency.find(' ') == 4) frequency = Cut(" " + frequency, 5);
  st.band = static_cast<std::int8_t>(BandFromFrequencyText(frequency));
  q.band = st.band;

  SkipToken(line);
  q.mode = !line.empty() && line[0] == 'C' ? 1 : 2;
  SkipToken(line);
  q.date = Cut(line, 10);
  SkipToken(line);

  if (line.size() >= 8) {
    const std::string time = TimeText(line);
    if (!time.empty()) {
      gQso.HourText = time.substr(0, 2);
      gQso.MinuteText = time.substr(2, 2);
      if (gQso.HourText != gShell.LastHourText) {
        // The hour falling from the afternoon to the morning: a new day, on
        // which every station may be worked again.
        if (gQso.HourText < "12" && gShell.LastHourText > "12") ClearWorkedMarks();
        gLogFile.BandChangeCount = 0;
        gShell.LastHourText = gQso.HourText;
      }
    }
  }
  q.hour = gQso.HourText;
  q.minute = gQso.MinuteText;

  SkipToken(line);  // the time
  SkipToken(line);  // the own call
  st.sentExchange = ScanExchange(line, false);

  SkipToken(line);
  if (line.size() < 4) return false;
  // Ten characters, up to the first blank: a callsign has none, and a line
  // spaced more tightly than ours must not lend it the exchange's digits.
  gQso.CallField = Cut(line, kCallLength);
  gQso.CallField.erase(std::min(gQso.CallField.find(' '), gQso.CallField.size()));
  SkipToken(line);
  gQso.ExchangeField = ScanExchange(line, true);
  return true;
}

bool ParseQsoLine(std::string_view line) {
  QsoLineValues q;
  if (!ReadQsoLine(line, q)) return false;
  RegisterQso(RegisterForm::kReadBack, q);
  return true;
}
