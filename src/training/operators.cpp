#include "training/operators.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "training/band_conditions.h"
#include "training/training_data.h"

namespace {

int Draw(int n) { return Sys().random->Below(n); }

// Rates of real contest stations: a small station's 20 an hour to a big
// gun's 140.
constexpr int kSlowestRate = 20, kFastestRate = 140;

}  // namespace

void DrawOperator(SimStationRecord& st) {
  st.callsTwice = st.repeatsExchange = false;
  st.keying = KeyingHabit{};
  if (!gTraining.Trainer.lids) return;
  // One operator in three is a lid, with one habit or more.
  if (Draw(3) != 0) return;
  st.callsTwice = Draw(2) == 0;
  st.repeatsExchange = Draw(2) == 0;
  if (Draw(2) == 0 || (!st.callsTwice && !st.repeatsExchange)) {
    KeyingHabit& h = st.keying;
    // Heavy or light by 15 to 35 % of a dot, dashes of 2.5 to 3.7 dots
    // (but not the 3 of a good hand), letter and word spaces at 70 to 150 %
    // of their length, every element off by up to 5 to 12 % of a dot.
    const double weight = 0.15 + Draw(21) / 100.0;
    h.weight = Draw(2) == 0 ? weight : -weight;
    const int dash = Draw(10);  // 2.5 .. 2.9 or 3.3 .. 3.7
    h.dashRatio = dash < 5 ? 2.5 + dash / 10.0 : 3.3 + (dash - 5) / 10.0;
    h.spacing = 0.7 + Draw(81) / 100.0;
    h.jitter = 0.05 + Draw(8) / 100.0;
    h.seed = static_cast<std::uint32_t>(1 + Draw(1 << 30));
  }
}

int ContestSerial(const std::string& call) {
  auto [it, fresh] = gTraining.StationRates.try_emplace(call, 0);
  if (fresh) it->second = kSlowestRate + Draw(kFastestRate - kSlowestRate + 1);
  const MonoNs elapsed = std::max<MonoNs>(0, Sys().clock->Now() - RunStart());
  return 1 + static_cast<int>(elapsed / 1'000'000'000 * it->second / 3600);
}
