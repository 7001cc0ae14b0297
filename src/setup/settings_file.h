// The settings of the last confirmed run (Tamrod.ini), the base name of the
// log files, and the previous setup read back from the existing log.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kSettingsFileName = "Tamrod.ini";

// Reads Tamrod.ini into the settings record. A missing or unreadable file
// leaves the defaults; each bad field is passed over on its own.
void LoadSettingsFile();
// Writes the settings as Tamrod.ini. Errors are not reported: a missing or
// short file only means defaults at the next start.
void SaveSettingsFile();
// The five lines of Tamrod.ini for the current settings, each with CR LF.
std::string SettingsFileText();

// The base name of the log files: the own call up to its first blank (the
// call itself is cut there too), at most 8 characters, "/" and "\" as "-".
std::string LogBaseName();

// Looks for the station's log (".CBR", else ".LOG"), asks for confirmation
// when there is none, and otherwise takes the previous setup from its header.
void CheckExistingLog();

// The screen row of the setup's message line.
inline constexpr int kMessageRow = 10;
