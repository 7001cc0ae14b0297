/*
 * Converts a contest log to ADIF in two stages: ReadLogForAdif parses the log text into a
 * LogForAdif, and AdifText formats that structure, both working on text alone. WriteAdifFile wraps
 * them with reading the log, stamping the time and replacing the output file. The small helpers
 * signal an unusable value by an empty string or nullopt, and Field drops empty values, so a bad
 * column costs its contact one field rather than the whole record. DefaultAdifLog stands apart: it
 * picks a log name from the settings, which the conversion itself does not consult.
 */
#include "logfile/adif_export.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "log/qso_log.h"
#include "logfile/log_file.h"
#include "logfile/qso_line.h"
#include "platform/cp866.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "setup/settings_file.h"
#include "setup/setup_state.h"
#include "shell/program_version.h"

namespace {

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!IsDecimalDigit(c)) return false;
  // Empty text is not a number, so callers need no separate check before converting or comparing.
  return !s.empty();
}

// A header line's value: what follows the keyword's colon and one blank,
// without trailing blanks.
std::optional<std::string> HeaderValue(std::string_view line, std::string_view keyword) {
  if (!line.starts_with(keyword)) return std::nullopt;
  std::string_view v = line.substr(keyword.size());
  // Just one leading blank is dropped; further ones stay part of the value.
  if (v.starts_with(' ')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.remove_suffix(1);
  return std::string(v);
}

// The locator of an exchange (serial number, then locator); empty if none.
std::string ExchangeLocator(std::string_view exchange) {
  // The serial number ends at the first non-digit, and the four characters from there are tested:
  // "001KO85" gives "KO85". An exchange of digits alone has no locator.
  const std::size_t letter = exchange.find_first_not_of("0123456789");
  if (letter == std::string_view::npos) return {};
  const std::string_view loc = exchange.substr(letter, 4);
  return IsLocatorSquare(loc) ? std::string(loc) : std::string();
}

// A callsign as ADIF takes it: printable ASCII; any other byte, and the
// angle brackets of ADIF's tags, shown as '?'.
std::string AsciiText(std::string_view s) {
  // Bytes are replaced one for one, so the length stays the same. A blank is below 33 and becomes
  // '?' as well.
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126 || c == '<' || c == '>') c = '?';
  return out;
}

// A text that may stand for an operator's callsign: letters and digits
// (and '/'), at least one of each, no blank.
bool LooksLikeCall(std::string_view s) {
  bool letter = false, digit = false;
  // Small letters fail the test too, since only capitals, digits and '/' pass the loop below.
  if (s.size() < 3 || s.size() > 13) return false;
  for (char c : s) {
    if (IsCapitalLatin(c)) letter = true;
    else if (IsDecimalDigit(c)) digit = true;
    else if (c != '/') return false;
  }
  return letter && digit;
}

// Appends one field as <NAME:length>value. The length counts the bytes of the value alone, not the
// separator after it, so "RA3ABC" under CALL gives "<CALL:6>RA3ABC ". An empty value writes
// nothing, which is how optional fields vanish from a record.
void Field(std::string& out, std::string_view name, std::string_view value, char after = ' ') {
  if (value.empty()) return;
  out += '<';
  out += name;
  out += ':';
  out += std::to_string(value.size());
  out += '>';
  out += value;
  // Header fields ask for '\n' and get the full CR LF; record fields are parted by a blank.
  if (after == '\n') out += '\r';
  out += after;
}

// The frequency column in hertz when it is a number of kHz ("14025",
// "7025.5"); nothing otherwise.
std::optional<std::int64_t> Hertz(std::string_view kHz) {
  const std::size_t dot = kHz.find('.');
  const std::string_view whole = kHz.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : kHz.substr(dot + 1);
  // Seven digits at most keep stoll and the multiplication by 1000 well inside 64 bits. A dot with
  // nothing after it ("14025.") is refused, because AllDigits is false for empty text.
  if (!AllDigits(whole) || whole.size() > 7 || (dot != std::string_view::npos && !AllDigits(fraction)))
    return std::nullopt;
  fraction = fraction.substr(0, 3);
  std::int64_t hz = std::stoll(std::string(whole)) * 1000;
  // The first decimal of a kHz is worth 100 Hz, the next 10, the third 1; digits beyond that were
  // cut off above. "7025.5" gives 7025000 + 5 * 100 = 7025500.
  std::int64_t scale = 100;
  for (char c : fraction) {
    hz += (c - '0') * scale;
    scale /= 10;
  }
  return hz;
}

