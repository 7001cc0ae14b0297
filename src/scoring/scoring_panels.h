// What the scoring shows on the main screen: the distance of a contact
// beside the QSO list, the locator-sector map and its worked fields, the
// band summary and the hour's band-change counter, and the scoring of a QSO
// as the registration asks for it.
#pragma once

#include <string_view>

#include "scoring/real48.h"

// Writes the distance in whole km at row 20, columns 56-80.
void ShowDistance(Real48 distanceKm);
// The distance in km (not rounded) from the own square; with show set it is
// written at row 20, columns 56-80.
Real48 DistanceKm(std::string_view locator, bool show);
// Lights the field in the locator-sector map (fields J..R and A only).
void ShowWorkedField(int x, int y);
// Scores a QSO new on its band: sets PointsText and NewFieldText and adds
// to the band's points and bonus; with show set, the distance and a newly
// worked field are drawn. An invalid locator scores nothing.
void ScoreQso(int band, std::string_view locator, bool show);
// The band-change counter of the hour on the title panel, red from ten on.
void ShowBandChanges();
// The ninety locator fields of the map, lit where the current band has
// opened them.
void DrawSectorMap();
// The band summary on the right: its frame and labels, and the figures of
// each band, the sums and the final score.
void DrawScoreFrame();
void DrawScoreValues();
