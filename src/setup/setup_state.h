// The setup room's state: the contest settings record and the state of
// the setup sequence. The other rooms read it through TheSettings() and
// Setup() and change it through the setup room's functions below; the
// writable record (gSetup, Settings()) is setup_data.h's, which only the
// room's own modules and the tests include.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp866.h"

struct ContestSettings {
  char cutZero = 'T';                                   // see CutLettersOf
  char cutOne = '1';
  char cutNine = '9';
  std::uint8_t speedIndex = 14;
  std::uint8_t simSpeedIndex = 19;
  std::string ownCall;                                  // up to 10
  std::string ownCallPadded = std::string(12, ' ');     // exactly 12
  std::string contestTitle = std::string("ТАМРОД"_cp866);  // up to 44
  std::string qth;                                      // up to 62
  std::string locator;                                  // up to 4
  std::string categoryText = "SOAB";                    // up to 9
  std::string powerText = "HP";                         // up to 2
  std::int8_t category = 1;                             // an EntryCategory, 1..16
  std::int8_t powerClass = 3;                           // a PowerClass, 1..3
  std::string club;                                     // up to 62
  std::array<std::string, 3> operatorNames;             // each up to 62
  std::string email;                                    // up to 62
  std::array<std::string, 3> addressLines;              // each up to 62
  std::int8_t band = 3;                                 // 1..7, see ValidBand
  std::int8_t emissionMode = 2;                         // 1 CW, 2 PH
  std::int8_t operatingMode = 1;                        // 1 OPERATING, 2 WRITELOG, 3 TRAINING
  std::uint16_t calibration = 100;                      // percent, 1..250
  std::uint16_t pttDelayMs = 40;                        // 0..999
  std::string sentExchange = "001";                     // up to 8
  std::uint16_t serialNumber = 1;                       // 1..9999
  std::int8_t cwPort = 1;                               // a PortNumber, 1..7
};

// The operating mode and the emission of the run, by the numbers the
// settings file keeps (operatingMode, emissionMode).
enum OperatingMode : int { kOperating = 1, kWritelog = 2, kTraining = 3 };
enum Emission : int { kCw = 1, kPhone = 2 };

// Bands 1..6 are the contest's; band 7 is a frequency in none of them (its
// label is "00"). A stored band outside 1..7 counts as band 7 wherever it is
// shown, logged or scored.
inline constexpr int kContestBands = 6;
inline constexpr int kNoBand = 7;
inline bool IsContestBand(int band) { return band >= 1 && band <= kContestBands; }
inline int ValidBand(int band) { return band >= 1 && band <= kNoBand ? band : kNoBand; }

// The entry category and the power class, by the numbers the settings file
// keeps (category, powerClass): 1 SOAB, 2 SOLB, 3 SOHB, 4..9 SOSB on
// 1.8, 3.5, 7, 14, 21 and 28 MHz, 10 Y-MOST, 11 Y-SOAB, 12 3-MOST, 13 2-MOST,
// 14 VETERAN, 15 SWL, 16 CHECK LOG; power 1 high, 2 low, 3 none (only SOAB
// is asked for it; SOLB and SOHB keep the one they have).
enum EntryCategory : int {
  kSoab = 1,
  kSolb = 2,
  kSohb = 3,
  kSosb160m = 4,
  kSosb80m = 5,
  kSosb40m = 6,
  kSosb20m = 7,
  kSosb15m = 8,
  kSosb10m = 9,
  kYouthMultiOp = 10,
  kYouthSoab = 11,
  kThreeOpMultiOp = 12,
  kTwoOpMultiOp = 13,
  kVeteran = 14,
  kSwl = 15,
  kCheckLog = 16,
};
enum PowerClass : int { kHighPower = 1, kLowPower = 2, kNoPowerClass = 3 };

// A digit of the serial number may be sent as a letter (cutZero, cutOne,
// cutNine): the digit names which; the settings file keeps the letters.
enum CutDigit : int { kCutZero = 0, kCutOne = 1, kCutNine = 9 };
// The letters the digit may be sent as, the digit itself first.
inline std::string_view CutLettersOf(int digit) {
  return digit == kCutZero ? "0OT" : digit == kCutOne ? "1A" : "9N";
}

// Names of the indices of the settings record (index 0 unused). The band
// and emission names are BandLabel and ModeLabel of log/qso_log.h.
inline constexpr int kCategoryCount = 16;
inline constexpr std::array<std::string_view, kCategoryCount + 1> CategoryName = {
    "",         "SOAB",     "SOLB",    "SOHB",    "SOSB-1.8", "SOSB-3.5", "SOSB-7", "SOSB-14", "SOSB-21",
    "SOSB-28",  "Y-MOST",   "Y-SOAB",  "3-MOST",  "2-MOST",   "VETERAN",  "SWL",    "CHECK LOG"};
