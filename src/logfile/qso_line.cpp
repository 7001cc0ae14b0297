#include "logfile/qso_line.h"

#include <algorithm>

#include "log/qso_log.h"
#include "log/qso_state.h"
#include "logfile/logfile_data.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "setup/setup_state.h"

namespace {
constexpr std::size_t kCallLength = 10;
constexpr std::size_t kExchangeLength = 8;

// Letters of a serial-and-locator exchange: the locator letters only.
bool IsExchangeLetter(char c) { return IsLocatorFieldLetter(c); }

// The lowest and highest whole kHz of bands 1..6.
constexpr long long kBandEdgesKhz[kContestBands + 1][2] = {
    {0, 0}, {1800, 2000}, {3500, 3800}, {7000, 7200}, {14000, 14350}, {21000, 21450}, {28000, 29700}};

// The frequency column a line carries for the band: an actual frequency, or
// the band's own text when there is none.
std::string_view ColumnText(const QsoLineValues& q, int band) {
  return q.frequency.empty() ? BandFrequencyText[static_cast<std::size_t>(band)] : std::string_view(q.frequency);
}

// The frequency column of a read-back line, from the first character after
// "QSO:": its token, right-aligned in five ("1810" is " 1810"); of a longer
// token the first five characters, as the column is wide, unless it is a
// frequency with a fraction ("3512.5"), which is kept whole up to seven.
std::string ReadFrequencyColumn(std::string_view line) {
  const std::string_view token = line.substr(0, std::min(line.find(' '), line.size()));
  if (token.size() <= 5) return std::string(5 - token.size(), ' ') + std::string(token);
  const std::size_t point = token.find('.');
  const bool fraction = point != std::string_view::npos && point >= 1 && token.size() <= kFrequency.width &&
                        std::all_of(token.begin(), token.end(), [](char c) { return IsDecimalDigit(c) || c == '.'; }) &&
                        token.find('.', point + 1) == std::string_view::npos;
  return std::string(token.substr(0, fraction ? token.size() : 5));
}

// Scans an exchange from the front of the line: digits and letters are
// taken, other characters passed over, at most 8 taken. A double blank ends
// the field; for the sent exchange only once something has been taken.
std::string ScanExchange(std::string& line, bool endAtAnyDoubleBlank) {
  std::string taken;
  std::size_t i = 0;
  while (i < line.size() && taken.size() < kExchangeLength) {
    const char c = line[i];
    if (IsDecimalDigit(c) || IsExchangeLetter(c)) {
      taken += c;
    } else if (c == ' ' && (endAtAnyDoubleBlank || !taken.empty()) && i + 1 < line.size() && line[i + 1] == ' ') {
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
    if (!IsDecimalDigit(c)) return {};
  return std::string(4 - digits.size(), '0') + std::string(digits);
}
}  // namespace

std::string QsoLineText(const QsoLineValues& q) {
  const int band = ValidBand(q.band);
  std::string line;
  line.reserve(kQsoLineMaxRead);
  line += "QSO: ";
  line += ColumnText(q, band);
  line += ' ';
  line += q.mode == kCw ? "CW" : "PH";
  line += ' ';
  line += q.date;
  line += ' ';
  line += q.hour;
  line += q.minute;
  line += ' ';
  line += TheSettings().ownCallPadded;
  line += "  ";
  line += q.sent;
  line += "   ";
  line += q.call;
  line += "    ";
  line += q.rcvd;
  line += "  ";
  line += Qso().PointsText;
  line += "  ";
  line += Qso().NewFieldText;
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
  r += q.mode == kCw ? "CW" : "PH";
  r += PadRight(Cut(q.hour, 2), 2);
  r += PadRight(Cut(q.minute, 2), 2);
  r += PadRight(Cut(q.call, kCallLength), kCallLength);
  r += PadRight(Cut(q.sent, kExchangeLength), kExchangeLength);
  r += PadRight(Cut(q.rcvd, kExchangeLength), kExchangeLength);
  r += PadRight(Cut(Qso().PointsText, 2), 2);
  r += PadRight(Cut(Qso().NewFieldText, 2), 2);
  // An actual frequency goes with the record, so that a rewrite keeps it.
  if (ColumnText(q, band) != BandFrequencyText[static_cast<std::size_t>(band)]) r += Cut(q.frequency, kFrequency.width);
  return r;
}

std::string DistanceText(std::string_view locator) {
  return IntText(Real48Round(DistanceKm(locator)), 8) + " km\r\n";
}

std::string FormatQsoLine(RegisterForm form, const QsoLineValues& q, int recordIndex) {
  std::string line = QsoLineText(q);
  if (form == RegisterForm::kRewrite) {
    if (recordIndex >= 1 && recordIndex <= Qso().QsoCount) {
      ReplaceQsoScore(recordIndex, Qso().PointsText, Qso().NewFieldText);
    }
  } else {
    const int before = Qso().QsoCount;
    AppendRecordText(QsoRecordText(q));
    // The contact is in the file but not in memory.
    if (Qso().QsoCount == before) ++gLogFile.QsosNotInMemory;
  }
  return line;
}

int BandFromKhz(long long khz) {
  for (int b = 1; b <= kContestBands; ++b)
    if (khz >= kBandEdgesKhz[b][0] && khz <= kBandEdgesKhz[b][1]) return b;
  return kNoBand;
}

int BandFromFrequencyText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size() || !IsDecimalDigit(text[i])) return 7;
  long long khz = 0;
  for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
    khz = khz * 10 + (text[i] - '0');
    if (khz > 1'000'000) return 7;
  }
  return BandFromKhz(khz);
}

std::string FrequencyText(long long khz) { return IntText(khz, 5); }

std::string RecordFrequencyText(const std::string& record) {
  const int band = RecordBand(record);
  std::string kept(RecordColumn(record, kFrequency));
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  if (!kept.empty() && BandFromFrequencyText(kept) == band) return kept;
  return std::string(BandFrequencyText[static_cast<std::size_t>(band)]);
}

void SkipToken(std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != ' ') ++i;
  while (i < line.size() && line[i] == ' ') ++i;
  line.erase(0, i);
}

QsoLineFields SplitQsoLine(std::string_view text) {
  QsoLineFields f;
  std::string line(text.substr(0, kQsoLineMaxRead));
  auto token = [&line] { return line.substr(0, std::min(line.find(' '), line.size())); };

  const std::size_t first = line.find_first_not_of(' ');
  line.erase(0, first == std::string::npos ? line.size() : first);
  SkipToken(line);  // "QSO:"

  // The frequency column, right-aligned in five ("1810" is " 1810"), an
  // actual frequency ("14025", "3512.5") kept as written.
  f.frequency = ReadFrequencyColumn(line);

  SkipToken(line);
  f.mode = !line.empty() && line[0] == 'C' ? kCw : kPhone;
  SkipToken(line);
  f.date = Cut(line, 10);
  SkipToken(line);
  if (line.size() >= 8) f.time = TimeText(line);

  SkipToken(line);  // the time
  f.ownCall = token();
  SkipToken(line);
  f.sent = ScanExchange(line, false);

  SkipToken(line);
  if (line.size() < 4) return f;
  // Ten characters, up to the first blank: a callsign has none, and a line
  // spaced more tightly than ours must not lend it the exchange's digits.
  f.call = Cut(line, kCallLength);
  f.call.erase(std::min(f.call.find(' '), f.call.size()));
  f.hasCall = true;
  SkipToken(line);
  f.rcvd = ScanExchange(line, true);
  return f;
}
