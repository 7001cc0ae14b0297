#include "setup/greeting.h"

#include <optional>

#include "platform/cp866.h"
#include "platform/platform.h"
#include "platform/setting_lines.h"
#include "platform/text_util.h"
#include "setup/setup_data.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

constexpr std::size_t kGreetingNameWidth = 15;

// An address is one word of printable ASCII that fits the line.
bool ValidAddress(std::string_view s) {
  if (s.empty() || s.size() > kLogAddressLength) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126) return false;
  return true;
}

}  // namespace

void LoadAddressFile() {
  const std::optional<std::string> content = Sys().files->ReadFile(kAddressFileName);
  if (!content) return;
  // Ctrl+Z ends a text file, as it did for the DOS readers of this file.
  const std::string_view text = std::string_view(*content).substr(0, content->find('\x1A'));
  // Lines the program cannot use are passed over without a word: the
  // placeholders stay shown, which tells the operator what to put there.
  for (const SettingLine& line : ParseSettingLines(kAddressFileName, text, "VALUE", "#;", true).lines) {
    if (!ValidAddress(line.value)) continue;
    if (line.name == "CW") gSetup.CwLogAddress = line.value;
    if (line.name == "PH") gSetup.PhoneLogAddress = line.value;
  }
}

std::string GreetingName(std::string_view call, std::span<const GreetingEntry> table) {
  for (const GreetingEntry& entry : table)
    if (entry.call == call) return std::string(entry.name);
  std::string name;
  for (char c : call) {
    name += ' ';
    name += c;
  }
  // A call of 4 characters spaces out to 8 and gets 7 blanks in front; one of 8 makes 16 and is
  // not moved.
  if (name.size() < kGreetingNameWidth) name.insert(0, kGreetingNameWidth - name.size(), ' ');
  return name;
}

void ShowGreeting() {
  const std::string& call = Settings().ownCall;
  if (call.empty() || (call[0] != 'R' && call[0] != 'U')) return;
  TextScreen& s = Screen();
  OpenWindow(40, 5, 75, 8, Shell().BarColour, kYellow);
  DrawFrame(1, 1, 35, 4, kYellow);
  OpenWindow(42, 6, 72, 7, kRed, kYellow);
  WriteAt(3, 1, "С   Н О В Ы М    Г О Д О М,"_cp866);
  WriteAt(6, 2, GreetingName(call) + " !");
  s.TextBackground(Shell().PanelColour);
  s.TextColor(kWhite);
}

void ShowSubmissionAddress() {
  const std::string_view address =
      Settings().emissionMode == kPhone ? gSetup.PhoneLogAddress : gSetup.CwLogAddress;
  std::string line = " E-mail: " + Cut(address, kLogAddressLength);
  // Text that reaches the last column would wrap and scroll the one-row
  // window empty, so a full-length address loses the leading blank instead.
  constexpr std::size_t kWidth = 80 - kAddressColumn + 1;
  if (line.size() >= kWidth) line.erase(0, 1);
  OpenWindow(kAddressColumn, kAddressRow, 80, kAddressRow, kRed, kWhite);
  Screen().Write(line);
}
