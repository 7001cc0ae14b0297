/*
 * Text passes byte by byte through Put, which wraps through NewLine, which in turn scrolls on the
 * window's bottom row. Window corners and cursor are absolute and 1-based, so array indexes
 * subtract one. Window homes the cursor and GotoXY refuses positions outside, so writes stay
 * inside the current window.
 */
#include "platform/text_screen.h"

#include <algorithm>

void TextScreen::Reset() {
  fg_ = 7;
  bg_ = 0;
  Window(1, 1, kScreenCols, kScreenRows);
  ClrScr();
}

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, kScreenCols);
  y2 = std::min(y2, kScreenRows);
  // Columns 70-90 have been clipped to 70-80 and are accepted; 85-90 have become 85-80 and are
  // refused.
  if (x1 > x2 || y1 > y2) return;
  winX1_ = x1;
  winY1_ = y1;
  winX2_ = x2;
  winY2_ = y2;
  curX_ = x1;
  curY_ = y1;
  ++version_;
}

void TextScreen::ClrScr() {
  const Cell blank{' ', Attr()};
  for (int r = winY1_; r <= winY2_; ++r)
    for (int c = winX1_; c <= winX2_; ++c) cells_[r - 1][c - 1] = blank;
  curX_ = winX1_;
  curY_ = winY1_;
  ++version_;
}

void TextScreen::ClrEol() {
  const Cell blank{' ', Attr()};
  for (int c = curX_; c <= winX2_; ++c) cells_[curY_ - 1][c - 1] = blank;
  ++version_;
}

void TextScreen::GotoXY(int x, int y) {
  const int ax = winX1_ + x - 1, ay = winY1_ + y - 1;
  if (x < 1 || y < 1 || ax > winX2_ || ay > winY2_) return;
  curX_ = ax;
  curY_ = ay;
  ++version_;
}

void TextScreen::ScrollUp() {
  // Going downwards, a row is overwritten only after it was copied up; cells_[r] is the row below
  // row r.
  for (int r = winY1_; r < winY2_; ++r)
    for (int c = winX1_; c <= winX2_; ++c) cells_[r - 1][c - 1] = cells_[r][c - 1];
  const Cell blank{' ', Attr()};
  for (int c = winX1_; c <= winX2_; ++c) cells_[winY2_ - 1][c - 1] = blank;
}

void TextScreen::NewLine() {
  curX_ = winX1_;
  if (curY_ < winY2_) {
    ++curY_;
  } else {
    ScrollUp();
  }
}

void TextScreen::Put(std::uint8_t ch) {
  cells_[curY_ - 1][curX_ - 1] = Cell{ch, Attr()};
  // The wrap comes with the character in the last column, not with the next one: WriteLn of
  // exactly 80 characters on the full screen moves down two rows.
  if (curX_ < winX2_) {
    ++curX_;
  } else {
    NewLine();
  }
}

void TextScreen::Write(std::string_view bytes) {
  for (char c : bytes) Put(static_cast<std::uint8_t>(c));
  ++version_;
}

void TextScreen::WriteLn(std::string_view bytes) {
  Write(bytes);
  NewLine();
  ++version_;
}

std::string TextScreen::RowText(int row) const {
  std::string s(kScreenCols, ' ');
  for (int c = 0; c < kScreenCols; ++c) s[c] = static_cast<char>(cells_[row - 1][c].ch);
  return s;
}
