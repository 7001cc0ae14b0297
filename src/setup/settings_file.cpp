#include "setup/settings_file.h"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_replace.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/text_lines.h"
#include "platform/text_util.h"
#include "setup/setup_data.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

// Lines of Tamrod.ini are read into texts of this many characters; the rest
// of a longer line is dropped. The log header's lines are read whole: their
// labels stand in front of values that may fill a field of this length.
constexpr std::size_t kLineLength = 62;

void Mark(int item) { gSetup.state.RestoreMarks[static_cast<std::size_t>(item)] = 1; }
bool Marked(int item) { return gSetup.state.RestoreMarks[static_cast<std::size_t>(item)] != 0; }

std::vector<std::string> ReadLines(const std::string& content) {
  std::vector<std::string> lines = SplitTextLines(content);
  for (std::string& line : lines)
    if (line.size() > kLineLength) line.resize(kLineLength);
  return lines;
}

// Character `col` (1-based) of the line; a blank past its end, which no
// field accepts.
char Column(const std::string& line, std::size_t col) { return col <= line.size() ? line[col - 1] : ' '; }

std::string_view Columns(const std::string& line, std::size_t first, std::size_t count) {
  if (first > line.size()) return {};
  return std::string_view(line).substr(first - 1, count);
}

// A decimal number after optional leading blanks, with an optional sign.
// Any other text, blanks included, is no number, and no field takes it.
std::optional<int> DecodeNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  int n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    n = n * 10 + (s[i] - '0');
  }
  return negative ? -n : n;
}

bool InRange(std::optional<int> n, int low, int high) { return n && *n >= low && *n <= high; }

void SetCall(std::string_view call) {
  ContestSettings& s = Settings();
  Assign(s.ownCall, call, 10);
  s.ownCallPadded = Cut(PadRight(s.ownCall, 12), 12);
}

// A callsign read from a file: the text before the first blank, Latin
// letters upper-cased, when it has at least `minimum` characters and all of
// them can stand in a call. Anything else, a damaged line with control codes
// or NUL bytes above all, is no call: it would end up in the log's name.
std::optional<std::string> CallFromFile(std::string_view text, std::size_t minimum) {
  const std::string call = UpperCase(text.substr(0, text.find(' ')));
  if (call.size() < minimum) return std::nullopt;
  for (const char c : call)
    if (!(c == '-' || c == '.' || c == '/' || c == '\\' || IsDecimalDigit(c) || IsCapitalLatin(c))) return std::nullopt;
  return call;
}

void TakeTitleLine(const std::string& line) {
  if (line.size() < 2) return;
  Assign(Settings().contestTitle, line, 44);
  Mark(kMarkTitle);
}

void TakeCallLine(const std::string& line) {
  const std::optional<std::string> call = CallFromFile(line, 3);
  if (!call) return;
  SetCall(*call);
  Mark(kMarkCall);
}

void TakeModesLine(const std::string& line) {
  ContestSettings& s = Settings();
  // One digit each; anything else keeps the setting.
  const auto digit = [&line](std::size_t col) {
    const char c = Column(line, col);
    return IsDecimalDigit(c) ? c - '0' : -1;
  };
  const int band = digit(1), emission = digit(2), mode = digit(3), port = digit(4);
  if (band >= 1 && band <= kNoBand) s.band = static_cast<std::int8_t>(band);
  if (emission == kCw || emission == kPhone) {
    s.emissionMode = static_cast<std::int8_t>(emission);
    Mark(kMarkEmission);
  }
  if (mode >= kOperating && mode <= kTraining) {
    s.operatingMode = static_cast<std::int8_t>(mode);
    Mark(kMarkOperatingMode);
  }
  if (port >= kPortCom1 && port <= kPortNone) {
    s.cwPort = static_cast<std::int8_t>(port);
    Mark(kMarkPort);
  }
  // CHECK LOG (16) is written like every other category, so it is read back
  // too and such an entry gets its previous setup.
  const std::optional<int> category = DecodeNumber(Columns(line, 5, 2));
  if (InRange(category, 1, kCategoryCount)) {
    s.category = static_cast<std::int8_t>(*category);
    Mark(kMarkCategory);
  }
  const std::optional<int> power = DecodeNumber(Columns(line, 7, 1));
  if (InRange(power, kHighPower, kNoPowerClass)) {
    s.powerClass = static_cast<std::int8_t>(*power);
    Mark(kMarkPower);
  }
}

