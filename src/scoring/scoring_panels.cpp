/*
 * Draws the scoring figures on the main screen and links the scoring of a contact to its display.
 * ScoreQso updates the counters through ScoreNewQso, hands the points and new field to the
 * contact's texts, and draws only if asked. DrawSectorMap and DrawScoreValues repaint from
 * gScoring, so they also show what was scored without drawing. The drawing functions select their
 * own windows and leave window and colours changed.
 */
#include "scoring/scoring_panels.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "log/qso_log.h"
#include "log/qso_state.h"
#include "logfile/logfile_state.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/qso_score.h"
#include "scoring/scoring_data.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {
constexpr std::string_view kMapLongitudeLetters = "JKLMNOPQRA";
constexpr std::string_view kMapLatitudeLetters = "JKLMNOPQR";
}  // namespace

void ShowDistance(Real48 distanceKm) {
  OpenWindow(layout::kDistance, Shell().PanelColour, Shell().TextColour);
  Screen().Write(IntText(Real48Round(distanceKm), 5) + " km");
  // Leaves the two colours exchanged for whatever is written next.
  Screen().TextColor(Shell().PanelColour);
  Screen().TextBackground(Shell().TextColour);
}

Real48 DistanceKm(std::string_view locator, bool show) {
  const Real48 d = DistanceKm(locator);
  if (show) ShowDistance(d);
  return d;
}

void ShowWorkedField(int x, int y) {
  if (x < 1 || x > 10 || y < 1 || y > 9) return;
  // Must hit the same cells as DrawSectorMap: field JJ (1,1) opens columns 26-28 on row 12, where
  // the map's window at (25,4) puts its column 2, row 9. The third column stays free, so the two
  // letters do not reach the window's edge and scroll it.
  OpenWindow(3 * x + 23, 13 - y, 3 * x + 25, 13 - y, Shell().PanelColour, kWhite);
  std::string letters;
  letters += kMapLongitudeLetters[static_cast<std::size_t>(x - 1)];
  letters += kMapLatitudeLetters[static_cast<std::size_t>(y - 1)];
  Screen().Write(letters);
}

void ScoreQso(int band, std::string_view locator, bool show) {
  // Blanked before scoring, so that an invalid locator or an already worked field does not keep
  // the previous contact's new field.
  SetContactNewField("  ");
  const NewQsoScore score = ScoreNewQso(band, locator);
  if (!score.scored) return;
  if (show) ShowDistance(score.distanceKm);
  if (score.newField) {
    SetContactNewField(std::string(locator.substr(0, 2)));
    if (show) ShowWorkedField(score.newField->x, score.newField->y);
  }
  SetContactPoints(IntText(score.points, 2));
}

void ShowBandChanges() {
  if (LogFile().BandChangeCount < 10) {
    OpenWindow(14, 3, 17, 3, Shell().TextColour, Shell().BarColour);
  } else {
    OpenWindow(14, 3, 17, 3, kRed, kWhite);
  }
  Screen().Write(IntText(LogFile().BandChangeCount, 3));
  Screen().TextColor(Shell().PanelColour);
}

void DrawSectorMap() {
  SelectWindow(25, 4, 55, 12);
  Screen().TextBackground(Shell().PanelColour);
  const int band = TheSettings().band;
  // Guards the grid index: with a band outside 1..7 the whole map is drawn grey.
  const bool mapped = band >= 1 && band <= 7;
  for (int i = 1; i <= 10; ++i) {
    for (int j = 1; j <= 9; ++j) {
      const bool worked = mapped && gScoring.WorkedFieldGrid[static_cast<std::size_t>(band)]
                                                             [static_cast<std::size_t>(i)]
                                                             [static_cast<std::size_t>(j)];
      Screen().TextColor(worked ? kWhite : kDarkGrey);
      const char field[2] = {kMapLongitudeLetters[static_cast<std::size_t>(i - 1)],
                             kMapLatitudeLetters[static_cast<std::size_t>(j - 1)]};
      // Latitude grows upward while rows grow downward, hence 10 - j: J lands on row 9 and R on
      // row 1.
      WriteAt(3 * i - 1, 10 - j, std::string_view(field, 2));
    }
  }
}

void DrawScoreFrame() {
  OpenWindow(layout::kScorePanel, Shell().PanelColour, Shell().TextColour);
  DrawFrame(1, 1, 24, 11, Shell().TextColour);
  WriteAt(2, 2, "Band  QSOs  Pts Ad.pts");
  for (int b = 1; b <= kContestBands; ++b) WriteAt(2, b + 2, BandLabel[static_cast<std::size_t>(b)]);
  SetColours(Shell().TextColour, Shell().PanelColour);
  WriteAt(2, 9, "Sum: ");
  OpenWindow(57, 11, 70, 11, kRed, Shell().TextColour);
  Screen().Write("Final score: ");
}

void DrawScoreValues() {
  TextScreen& s = Screen();
  SelectWindow(61, 4, 79, 10);
  for (int b = 1; b <= kContestBands; ++b) {
    if (b == TheSettings().band) {
      SetColours(Shell().TextColour, Shell().PanelColour);
    } else {
      SetColours(Shell().PanelColour, Shell().TextColour);
    }
    // The points column shows the weighted, rounded value, not the raw stat.points, so it agrees
    // with the weighted sum below.
    const BandStat& stat = gScoring.BandStats[static_cast<std::size_t>(b)];
    s.WriteLn(IntText(stat.qsos, 5) + IntText(WeightedBandPoints(b), 6) + IntText(stat.bonus, 6) + " ");
  }

  // Also stores the score for the score table.
  const std::int64_t score = Real48Round(ComputeFinalScore());
  // Ten columns for a nine-character figure: the last one stays free so that the one-row window
  // does not scroll.
  OpenWindow(69, 11, 78, 11, kRed, kWhite);
  s.Write(IntText(score, 9));

  // Drawn over the bottom row of the band window selected above, so it comes after the band lines.
  OpenWindow(61, 10, 78, 10, Shell().TextColour, Shell().PanelColour);
  s.Write(IntText(gScoring.TotalQsos, 5) + IntText(WeightedPointsSum(), 6) + IntText(gScoring.TotalBonus, 6));
}
