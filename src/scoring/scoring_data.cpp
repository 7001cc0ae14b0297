/*
 * Holds the shared scoring state; a reset also zeroes the own coordinates.
 */
#include "scoring/scoring_data.h"

ScoringData gScoring;
void ResetScoringData() { gScoring = ScoringData{}; }