// The six bands' texts in the frequency column stand for the band, not for
// a frequency the contact was made on.
bool IsBandText(std::string_view frequency) {
  for (std::size_t b = 1; b <= kContestBands; ++b) {
    // The table pads its texts to five characters, while ReadLogForAdif strips the column's
    // leading blanks, so the padding must go before comparing.
    std::string_view text = BandFrequencyText[b];
    while (text.starts_with(' ')) text.remove_prefix(1);
    if (frequency == text) return true;
  }
  return false;
}

// Both limits belong to the band, in hertz; AdifBand takes the first entry that fits.
struct BandEdge {
  std::int64_t lowHz, highHz;
  const char* name;
};
// ADIF's amateur bands from 160 m to 2 m.
constexpr std::array<BandEdge, 12> kBands{{
    {1'800'000, 2'000'000, "160m"},    {3'500'000, 4'000'000, "80m"},     {5'060'000, 5'450'000, "60m"},
    {7'000'000, 7'300'000, "40m"},     {10'100'000, 10'150'000, "30m"},   {14'000'000, 14'350'000, "20m"},
    {18'068'000, 18'168'000, "17m"},   {21'000'000, 21'450'000, "15m"},   {24'890'000, 24'990'000, "12m"},
    {28'000'000, 29'700'000, "10m"},   {50'000'000, 54'000'000, "6m"},    {144'000'000, 148'000'000, "2m"},
}};

// Cyrillic letters (CP866) in Latin letters, for the ASCII contest id.
std::string Transliterated(unsigned char c) {
  static constexpr std::array<const char*, 32> kLetters{
      "A", "B", "V", "G", "D", "E",  "ZH", "Z", "I", "Y",  "K",    "L", "M", "N", "O",  "P",
      "R", "S", "T", "U", "F", "KH", "TS", "CH", "SH", "SHCH", "", "Y", "", "E", "YU", "YA"};
  // CP866 keeps its capitals in one run but splits the small letters in two, so the second half
  // starts at index 16: 0xE6 gives 6 + 16 = 22, "TS". The hard and soft signs map to empty text
  // and disappear, and any byte that is no letter becomes a dash.
  if (c >= 0x80 && c <= 0x9F) return kLetters[c - 0x80];
  if (c >= 0xA0 && c <= 0xAF) return kLetters[c - 0xA0];
  if (c >= 0xE0 && c <= 0xEF) return kLetters[c - 0xE0 + 16];
  if (c == 0xF0 || c == 0xF1) return "E";
  return "-";
}

}  // namespace

LogForAdif ReadLogForAdif(std::string_view logText) {
  LogForAdif log;
  // Carries the last readable time forward; contacts before the first readable one get "0000".
  std::string lastTime = "0000";
  bool header = true;
  std::size_t at = 0;
  while (at < logText.size()) {
    std::size_t end = logText.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = logText.size();
    const std::string_view line = logText.substr(at, end - at);
    // CR LF counts as one line end, a lone CR or LF as one too. At the end of the text this steps
    // past the size, which ends the loop.
    at = end + (logText.compare(end, 2, "\r\n") == 0 ? 2 : 1);

    if (line.find("QSO:") != std::string_view::npos) {
      // The first QSO line closes the header even if it is skipped below, so later lines cannot
      // overwrite the header values.
      header = false;
      const QsoLineFields f = SplitQsoLine(line);
      if (!f.hasCall) continue;
      // Comparing as text works because both sides are two digits once AllDigits has passed:
      // "2359" is accepted, "2400" and "1260" are not.
      const bool timeOk = f.time.size() == 4 && AllDigits(f.time) && f.time.substr(0, 2) < "24" &&
                          f.time.substr(2, 2) < "60";
      if (timeOk) lastTime = f.time;
      const std::size_t digits = f.frequency.find_first_not_of(' ');
      const std::string frequency = digits == std::string::npos ? std::string() : f.frequency.substr(digits);
      log.contacts.push_back({frequency, f.mode, f.date, lastTime, f.ownCall, f.call, f.sent, f.rcvd});
    } else if (header) {
      if (auto v = HeaderValue(line, "CONTEST:")) log.title = *v;
      else if (auto v = HeaderValue(line, "CALLSIGN:")) log.ownCall = *v;
      else if (auto v = HeaderValue(line, "SECTION (QTH-loc):")) log.locator = *v;
      else if (auto v = HeaderValue(line, "OP1:")) log.firstOperator = *v;
    }
  }
  return log;
}

