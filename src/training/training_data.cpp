/*
 * Holds the training state in one global record, read elsewhere by const reference, and adds a
 * logged contact's time and mistakes to it.
 */
#include "training/training_data.h"

TrainingData gTraining;
const TrainingData& Training() { return gTraining; }
void ResetTrainingData() { gTraining = TrainingData{}; }

void ForgetSimStation() { gTraining.SimStation.call.clear(); }

void NoteTrainingContact(bool callWrong, bool exchangeWrong) {
  TrainingData& t = gTraining;
  t.ContactTimes.push_back(Sys().clock->Now());
  if (callWrong) ++t.CallMistakes;
  if (exchangeWrong) ++t.ExchangeMistakes;
}
