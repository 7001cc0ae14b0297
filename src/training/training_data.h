// State of the training room. One struct, reset in one call.
#pragma once

struct TrainingData {};

extern TrainingData gTraining;
void ResetTrainingData();