void TakeExchangeLine(const std::string& line) {
  ContestSettings& s = Settings();
  Assign(s.sentExchange, line, 8);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (IsCapitalLatin(line[i])) {
      Assign(s.locator, std::string_view(line).substr(i), 4);
      Mark(kMarkLocator);
      return;
    }
  }
}

void TakeKeyerLine(const std::string& line) {
  ContestSettings& s = Settings();
  const char zero = Column(line, 1), one = Column(line, 2), nine = Column(line, 3);
  const auto takes = [](int digit, char c) { return CutLettersOf(digit).find(c) != std::string_view::npos; };
  if (takes(kCutZero, zero)) s.cutZero = zero;
  if (takes(kCutOne, one)) s.cutOne = one;
  if (takes(kCutNine, nine)) s.cutNine = nine;
  const std::optional<int> speed = DecodeNumber(Columns(line, 4, 2));
  s.speedIndex = static_cast<std::uint8_t>(InRange(speed, 1, 25) ? *speed : 14);
  const std::optional<int> ptt = DecodeNumber(Columns(line, 6, 3));
  if (InRange(ptt, 0, 999)) s.pttDelayMs = static_cast<std::uint16_t>(*ptt);
  const std::optional<int> calibration = DecodeNumber(Columns(line, 9, 3));
  if (InRange(calibration, 1, 250)) {
    s.calibration = static_cast<std::uint16_t>(*calibration);
    gSetup.state.calibrationKnown = true;
  }
  int sim = s.speedIndex + 5;
  if (sim < 11) sim = 11;
  if (sim > 25) sim = 25;
  s.simSpeedIndex = static_cast<std::uint8_t>(sim);
}

bool AllMarked(std::initializer_list<int> items) {
  for (int item : items)
    if (!Marked(item)) return false;
  return true;
}

// The setup's message line, white on the form background.
void OpenMessageLine() { OpenWindow(16, kMessageRow, 60, kMessageRow, Shell().BarColour, kWhite); }

// Enter, "Y" or "y" go on; Alt+X leaves the program; other keys are ignored.
void WaitForConfirmation() {
  for (;;) {
    const std::uint8_t c = ReadKey();
    if (c == key::kEnter || c == 'Y' || c == 'y') return;
    if (c == 0 && ReadKey() == key::kAltX) QuitAtStartUp();
  }
}

// The text after the first colon and the one character following it (from
// the second character of the line when there is no colon).
std::string_view HeaderValue(const std::string& line) {
  const std::size_t colon = line.find(':');
  const std::size_t start = colon == std::string::npos ? 1 : colon + 2;
  return start < line.size() ? std::string_view(line).substr(start) : std::string_view{};
}

bool Contains(const std::string& line, std::string_view word) { return line.find(word) != std::string::npos; }

void ScanLogHeader(const std::string& content) {
  ContestSettings& s = Settings();
  int namesTaken = 0;
  int addressesTaken = 0;
  for (std::string line : SplitTextLines(content)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const std::string_view value = HeaderValue(line);
    if (Contains(line, "CONTEST:") && value.size() >= 3) {
      Assign(s.contestTitle, value, 44);
      Mark(kMarkTitle);
    }
    if (Contains(line, "CALLSIGN:")) {
      if (const std::optional<std::string> call = CallFromFile(value, 4)) {
        SetCall(*call);
        Mark(kMarkCall);
      }
    }
    if (Contains(line, "SECTION") && value.size() >= 4) {
      Assign(s.locator, value, 4);
      Mark(kMarkLocator);
    }
    if (Contains(line, "QTH:") && value.size() >= 2) {
      Assign(s.qth, value, 62);
      Mark(kMarkQth);
    }
    if (Contains(line, "CLUB:") && value.size() >= 2) Assign(s.club, value, 62);
    // Names are taken in order like the address lines, so that a restored
    // set always has its first name, which the wizard requires.
    if (line.starts_with("OP") && namesTaken < 3 && value.size() >= 3) {
      Assign(s.operatorNames[static_cast<std::size_t>(namesTaken++)], value, 62);
      Mark(kMarkOperators);
    }
    if (Contains(line, "E-MAIL:") && value.size() >= 3) Assign(s.email, value, 62);
    if (Contains(line, "ADDRESS:") && addressesTaken < 3 && value.size() >= 3) {
      Assign(s.addressLines[static_cast<std::size_t>(addressesTaken++)], value, 62);
      Mark(kMarkAddress);
    }
    // The first QSO line ends the header.
    if (Contains(line, "QSO:")) break;
  }
}

}  // namespace

