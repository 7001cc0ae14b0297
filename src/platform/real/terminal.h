// The terminal: the tty in raw mode (no echo, no flow control, no signal
// keys, so Ctrl+S, Ctrl+C and Ctrl+Break reach the program as keys) and an
// ncursesw screen that renders the 80 x 25 cell buffer. Input is not read
// through ncurses: the keyboard reads the tty itself and decodes the bytes.
//
// One terminal per process: the fatal-signal handlers restore it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text_screen.h"

struct screen;  // ncurses

class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes over the tty: input on inFd, output on outFd, with the terminal
  // type of TERM unless one is given. False with a reason when it cannot.
  bool Open(int inFd, int outFd, std::string* error, const char* termType = nullptr);
  // Gives the terminal back as it was found; harmless when not open.
  void Close();
  bool IsOpen() const { return open_; }

  // Draws the screen when it changed since the last draw (or everything,
  // after a resize).
  void Render(const TextScreen& screen);

  // Becomes readable when the terminal was resized; call HandleResize then.
  int ResizeFd() const;
  void HandleResize();
  // Smaller than 80 x 25: the terminal shows a message instead of the screen.
  bool TooSmall() const { return tooSmall_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int InputFd() const { return inFd_; }

 private:
  void SetUpColours();
  void DrawTooSmall();

  bool open_ = false;
  int inFd_ = -1, outFd_ = -1;
  int rows_ = 0, cols_ = 0;
  bool tooSmall_ = false;
  bool redrawAll_ = true;
  bool askedForModifiedKeys_ = false;
  std::uint64_t drawnVersion_ = 0;
  int cursorRow_ = -1, cursorCol_ = -1;
  std::array<std::array<Cell, kScreenCols>, kScreenRows> shown_{};
  std::array<short, 256> pairOf_{};
  std::array<unsigned, 256> attrsOf_{};
  std::array<wchar_t, 256> glyphOf_{};
  struct screen* screen_ = nullptr;
  std::FILE* outFile_ = nullptr;
  std::FILE* inFile_ = nullptr;
};

// The message shown while the terminal is too small.
std::string TooSmallMessage(int cols, int rows);
