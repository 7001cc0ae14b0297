/*
 * Turns a test's script of keys into timed pushes on the fake keyboard, runs the program against
 * it, and reads the screen back. The key calls chain and only queue, so they come before Run, and
 * so does ReadAt, whose hook is called during the run. Wait pushes nothing: it saves up time that
 * the next key pushed spends. Row, Text, Dump, Fg and Bg look at the screen as it stands when
 * called.
 */
#include "support/scenario.h"

#include <stdexcept>

#include "platform/cp866.h"
#include "shell/program.h"

Scenario::Scenario() { ResetProgramState(); }

Scenario& Scenario::Type(std::string_view text, int delayMs) {
  for (char c : text) {
    fake.keyboard.Push({static_cast<std::uint8_t>(c)}, delayMs + pendingDelayMs_);
    // Only the first character carries the saved wait; an empty text leaves it for the next key.
    pendingDelayMs_ = 0;
  }
  return *this;
}

Scenario& Scenario::Ext(std::uint8_t scan, int delayMs) {
  fake.keyboard.Push({0, scan}, delayMs + pendingDelayMs_);
  pendingDelayMs_ = 0;
  return *this;
}

Scenario& Scenario::Alt(char letter, int delayMs) { return Ext(AltScan(letter), delayMs); }

Scenario& Scenario::EscThen(char letter, int delayMs) {
  fake.keyboard.PushJoined(AltScan(letter), {static_cast<std::uint8_t>(letter)}, delayMs + pendingDelayMs_);
  pendingDelayMs_ = 0;
  return *this;
}

Scenario& Scenario::Wait(int ms) {
  pendingDelayMs_ += ms;
  return *this;
}

void Scenario::ReadAt(std::vector<int> ms, std::function<std::string()> read) {
  fake.keyboard.onWait = [this, ms = std::move(ms), read = std::move(read)](MonoNs now) {
    // The first reading for a moment is kept, so later waits don't overwrite it. A second ReadAt
    // replaces this hook but keeps what was already seen.
    for (int t : ms)
      if (!seen_.contains(t) && now >= t * kNsPerMs) seen_[t] = read();
  };
}

std::string Scenario::SeenAt(int ms) const {
  const auto it = seen_.find(ms);
  return it == seen_.end() ? "(not reached)" : it->second;
}

RunResult Scenario::Run() {
  if (withMessageFile && !fake.files.Exists("Texts.lst")) {
    fake.files.Put("Texts.lst",
                   "F1:  CQ TEST $ $ TEST\r\nF2:  @ #\r\nF3:  TU $ TEST\r\nF4:  DE $\r\nF5:  @\r\n"
                   "F6:  CL?\r\nF7:  NR?\r\nF8:  QSO B4 TU\r\nF9:  CQ CQ $\r\nF10:  CQ TEST $ $ TEST\r\n");
  }
  return RunPart([] { RunProgram(); });
}

std::string Scenario::Row(int row) const { return cp866::ToUtf8(Screen().RowText(row)); }

std::string Scenario::Text(int col, int row, int width) const {
  // Cut while one byte is still one cell; after conversion a letter may take several bytes.
  return cp866::ToUtf8(Screen().RowText(row).substr(static_cast<std::size_t>(col - 1),
                                                    static_cast<std::size_t>(width)));
}

std::string Scenario::Dump() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) out += Row(r) + "\n";
  return out;
}

// Low four bits are the foreground, the rest the background: 0x1F gives 15 on 1.
int Scenario::Fg(int col, int row) const { return Screen().At(col, row).attr & 0x0F; }
int Scenario::Bg(int col, int row) const { return Screen().At(col, row).attr >> 4; }

std::uint8_t AltScan(char letter) {
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr std::uint8_t kFirst[] = {16, 30, 44};
  const char up = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
  for (int r = 0; r < 3; ++r) {
    const auto pos = kRows[r].find(up);
    // Codes run on along a keyboard row: S is at position 1 of the second, so 30 + 1 = 31.
    if (pos != std::string_view::npos) return static_cast<std::uint8_t>(kFirst[r] + pos);
  }
  throw std::invalid_argument("no Alt scan code for that key");
}
