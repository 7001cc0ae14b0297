/*
 * Holds the single scoring record; resetting it also clears the own coordinates.
 */
#include "scoring/scoring_data.h"

ScoringData gScoring;
const ScoringData& Scoring() { return gScoring; }
void ResetScoringData() { gScoring = ScoringData{}; }