std::string AdifBand(std::string_view frequency) {
  // The contest's bands as the log takes them; a frequency outside them
  // still has its band in ADIF's wider table.
  static constexpr std::array<const char*, 8> kNames{"", "160m", "80m", "40m", "20m", "15m", "10m", ""};
  // The contest's own bands are tried first; only then is the text read as a number, so "10120"
  // can still give "30m".
  const int band = BandFromFrequencyText(frequency);
  if (IsContestBand(band)) return kNames[static_cast<std::size_t>(band)];
  const std::optional<std::int64_t> hz = Hertz(frequency);
  if (!hz) return {};
  for (const BandEdge& b : kBands)
    if (*hz >= b.lowHz && *hz <= b.highHz) return b.name;
  return {};
}

std::string AdifFrequency(std::string_view frequency) {
  if (IsBandText(frequency)) return {};
  const std::optional<std::int64_t> hz = Hertz(frequency);
  if (!hz || *hz == 0) return {};
  // Adding 1000000 and dropping the leading 1 keeps the zeros in front: 14025000 Hz leaves 25000,
  // then "1025000", then "025000". Trimming stops at three decimals, giving "14.025".
  std::string decimals = std::to_string(*hz % 1'000'000 + 1'000'000).substr(1);
  while (decimals.size() > 3 && decimals.back() == '0') decimals.pop_back();
  return std::to_string(*hz / 1'000'000) + "." + decimals;
}

