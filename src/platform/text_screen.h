// The 80 x 25 text screen as a buffer of cells, with the window model every
// panel draws through: one current window, a cursor relative to it, the
// current colours, clearing, and writing with wrap and scroll. Program logic
// draws only here; a terminal backend renders the buffer, tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  // background in the high nibble, foreground low
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  TextScreen() { Reset(); }

  // Black, cleared full screen with light grey text; full-screen window.
  void Reset();

  // Makes (x1,y1)-(x2,y2) in absolute coordinates the current window and
  // puts the cursor at its (1,1). Corners outside the screen are clipped;
  // a rectangle that is empty after clipping leaves the window unchanged.
  void Window(int x1, int y1, int x2, int y2);
  void TextColor(int fg) { fg_ = static_cast<std::uint8_t>(fg & 0x0F); }
  void TextBackground(int bg) { bg_ = static_cast<std::uint8_t>(bg & 0x07); }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

  // Fills the window with blanks in the current background; cursor to (1,1).
  void ClrScr();
  // Blanks from the cursor to the right edge of the window.
  void ClrEol();
  // Cursor relative to the window; positions outside it are ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return curX_ - winX1_ + 1; }
  int WhereY() const { return curY_ - winY1_ + 1; }

  // Writes bytes as glyphs (control codes included) at the cursor; wraps at
  // the right edge and scrolls the window when a wrap passes the bottom row.
  void Write(std::string_view bytes);
  void Write(char c) { Put(static_cast<std::uint8_t>(c)); }
  // Writes the text, then a line end (column 1 of the next row, scrolling on
  // the bottom row).
  void WriteLn(std::string_view bytes = {});

  // Absolute 1-based access for renderers and tests.
  const Cell& At(int col, int row) const { return cells_[row - 1][col - 1]; }
  // The characters of one row (absolute) as CP866 bytes.
  std::string RowText(int row) const;
  // The absolute cursor position.
  int CursorCol() const { return curX_; }
  int CursorRow() const { return curY_; }
  int WinX1() const { return winX1_; }
  int WinY1() const { return winY1_; }
  int WinX2() const { return winX2_; }
  int WinY2() const { return winY2_; }
  // Raised by every change of cells or cursor: renderers draw when it moved.
  std::uint64_t Version() const { return version_; }

 private:
  void Put(std::uint8_t ch);
  void NewLine();
  void ScrollUp();
  std::uint8_t Attr() const { return static_cast<std::uint8_t>((bg_ << 4) | fg_); }

  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};
  int winX1_ = 1, winY1_ = 1, winX2_ = kScreenCols, winY2_ = kScreenRows;
  int curX_ = 1, curY_ = 1;
  std::uint8_t fg_ = 7, bg_ = 0;
  std::uint64_t version_ = 0;
};