void LoadSettingsFile() {
  // Tamrod.ini is optional: when it is missing or cannot be read the defaults
  // stand. It is rewritten at quit by creating it afresh, so no attributes
  // need resetting here.
  const std::optional<std::string> content = Sys().files->ReadFile(kSettingsFileName);
  if (!content) return;
  const std::vector<std::string> lines = ReadLines(*content);
  const std::size_t count = lines.size() < 5 ? lines.size() : 5;
  for (std::size_t i = 0; i < count; ++i) {
    switch (i + 1) {
      case 1: TakeTitleLine(lines[i]); break;
      case 2: TakeCallLine(lines[i]); break;
      case 3: TakeModesLine(lines[i]); break;
      case 4: TakeExchangeLine(lines[i]); break;
      case 5: TakeKeyerLine(lines[i]); break;
    }
  }
  gSetup.state.previousSetupAvailable = AllMarked(
      {kMarkTitle, kMarkEmission, kMarkCall, kMarkCategory, kMarkPower, kMarkLocator, kMarkOperatingMode, kMarkPort});
}

std::string SettingsFileText() {
  const ContestSettings& s = Settings();
  const auto threeDigits = [](int n) {
    std::string t = std::to_string(n);
    return t.size() < 3 ? std::string(3 - t.size(), '0') + t : t;
  };
  std::string out;
  out += s.contestTitle + "\r\n";
  out += s.ownCall + "\r\n";
  out += std::to_string(s.band) + std::to_string(s.emissionMode) + std::to_string(s.operatingMode) +
         std::to_string(s.cwPort) + TwoDigits(s.category) + std::to_string(s.powerClass) + "\r\n";
  out += s.sentExchange + "\r\n";
  out += std::string{s.cutZero, s.cutOne, s.cutNine} + TwoDigits(s.speedIndex) + threeDigits(s.pttDelayMs) +
         threeDigits(s.calibration) + "\r\n";
  return out;
}

void SaveSettingsFile() {
  // Written beside the old file and renamed over it: a crash or a full disk
  // at quit leaves the settings of the run before, never a cut or empty
  // file. A write-protected Tamrod.ini (copied from read-only media, say) is
  // replaced all the same. A failure is not reported: the quit goes on.
  FileSystem& files = *Sys().files;
  ReplaceFile(files, files.ResolveName(kSettingsFileName), SettingsFileText());
}

std::string LogBaseName() {
  ContestSettings& s = Settings();
  const std::size_t blank = s.ownCall.find(' ');
  if (blank != std::string::npos) SetCall(std::string_view(s.ownCall).substr(0, blank));
  std::string base = Cut(s.ownCall, 8);
  for (char& c : base)
    if (c == '/' || c == '\\') c = '-';
  return base;
}

void CheckExistingLog() {
  SetupState& st = gSetup.state;
  ContestSettings& s = Settings();
  // E-mail and club may rightly be empty, so they always count as known.
  Mark(kMarkEmail);
  Mark(kMarkClub);
  // The check runs again when the wizard is restarted, perhaps for another
  // call: nothing found earlier carries over.
  st.logExists = false;
  st.foundLogName.clear();

  const std::string base = LogBaseName();
  std::optional<std::string> content;
  for (const char* extension : {".CBR", ".LOG"}) {
    const std::string name = base + extension;
    int error = 0;
    content = Sys().files->ReadFile(name, &error);
    if (content) {
      st.foundLogName = Sys().files->ResolveName(name);
      break;
    }
    // A log that is there but cannot be read must not be taken for a missing
    // one: the new log would then replace it.
    if (error != 0) FatalError("Cannot read the log file " + name + ": " + IoErrorText(error));
  }

  TextScreen& screen = Screen();
  if (!content) {
    OpenMessageLine();
    screen.Write(s.ownCall + " log is not found. OK?");
    WaitForConfirmation();
    s.sentExchange = "001";
  } else {
    st.logExists = true;
    OpenMessageLine();
    screen.Write("Checking " + s.ownCall + " log...");
    ScanLogHeader(*content);
  }

  bool all = true;
  for (int item = 1; item <= 13; ++item) all = all && Marked(item);
  st.previousSetupAvailable = all;
  OpenMessageLine();
}
