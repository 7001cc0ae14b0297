// The scoring room's state, writable: only the room's own modules and the
// tests (which set state up) include it. Every other room reads it through
// scoring_state.h.
#pragma once

#include "scoring/scoring_state.h"

extern ScoringData gScoring;