std::string AdifContestId(std::string_view title) {
  std::string id;
  for (char ch : title) {
    const auto c = static_cast<unsigned char>(ch);
    std::string piece;
    if (IsCapitalLatin(c) || IsDecimalDigit(ch)) piece = ch;
    else if (c >= 'a' && c <= 'z') piece = UpCase(ch);
    else piece = Transliterated(c);
    for (char p : piece) {
      // Dashes never lead or repeat, so a run of blanks or signs in the title gives a single one.
      if (p == '-' && (id.empty() || id.back() == '-')) continue;
      id += p;
    }
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? "TAMROD" : id;
}

std::string AdifFileName(std::string_view logName) {
  // Without a dot rfind returns npos, substr keeps the whole name, and the extension is simply
  // added.
  const std::size_t dot = logName.rfind('.');
  return std::string(logName.substr(0, dot)) + ".adi";
}

std::string AdifText(const LogForAdif& log, const AdifStamp& stamp) {
  std::string title = log.title;
  // The free text before the first field must not look like one.
  for (char& c : title)
    if (c == '<') c = '(';
    else if (c == '>') c = ')';
  std::string out = "ADIF export of the " + cp866::ToUtf8(title) + " log of " + AsciiText(log.ownCall) +
                    ", by tamrod\r\n";
  Field(out, "ADIF_VER", "3.1.4", '\n');
  Field(out, "PROGRAMID", "tamrod", '\n');
  Field(out, "PROGRAMVERSION", stamp.programVersion, '\n');
  Field(out, "CREATED_TIMESTAMP", stamp.created, '\n');
  out += "<EOH>\r\n";

  const std::string contestId = AdifContestId(log.title);
  // Checked once here, as it is the fallback for each contact whose sent exchange holds no
  // locator.
  const std::string headerLocator = IsLocatorSquare(log.locator) ? log.locator : std::string();
  for (const LoggedContact& c : log.contacts) {
    std::string date;
    // "2024-01-05" becomes "20240105"; any other shape leaves the date empty and the field out.
    if (c.date.size() == 10 && c.date[4] == '-' && c.date[7] == '-') {
      date = c.date.substr(0, 4) + c.date.substr(5, 2) + c.date.substr(8, 2);
      if (!AllDigits(date)) date.clear();
    }
    std::string myLocator = ExchangeLocator(c.sent);
    if (myLocator.empty()) myLocator = headerLocator;
    const std::string station = AsciiText(c.ownCall.empty() ? log.ownCall : c.ownCall);
    // The operator line may hold a name instead of a callsign; the station's call then stands in.
    const std::string op = LooksLikeCall(log.firstOperator) ? log.firstOperator : station;

    Field(out, "CALL", AsciiText(c.call));
    Field(out, "QSO_DATE", date);
    Field(out, "TIME_ON", c.time);
    Field(out, "BAND", AdifBand(c.frequency));
    Field(out, "MODE", c.mode == kCw ? "CW" : "SSB");
    Field(out, "FREQ", AdifFrequency(c.frequency));
    Field(out, "STX_STRING", c.sent);
    Field(out, "SRX_STRING", c.rcvd);
    Field(out, "GRIDSQUARE", ExchangeLocator(c.rcvd));
    Field(out, "MY_GRIDSQUARE", myLocator);
    Field(out, "STATION_CALLSIGN", station);
    Field(out, "OPERATOR", op);
    Field(out, "CONTEST_ID", contestId);
    out += "<EOR>\r\n";
  }
  return out;
}

AdifResult WriteAdifFile(std::string_view logName) {
  FileSystem& files = *Sys().files;
  AdifResult result;
  // Set before anything can fail, so the caller has the name in the error results too.
  result.adifName = files.FullName(AdifFileName(logName));
  int error = 0;
  const std::optional<std::string> logText = files.ReadFile(logName, &error);
  if (!logText) {
    // No text with error 0 means the log does not exist; other codes are reported as read errors.
    result.error = files.FullName(logName) + ": " + (error ? IoErrorText(error) : "no such log");
    return result;
  }
  const LogForAdif log = ReadLogForAdif(*logText);
  const CalendarDate d = Sys().clock->Today();
  const TimeOfDay t = Sys().clock->Time();
  const AdifStamp stamp{ProgramVersion(), IntText(d.year) + TwoDigits(d.month) + TwoDigits(d.day) + " " +
                                              TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second)};
  const std::string name = files.ResolveName(AdifFileName(logName));
  const IoStatus status = ReplaceFile(files, name, AdifText(log, stamp));
  if (!status.ok()) {
    // An empty operation or a zero error code would leave the message blank, so "create" and EIO
    // fill in.
    const std::string operation = *status.operation ? status.operation : "create";
    result.error = result.adifName + ": cannot " + operation + ": " + IoErrorText(status.error ? status.error : EIO);
    return result;
  }
  result.written = true;
  result.contacts = static_cast<int>(log.contacts.size());
  return result;
}

// Loads the settings first because the callsign tested next comes from them. The reason is written
// only on failure, so why must then point to a string; on success it is left untouched.
std::string DefaultAdifLog(std::string* why) {
  LoadSettingsFile();
  if (TheSettings().ownCall.empty()) {
    *why = std::string("Tamrod.ini here names no callsign; name the log: tamrod --adif LOG");
    return {};
  }
  // The order decides when both logs exist: the newer name wins.
  for (const std::string& name : {LogFileName(), OlderLogFileName()})
    if (Sys().files->Exists(name)) return Sys().files->ResolveName(name);
  *why = "no log " + LogFileName() + " of " + TheSettings().ownCall + " (from Tamrod.ini) here";
  return {};
}