inline constexpr std::array<std::string_view, 3> PowerName = {"", "HIGH POWER", "LOW POWER"};
// Shown as stored, with the leading blank.
inline constexpr std::array<std::string_view, 4> OperatingModeName = {"", " OPERATING", " WRITELOG",
                                                                      " TRAINING"};
inline constexpr std::array<std::string_view, 8> PortName = {"",      " COM1", " COM2", " COM3",
                                                             " COM4", " LPT1", " LPT2", " NONE"};
// The keying port by the number the settings file keeps (cwPort): 1..4
// COM1..COM4, 5 and 6 LPT1 and LPT2 (whose lines are the printer port's),
// 7 none.
enum PortNumber : int { kPortCom1 = 1, kPortLpt1 = 5, kPortLpt2 = 6, kPortNone = 7 };
// The ports the port step offers: COM1..NONE.
inline constexpr int kPortCount = 7;

// The address the log is sent to stays on row 24 from column 51 for the
// whole setup; nothing else of the form may reach it.
inline constexpr int kAddressRow = 24, kAddressColumn = 51;
// Below the last of the rows that only some runs have (the rig, the
// trainer) the port step needs four more: the port, the serial number, the
// notices and the final question.
inline constexpr int kRowsAfterOptionalRows = 4;

// Items of RestoreMarks: set when the value came from the settings file or
// the header of the existing log.
enum RestoreItem : int {
  kMarkTitle = 1,
  kMarkEmission = 2,
  kMarkCall = 3,
  kMarkCategory = 4,
  kMarkPower = 5,
  kMarkQth = 6,
  kMarkLocator = 7,
  kMarkOperators = 8,
  kMarkAddress = 9,
  kMarkEmail = 10,
  kMarkClub = 11,
  kMarkOperatingMode = 12,
  kMarkPort = 13,
};

struct SetupState {
  std::int8_t step = 0;  // 0..15, 15 = done
  std::array<std::uint8_t, 14> RestoreMarks{};  // items 1..13
  bool previousSetupAvailable = false;
  bool logExists = false;
  bool usePreviousSetup = false;
  bool sentEdited = false;
  bool calibrationKnown = false;
  // The port step has offered its choice once: from then on the choice is
  // the operator's, also when the form is filled in again.
  bool portOffered = false;
  // The screen row below which the next variable-height wizard step is
  // drawn; the journal reader and the speed check print on it afterwards.
  std::uint8_t formRow = 11;
  // The row of the chosen operating mode, beside which the trainer's
  // settings go when the form has no row to spare for them.
  std::uint8_t styleRow = 0;
  // The existing log the check found (base name + ".CBR" or ".LOG"), which
  // the journal reader moves to the backup; empty when there is none.
  std::string foundLogName;
};

// Where the logs are sent, shown during the setup; Address.ini replaces
// these (the committee's addresses are not built in).
inline constexpr std::string_view kDefaultCwLogAddress = "cwlog@tamrod.example";
inline constexpr std::string_view kDefaultPhoneLogAddress = "phlog@tamrod.example";

struct SetupData {
  ContestSettings settings;
  SetupState state;
  std::string CwLogAddress{kDefaultCwLogAddress};     // up to 21
  std::string PhoneLogAddress{kDefaultPhoneLogAddress};  // up to 21
};

void ResetSetupData();

// The setup room's record as the other rooms read it: the settings, the
// setup sequence's state and the addresses the log is sent to.
const SetupData& Setup();
inline const ContestSettings& TheSettings() { return Setup().settings; }
inline bool LiveMode() { return TheSettings().operatingMode == kOperating || TheSettings().operatingMode == kTraining; }
inline bool CwMode() { return TheSettings().emissionMode == kCw; }

// What the other rooms change of the settings.
// The band of the run (1..7), as the rig's band follows it.
void SetBand(int band);
// The keyer's speed step (1..25) and its PTT lead (ms), as the keyer's
// editors take them.
void SetSpeedStep(int step);
void SetPttDelay(int ms);
// The letter sent for a CutDigit in a serial number, and what it is set to.
const char& CutLetterOf(int digit);
void SetCutLetter(int digit, char letter);
// The delay calibration in percent (1..250), as the speed check measured it.
void SetCalibration(int percent);
// The trainer's slowest station speed step (simSpeedIndex).
void SetSimSpeedIndex(int step);
// The form's row for an optional step drawn below the others (the rig, the
// trainer, the voice keyer's PTT): one row further down, returned.
int NextFormRow();
// The serial number the next contact is sent, and the exchange sent.
void SetSerialNumber(int number);
void SetSentExchange(const std::string& exchange);
