// The trainer's band settings in use: read from Trainer.ini at the setup
// and changed with the trainer's keys while training (Alt+P callers, Alt+Z
// noise, Alt+F fading, Alt+I interference, Alt+O lids, Alt+R serials),
// each change shown on the status line. With the defaults (no file, no
// key) the trainer is the single clean station.
#pragma once

#include <cstdint>
#include <string>

// The setup step after the operating mode: in TRAINING with a Trainer.ini,
// the settings are taken from it and shown on the form's row "Trainer :",
// with a notice for a line it ignored (as for Ports.ini).
void ReadTrainerSettings();

// A trainer key in TRAINING (its second code): changes its setting, shows
// it on the status line and answers true; false for any other key.
bool TrainerSettingKey(std::uint8_t scan);

// The settings in words for a screen: "3 callers, noise 5, QSB, QRM, lids,
// contest serials" ("1 caller, no noise, ..." likewise).
std::string TrainerSettingsWords();
