// The training room's state, writable: only the room's own modules and the
// tests (which set state up) include it. Every other room reads it through
// training_state.h.
#pragma once

#include "training/training_state.h"

extern TrainingData gTraining;
