#include "scoring/scoring_panels.h"

#include <string>

#include "log/qso_data.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/qso_score.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"

namespace {
constexpr std::string_view kMapLongitudeLetters = "JKLMNOPQRA";
constexpr std::string_view kMapLatitudeLetters = "JKLMNOPQR";
}  // namespace

void ShowDistance(Real48 distanceKm) {
  OpenWindow(layout::kDistance, gShell.PanelColour, gShell.TextColour);
  Screen().Write(IntText(Real48Round(distanceKm), 5) + " km");
  Screen().TextColor(gShell.PanelColour);
  Screen().TextBackground(gShell.TextColour);
}

Real48 DistanceKm(std::string_view locator, bool show) {
  const Real48 d = DistanceKm(locator);
  if (show) ShowDistance(d);
  return d;
}

void ShowWorkedField(int x, int y) {
  if (x < 1 || x > 10 || y < 1 || y > 9) return;
  OpenWindow(3 * x + 23, 13 - y, 3 * x + 25, 13 - y, gShell.PanelColour, kWhite);
  std::string letters;
  letters += kMapLongitudeLetters[static_cast<std::size_t>(x - 1)];
  letters += kMapLatitudeLetters[static_cast<std::size_t>(y - 1)];
  Screen().Write(letters);
}

void ScoreQso(int band, std::string_view locator, bool show) {
  gQso.NewFieldText = "  ";
  const NewQsoScore score = ScoreNewQso(band, locator);
  if (!score.scored) return;
  if (show) ShowDistance(score.distanceKm);
  if (score.newField) {
    gQso.NewFieldText = std::string(locator.substr(0, 2));
    if (show) ShowWorkedField(score.newField->x, score.newField->y);
  }
  gQso.PointsText = IntText(score.points, 2);
}
