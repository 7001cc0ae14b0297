// The greeting box shown once the own callsign is entered, and the line that
// tells where the log of the chosen contest part is to be sent.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct GreetingEntry {
  std::string_view call;  // up to 10
  std::string_view name;  // up to 20, spaced out and centred for the box
};

// Known callsigns and the names to greet them by, searched in order. The
// program ships none of its own: every call is greeted by the call itself.
inline constexpr std::span<const GreetingEntry> GreetingTable{};

// The optional file that sets the submission addresses, lines "CW=..." and
// "PH=...".
inline constexpr std::string_view kAddressFileName = "Address.ini";
inline constexpr std::size_t kLogAddressLength = 21;

// Reads Address.ini into CwLogAddress and PhoneLogAddress. A missing or
// unreadable file, and every line that is not a valid setting, leave the
// value as it was.
void LoadAddressFile();

// The name the box greets the call by: the table's name of the first entry
// with exactly this call, else the call spaced out (a blank before every
// character) and moved right to 15 columns.
std::string GreetingName(std::string_view call, std::span<const GreetingEntry> table = GreetingTable);
// The greeting box at (40,5)-(75,8), for calls beginning with "R" or "U".
void ShowGreeting();
// " E-mail: " and the address for the chosen emission mode on row 24.
void ShowSubmissionAddress();
