// The end of the program: the quit dialogue, which saves the settings,
// closes the log with "END-OF-LOG:" and the score table and leaves, and the
// score table the log carries for the contest committee.
#pragma once

#include <string>

// The one-line question on the bottom frame line. Any key but "Y" declines
// (an extended key's second code is taken as well) and the line is drawn
// again; "Y" or "y" ends the program with exit code 0 after the farewell,
// the settings file, the closing lines of the log and its ADIF file. A failed write of
// those lines stops the program with the error report instead.
void ConfirmQuit();

// Every other orderly end: Alt+X at a prompt of the start-up (the
// free-memory check, a missing Texts.lst, a step of the setup, the date of
// a WRITELOG run). The screen is restored and the program ends with exit
// code 0, with the line after the terminal saying what became of the log:
// before the setup has put it in place, that none was written or that the
// one there is as it was; once it is in place, the quit lines, with its
// ADIF file written.
[[noreturn]] void LeaveAtStartUp();

// The score table, CR LF after every line: QSOs, weighted points and field
// bonus per band, the sums and the final score (FinalScore is set), and the
// certification for the operator to sign.
std::string ScoreTableText();
// Writes the score table into the open log file.
void WriteScoreTable();
struct AdifResult;
// The lines written on standard output after the quit: the log, its
// contacts and final score, the ADIF file (or why it is missing) and where
// the log is to be sent (or that Address.ini names no address).
std::string QuitLines(const AdifResult& adif);
