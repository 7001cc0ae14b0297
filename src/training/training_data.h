// State of the training room. One struct, reset in one call. The simulated
// station itself lives in the pass context (gShell.Pass.SimStation and
// SimSpeedStep), as the operating styles use it too.
#pragma once

struct TrainingData {
  // Set by a key that breaks into the station's answer: the answer stops.
  bool AnswerStopped = false;
  // The station's answer is being played.
  bool Answering = false;
};

extern TrainingData gTraining;
void ResetTrainingData();
