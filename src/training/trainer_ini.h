// Trainer.ini: the optional settings of the trainer's band, NAME=VALUE lines
// read through the one reader of the small settings files:
//   CALLERS=1..6       stations that call at once after a CQ (at most)
//   NOISE=0..9         the noise floor (0 off)
//   QSB=0|1            slow fading of each station
//   QRM=0|1            now and then an unrelated signal close by
//   LIDS=0|1           operators who send their call twice, repeat the
//                      exchange unasked or key unevenly
//   SERIALS=own|contest  the stations' serials near the operator's own, or
//                      following the time since the run began at each
//                      station's own rate
// The defaults are the single clean station.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kTrainerIniName = "Trainer.ini";
inline constexpr int kMaxCallers = 6;
inline constexpr int kMaxNoise = 9;

struct TrainerSettings {
  int callers = 1;
  int noise = 0;
  bool qsb = false;
  bool qrm = false;
  bool lids = false;
  bool contestSerials = false;
  bool operator==(const TrainerSettings&) const = default;
};

struct TrainerIni {
  TrainerSettings settings;
  // One line for each line of the file that was ignored.
  std::vector<std::string> notices;
};

// The settings with the file's lines applied over the defaults; a later
// line for the same name wins. Any bytes are survived.
TrainerIni ParseTrainerIni(std::string_view text);

// The settings as the file would give them, one line:
// "CALLERS=3 NOISE=5 QSB=1 QRM=0 LIDS=1 SERIALS=own".
std::string TrainerSettingsText(const TrainerSettings& s);
