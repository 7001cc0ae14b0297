/*
 * Holds the single setup record; other rooms read it through a const reference and change it
 * through these setters, so a change shows at once.
 */
#include "setup/setup_data.h"

SetupData gSetup;
const SetupData& Setup() { return gSetup; }
// Assigns over the same object, so references from Setup() stay valid and then read the defaults.
void ResetSetupData() { gSetup = SetupData{}; }

// The casts narrow without a range check, so callers must keep to the field's range.
void SetBand(int band) { gSetup.settings.band = static_cast<std::int8_t>(band); }
void SetSpeedStep(int step) { gSetup.settings.speedIndex = static_cast<std::uint8_t>(step); }
void SetPttDelay(int ms) { gSetup.settings.pttDelayMs = static_cast<std::uint16_t>(ms); }
void SetSerialNumber(int number) { gSetup.settings.serialNumber = static_cast<std::uint16_t>(number); }
void SetSentExchange(const std::string& exchange) { gSetup.settings.sentExchange = exchange; }
void SetSimSpeedIndex(int step) { gSetup.settings.simSpeedIndex = static_cast<std::uint8_t>(step); }

int NextFormRow() {
  gSetup.state.formRow = static_cast<std::uint8_t>(gSetup.state.formRow + 1);
  return gSetup.state.formRow;
}
void SetCalibration(int percent) { gSetup.settings.calibration = static_cast<std::uint16_t>(percent); }

namespace {
// Any digit but 0 and 1 selects cutNine.
char& CutLetterField(ContestSettings& s, int digit) {
  return digit == kCutZero ? s.cutZero : digit == kCutOne ? s.cutOne : s.cutNine;
}
}  // namespace

// A reference to the live field: it follows later SetCutLetter calls.
const char& CutLetterOf(int digit) { return CutLetterField(gSetup.settings, digit); }

void SetCutLetter(int digit, char letter) { CutLetterField(gSetup.settings, digit) = letter; }
