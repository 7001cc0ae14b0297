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

// The score table, CR LF after every line: QSOs, weighted points and field
// bonus per band, the sums and the final score (FinalScore is set), and the
// certification for the operator to sign.
std::string ScoreTableText();
// Writes the score table into the open log file.
void WriteScoreTable();
struct AdifResult;
// The lines written on standard output after the quit: the log, its
// contacts and final score, the ADIF file (or why it is missing) and where
// the log is to be sent.
std::string QuitLines(const AdifResult& adif);
