/*
 * Checks the typed call against the stations list and the log, and paints the results around the
 * entry line. ShowPartialMatches walks the list once, drawing the panel and setting the completion
 * and prefill in gQso that Tab and Space take up later, so it has to run again after a change of
 * call. A dupe is decided by the band mark in the station's entry, while the earlier contact shown
 * for it is looked up in the log records.
 */
#include "log/dupe_check.h"

#include <cstring>
#include <string_view>

#include "keyer/help_screen.h"
#include "keyer/keyer_state.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "scoring/qso_score.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"

namespace {

constexpr int kShownMatches = 24;
constexpr int kMatchRows = 8;
// A match counts when the typed text starts within the first 9 characters.
constexpr std::size_t kMatchPositions = 9;
constexpr std::string_view kHistoryHeading = "Mc  UT    Sent  Rcvd";

// True when text occurs in the entry starting at one of its first 9 places.
bool MatchesNearStart(const StationEntry& entry, std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0 || entry.size() < n) return false;
  // The bound keeps the comparison inside the entry: 12 characters and a typed text of 5 allow the
  // starts 0 to 7, fewer than the usual nine.
  const std::size_t last = std::min(kMatchPositions, entry.size() - n + 1);
  const char* e = entry.data();
  const char first = text[0];
  for (std::size_t p = 0; p < last; ++p) {
    if (e[p] == first && std::memcmp(e + p + 1, text.data() + 1, n - 1) == 0) return true;
  }
  return false;
}

// Band 7 has no worked mark of its own: column 21 is the origin mark.
bool WorkedOnBand(const StationEntry& entry, int band) {
  if (!IsContestBand(band)) return false;
  const std::size_t col = StationMarkColumn(band);
  // The mark column counts from 1; an entry too short to reach it is not worked.
  return entry.size() >= col && entry[col - 1] == '+';
}

// Padded to the full column width, so that whole calls are compared and K1A does not equal K1AB.
std::string CallKey() { return PadRight(Cut(gQso.CallField, kStationCallLength), kStationCallLength); }

// Band, time, the serial sent and the exchange received: the line of the
// dupe display and the call history.
std::string HistoryLine(const std::string& record) {
  std::string line;
  line += RecordColumn(record, kBand);
  line += ' ';
  line += RecordColumn(record, kHour);
  line += ':';
  line += RecordColumn(record, kMinute);
  line += "  ";
  line += RecordColumn(record, kSentExchange).substr(0, 3);
  line += "  ";
  line += RecordColumn(record, kRcvdExchange);
  return line;
}

// The panels write in their own windows and colours, so ShowPartialMatches and ShowCallHistory
// leave through here to give typing its colours and cursor back.
void BackToEntryLine() {
  Screen().TextBackground(Shell().TextColour);
  Screen().TextColor(Shell().PanelColour);
  PlaceEntryCursor();
}

}  // namespace

