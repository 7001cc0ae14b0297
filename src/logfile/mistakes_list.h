// The training mistakes list (base name + ".ubn"): every difference between
// what was logged in TRAINING and what the simulated station really sent,
// one line each, accumulated over all training runs of the own call.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kMistakesListExtension = ".ubn";

// LogBaseName() + ".ubn".
std::string MistakesListName();

// End of the setup sequence, in TRAINING only: creates the list with its
// five header lines when it does not exist yet; an existing list is kept
// as it is, so this run's lines follow the earlier runs'. A failure stops
// the program.
void OpenMistakesList();

// Live registration of a contact, in TRAINING, after the call has been
// blank-filled to 10, the sent exchange given its blank (cut to 8) and the
// received exchange normalised to 8, before the contact is scored. Compares
// the entry line (CallField, ExchangeField, sentExchange, HourText,
// MinuteText, band, emissionMode) with the trainer's SimStation and appends an
// exchange line, a call line, both or neither. Does nothing outside TRAINING
// or when no station is simulated. A list that cannot be opened loses the
// line and the contact is logged normally; a write error stops the program.
void RecordTrainingMistakes();

// One more line at the end of the list (created with its header when it is
// missing), as the mistake lines are written: the report of a training run.
void AppendToMistakesList(const std::string& line);
