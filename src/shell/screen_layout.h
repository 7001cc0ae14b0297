// The layout of the main screen, named once: the rectangles its drawing
// uses (1-based columns and rows of the 80 x 25 screen, both corners
// inside) and the sixteen colours of the text screen.
#pragma once

#include <cstdint>

// The colours of a cell, as the text screen numbers them (the background
// takes 0..7).
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

struct Rect {
  int x1, y1, x2, y2;
};

// The rectangle one column wider on the right: text that fills the
// rectangle is written in it, so that its last character does not wrap
// the line and scroll the window.
constexpr Rect WiderByOne(Rect r) { return Rect{r.x1, r.y1, r.x2 + 1, r.y2}; }

namespace layout {

// Row 1: the title bar.
inline constexpr Rect kTitleBar{1, 1, 80, 1};
// Rows 2-22: the panels under the title bar.
inline constexpr Rect kPanels{2, 2, 80, 22};

// Row 21, the entry line: band, callsign, sent exchange, received exchange
// and the mark of the callsign (DUPE, CALL?).
inline constexpr Rect kEntryLine{3, 21, 54, 21};
inline constexpr Rect kBandField{4, 21, 7, 21};
inline constexpr Rect kCallField{20, 21, 30, 21};
inline constexpr Rect kSentExchange{31, 21, 39, 21};
inline constexpr Rect kExchangeField{40, 21, 48, 21};
inline constexpr Rect kCallMark{49, 21, 54, 21};

// The QSO list above the entry line: the last seven contacts.
inline constexpr Rect kQsoList{4, 14, 54, 20};
// The same rows with the list's left margin, for notices over the list.
inline constexpr Rect kQsoListArea{3, 14, 54, 20};

// The right-hand column, from the top: the score table (rows 2-12), or the
// help over it (rows 2-17); the earlier contacts of the call typed (rows
// 14-20, under the row 13 that the help reaches into).
inline constexpr Rect kScorePanel{56, 2, 80, 12};
inline constexpr Rect kHelpPanel{56, 2, 80, 17};
inline constexpr Rect kCallHistoryArea{56, 13, 80, 20};
inline constexpr Rect kCallHistory{56, 14, 80, 20};
// The right-hand column: the distance of the last contact (row 20) and
// the two status lines (rows 21 and 22) beside the entry line.
inline constexpr Rect kDistance{56, 20, 80, 20};
inline constexpr Rect kStatusLines{56, 21, 80, 22};
inline constexpr Rect kStatusLine{56, 21, 80, 21};
// The status line's notes and one-line panels (speed, PTT lead, pauses).
inline constexpr Rect kStatusNote{60, 21, 80, 21};
// The status line's editing panels (the speed typed, the letters sent for
// 0, 1 and 9).
inline constexpr Rect kStatusPanel{57, 21, 80, 21};
// The second status line: the sender's label (FuncKeys sender, TX -> F2).
inline constexpr Rect kSenderLine{57, 22, 80, 22};

// Rows 23-25: the function-key bar; inside it, the entry style (VOLA or
// MIRO) and the CQ or Search mark of VOLA.
inline constexpr Rect kFunctionKeyBar{1, 23, 80, 25};
inline constexpr Rect kEntryStyle{65, 23, 78, 25};
inline constexpr Rect kCqMark{68, 24, 74, 24};

}  // namespace layout
