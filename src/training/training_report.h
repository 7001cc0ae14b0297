// The report of a training run: when the run ends (the quit confirmed) with
// the trainer's band settings in use (Trainer.ini read or a trainer key
// pressed), one line goes to the mistakes list, so that the runs made can be
// compared, and the summary is shown until a key before the program ends:
// the contacts, the time the run took, the rate per hour overall and in its
// best ten minutes (a run shorter than ten minutes is its own best stretch),
// the count and share of contacts with a call mistake and with an exchange
// mistake, and the settings used.
#pragma once

#include <string>

// The run's line as the mistakes list gets it:
// "RUN 2026-12-22 12:00 UTC, 45 min: 37 QSOs, 49/h, best 10 min 72/h; call
// mistakes 3 (8%), exchange mistakes 5 (14%); CALLERS=3 NOISE=5 QSB=1 QRM=0
// LIDS=1 SERIALS=own, stations 18-38 WpM".
std::string TrainingRunLine();

// The quit confirmed: in TRAINING with a report due, appends the line to the
// mistakes list, shows the summary until a key, and returns the line (with
// its line end) for the terminal once it is given back; "" otherwise.
std::string FinishTrainingRun();
