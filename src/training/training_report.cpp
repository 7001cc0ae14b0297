#include "training/training_report.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "logfile/mistakes_list.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/text_toolkit.h"
#include "training/band_conditions.h"
#include "training/simulator.h"
#include "training/trainer_settings.h"
#include "training/training_data.h"

namespace {

constexpr MonoNs kSecond = 1'000'000'000;
constexpr MonoNs kTenMinutes = 600 * kSecond;

struct RunFigures {
  int contacts = 0;
  long long seconds = 0;
  int minutes = 0;
  int rate = 0;      // per hour over the run
  int bestRate = 0;  // per hour in the best ten minutes
  int callPercent = 0, exchangePercent = 0;
};

int Percent(int part, int whole) { return whole > 0 ? (200 * part + whole) / (2 * whole) : 0; }

RunFigures Figures() {
  const TrainingData& t = gTraining;
  RunFigures f;
  f.contacts = static_cast<int>(t.ContactTimes.size());
  f.seconds = std::max<long long>(0, (Sys().clock->Now() - RunStart()) / kSecond);
  f.minutes = static_cast<int>((f.seconds + 30) / 60);
  f.rate = f.seconds > 0 ? static_cast<int>((f.contacts * 3600LL + f.seconds / 2) / f.seconds) : 0;
  // The ten minutes from each contact on: the most contacts in any of them.
  std::vector<MonoNs> times = t.ContactTimes;
  std::sort(times.begin(), times.end());
  int best = 0;
  for (std::size_t i = 0, j = 0; i < times.size(); ++i) {
    while (j < times.size() && times[j] - times[i] < kTenMinutes) ++j;
    best = std::max(best, static_cast<int>(j - i));
  }
  // A run shorter than ten minutes is itself its best stretch: its rate is
  // not scaled down to a ten minutes it never lasted.
  f.bestRate = f.seconds < kTenMinutes / kSecond ? f.rate : best * 6;
  f.callPercent = Percent(t.CallMistakes, f.contacts);
  f.exchangePercent = Percent(t.ExchangeMistakes, f.contacts);
  return f;
}

std::string SettingsUsed() {
  std::string s = TrainerSettingsText(gTraining.Trainer);
  if (gTraining.SettingsChanged) s += " (changed during the run)";
  return s;
}

// The settings in the summary's rows of `width`: each setting whole, the
// word of a change during the run after them.
std::vector<std::string> SettingsRows(std::size_t width) {
  std::vector<std::string> pieces;
  const std::string words = TrainerSettingsWords();
  for (std::size_t from = 0;;) {
    const std::size_t comma = words.find(", ", from);
    pieces.push_back(words.substr(from, comma == std::string::npos ? std::string::npos : comma + 1 - from));
    if (comma == std::string::npos) break;
    from = comma + 2;
  }
  if (gTraining.SettingsChanged) pieces.emplace_back("(changed during the run)");
  std::vector<std::string> rows(1);
  for (const std::string& piece : pieces) {
    std::string& row = rows.back();
    if (!row.empty() && row.size() + 1 + piece.size() > width) rows.push_back(piece);
    else row += (row.empty() ? "" : " ") + piece;
  }
  return rows;
}

void ShowSummary(const RunFigures& f) {
  const TrainingData& t = gTraining;
  // A column wider than the frame: its last corner in the window's last cell
  // would scroll the window up a row.
  OpenWindow(10, 7, 72, 18, kBlue, kYellow);
  DrawFrame(1, 1, 62, 12, kYellow);
  Screen().TextColor(kWhite);
  WriteAt(3, 2, "Training run " + t.RunStartText + " UTC, " + std::to_string(f.minutes) + " min");
  WriteAt(3, 4,
          std::to_string(f.contacts) + (f.contacts == 1 ? " contact" : " contacts") + ": " + std::to_string(f.rate) +
              " per hour, best 10 minutes " + std::to_string(f.bestRate) + " per hour");
  WriteAt(3, 5,
          "Call mistakes " + std::to_string(t.CallMistakes) + " (" + std::to_string(f.callPercent) +
              "%), exchange mistakes " + std::to_string(t.ExchangeMistakes) + " (" +
              std::to_string(f.exchangePercent) + "%)");
  // Every setting on, and changed during the run, takes two rows.
  int row = 6;
  for (const std::string& r : SettingsRows(58))
    if (row <= 7) WriteAt(3, row++, Cut(r, 58));
  WriteAt(3, row++, "Stations " + SimSpeedRange() + " WpM");
  WriteAt(3, row, Cut("Added to the mistakes list " + MistakesListName(), 58));
  Screen().TextColor(kYellow);
  WriteAt(3, 11, "Any key to finish");
}

}  // namespace

std::string TrainingRunLine() {
  const TrainingData& t = gTraining;
  const RunFigures f = Figures();
  return "RUN " + t.RunStartText + " UTC, " + std::to_string(f.minutes) + " min: " + std::to_string(f.contacts) +
         (f.contacts == 1 ? " QSO, " : " QSOs, ") + std::to_string(f.rate) + "/h, best 10 min " +
         std::to_string(f.bestRate) + "/h; call mistakes " + std::to_string(t.CallMistakes) + " (" +
         std::to_string(f.callPercent) + "%), exchange mistakes " + std::to_string(t.ExchangeMistakes) + " (" +
         std::to_string(f.exchangePercent) + "%); " + SettingsUsed() + ", stations " + SimSpeedRange() + " WpM";
}

std::string FinishTrainingRun() {
  if (TheSettings().operatingMode != kTraining || !gTraining.ReportDue) return {};
  const std::string line = TrainingRunLine();
  AppendToMistakesList(line);
  ShowSummary(Figures());
  if (ReadKey() == 0) ReadKey();
  return "tamrod: training " + line + "\n";
}
