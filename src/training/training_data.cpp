#include "training/training_data.h"

TrainingData gTraining;
const TrainingData& Training() { return gTraining; }
void ResetTrainingData() { gTraining = TrainingData{}; }
