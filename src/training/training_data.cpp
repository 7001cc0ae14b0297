/*
 * Defines the one training state and resets it by assigning defaults.
 */
#include "training/training_data.h"

TrainingData gTraining;
void ResetTrainingData() { gTraining = TrainingData{}; }
