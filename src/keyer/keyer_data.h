// State of the keyer room: the Morse engine, the messages and the
// operating styles. One struct, reset in one call.
#pragma once

#include <array>
#include <string_view>

// The words-per-minute figure shown for each speed step (index = step 1..25,
// index 0 unused); a lower step is a faster speed.
inline constexpr std::array<std::string_view, 26> SpeedLabels = {
    "",   "60", "56", "52", "48", "46", "44", "42", "40", "38", "36", "34", "32", "30",
    "28", "26", "24", "22", "20", "18", "16", "14", "12", "10", "8",  "6"};
inline constexpr int kFastestSpeedStep = 1;
inline constexpr int kSlowestSpeedStep = 25;

struct KeyerData {
  // Where the contact being worked stands in the operating styles (0..8).
  int CwState = 0;
  // Calling CQ (true) or search and pounce (false).
  bool CqMode = false;
  // Enter sends the message that fits the contact (VOLA) or only moves
  // between the fields (MIRO).
  bool VolaStyle = false;
  // Half-baud sending: the first word of a message goes faster.
  bool HalfBaudOn = false;
  bool AutoCqRunning = false;
  // The help panel covers the band summary; HelpPage is the first help line
  // shown less one (0, 16 or 32).
  bool HelpShown = false;
  int HelpPage = 0;
};

extern KeyerData gKeyer;
void ResetKeyerData();