void ShowPartialMatches() {
  TextScreen& s = Screen();
  const std::string& call = gQso.CallField;

  OpenWindow(layout::kCallMark, Shell().TextColour, Shell().PanelColour);
  // Rows 19-20 carry the earlier contact of a dupe.
  const int top = Keyer().HelpShown ? 18 : 13;
  // DupeFlag still holds the previous pass's answer here, so the rows of an old dupe are wiped
  // even when the call has just been emptied. It must be read before it is reset below.
  const int bottom = call > "1" || gQso.DupeFlag ? 20 : 19;
  OpenWindow(56, top, 80, bottom, Shell().PanelColour, Shell().TextColour);

  const std::string key = CallKey();
  // Cleared ahead of the early return, so that Tab or Space cannot bring in a suggestion made for
  // a longer call.
  gQso.CompletionCall.clear();
  gQso.PrefillExchange.clear();

  if (call.size() < 2) {
    // An empty call field is a cleared entry: no dupe is left standing.
    if (call.empty()) gQso.DupeFlag = false;
    BackToEntryLine();
    return;
  }

  gQso.DupeFlag = false;
  const int band = TheSettings().band;
  int k = 0;
  const StationEntry* last = nullptr;
  for (const StationEntry& e : Stations().StationList) {
    if (!MatchesNearStart(e, call)) continue;
    // The length check makes sure that all four characters are there. Each later match overwrites
    // the value, which does no harm because it is kept only for a single match.
    if (e.size() >= kStationLocatorColumn + 3 && e[kStationLocatorColumn - 1] != ' ')
      gQso.PrefillExchange = e.substr(kStationLocatorColumn - 1, 4);
    last = &e;
    const bool worked = WorkedOnBand(e, band);
    // The dupe is found among all matches, not only the 24 shown.
    if (worked && std::string_view(e).substr(0, kStationCallLength) == key) gQso.DupeFlag = true;
    if (k < kShownMatches) {
      // Under the help nothing is drawn, but the match still counts, so completion works as usual.
      if (!Keyer().HelpShown) {
        // Columns fill downwards: the eleventh match (k = 10) goes to column 64, row 15.
        const int x = 56 + 8 * (k / kMatchRows);
        const int y = 13 + k % kMatchRows;
        SelectWindow(x, y, x + 8, y + 1);
        s.TextColor(worked ? 12 : Shell().TextColour);
        s.Write(std::string_view(e).substr(0, 8));
      }
      ++k;
    }
  }

  if (gQso.DupeFlag) {
    SelectWindow(56, 19, 80, 21);
    s.TextColor(kWhite);
    s.WriteLn(kHistoryHeading);
    // Searched from the newest record back, so the latest contact with the call is the one shown.
    for (int i = gQso.QsoCount; i >= 1; --i) {
      const std::string& r = QsoRecordAt(i);
      if (RecordColumn(r, kCall) == key) {
        s.Write(HistoryLine(r));
        break;
      }
    }
    SelectWindow(WiderByOne(layout::kCallMark));
    s.TextBackground(kRed);
    s.TextColor(kYellow);
    s.Write(" DUPE ");
  }

  if (k == 1 && last != nullptr) {
    const std::string_view text(*last);
    // Without a space find returns npos, and the minimum then takes the full call width.
    const std::string_view callPart = text.substr(0, std::min(text.find(' '), kStationCallLength));
    gQso.CompletionCall = std::string(callPart);
  } else {
    gQso.PrefillExchange.clear();
  }

  BackToEntryLine();
}

std::string QsoListLine(const std::string& record) {
  const std::string r = PadRight(record, kQsoRecordLength);
  std::string line;
  line.reserve(50);
  line += RecordColumn(r, kBand);
  line += ' ';
  line += RecordColumn(r, kMode);
  line += ' ';
  line += RecordColumn(r, kHour);
  line += ':';
  line += RecordColumn(r, kMinute);
  line += "    ";
  line += RecordColumn(r, kCall);
  line += ' ';
  line += RecordColumn(r, kSentExchange);
  line += ' ';
  line += RecordColumn(r, kRcvdExchange);
  line += ' ';
  line += RecordColumn(r, kPoints);
  line += ' ';
  line += RecordColumn(r, kNewField);
  return line;
}

void ShowQsoList() {
  constexpr int kRows = 7;
  OpenWindow(layout::kQsoList, Shell().PanelColour, Shell().TextColour);
  for (int row = 1; row <= kRows; ++row) {
    // With 10 contacts the rows show 4 to 10; with 3, rows 1 to 4 stay blank and the newest is
    // still at the bottom.
    const int i = gQso.QsoCount - kRows + row;
    if (i >= 1) WriteAt(1, row, QsoListLine(QsoRecordAt(i)));
  }
  Screen().TextBackground(Shell().TextColour);
  Screen().TextColor(Shell().PanelColour);
}

void ShowCallHistory() {
  const std::string key = CallKey();
  if (Keyer().HelpShown) {
    HideHelp();
    // The help reached into row 13, above the history's window.
    OpenWindow(56, 13, 80, 13, Shell().PanelColour, Shell().TextColour);
  }
  OpenWindow(layout::kCallHistory, Shell().PanelColour, kWhite);
  TextScreen& s = Screen();
  s.WriteLn(kHistoryHeading);
  for (int i = 1; i <= gQso.QsoCount; ++i) {
    const std::string& r = QsoRecordAt(i);
    // Older lines and the heading scroll away when there are many.
    if (RecordColumn(r, kCall) == key) s.WriteLn(HistoryLine(r));
  }
  // A change still pending would make the sending loop repaint the partial matches over the
  // history.
  gQso.CallChanged = false;
  BackToEntryLine();
}

void ResetWorkedData() {
  ClearScores();
  ForgetLoggedStations();
  RedrawFromHourZero();
}
