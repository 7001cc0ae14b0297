// State of the scoring room. One struct, reset in one call.
#pragma once

struct ScoringData {};

extern ScoringData gScoring;
void ResetScoringData();
