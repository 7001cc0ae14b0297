// State of the training room. One struct, reset in one call. The simulated
// station is SimStation (the speed step it sends at is the shell's pass
// context's SimSpeedStep, as the operating styles slow it down); on the band
// it is the station being worked, and the others calling wait in Pile.
// The other rooms read it through Training() and change it through the
// training room's functions; the writable record is training_data.h's,
// which only the room's own modules and the tests include.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "training/sim_station.h"
#include "training/trainer_ini.h"

struct TrainingData {
  // The station the trainer plays while a contact is worked (no call: none).
  SimStationRecord SimStation;

  // Set by a key that breaks into the station's answer: the answer stops.
  bool AnswerStopped = false;
  // The station's answer is being played.
  bool Answering = false;

  // The band: Trainer.ini and the trainer's keys.
  TrainerSettings Trainer;
  // Trainer.ini was read or a trainer key pressed: the run ends with a
  // report in the mistakes list.
  bool ReportDue = false;
  // A trainer key changed the settings during the run.
  bool SettingsChanged = false;

  // The stations of a pile-up waiting to be worked (not the one worked).
  std::vector<SimStationRecord> Pile;
  // The last stations that gave up calling: they do not come back at once.
  std::vector<std::string> Departed;
  // The voices of the answer being played.
  std::vector<int> AnswerVoices;
  // The messages the keyer had sent when the trainer last listened.
  long MessagesHeard = 0;
  // The noise level the speaker was given, and the next interference.
  int NoiseSounding = 0;
  MonoNs NextQrmAt = 0;
  // Each station's contest rate (contacts per hour) by call, once drawn.
  std::map<std::string, int> StationRates;

  // The run: when it began (the first clock tick of TRAINING), the moments
  // of its contacts and how many were copied wrong.
  bool RunStarted = false;
  MonoNs RunStart = 0;
  std::string RunStartText;  // "2026-12-22 12:00" (UTC)
  std::vector<MonoNs> ContactTimes;
  int CallMistakes = 0;
  int ExchangeMistakes = 0;
};

const TrainingData& Training();
void ResetTrainingData();

// The contact is cleared: no station is simulated until the next one is
// created.
void ForgetSimStation();

// A contact logged live in TRAINING; whether its call and its exchange
// were copied wrong (an exchange the station never confirmed counts as
// wrong).
void NoteTrainingContact(bool callWrong, bool exchangeWrong);
