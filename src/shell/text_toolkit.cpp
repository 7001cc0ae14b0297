/*
 * Draws the shell's windows, frames, key caps and flags on the shared text screen. Windows are
 * given in screen columns and rows, but text positions count from the window selected last. That
 * window and its colours stay in force: DrawFrame, DrawKeyCap and WriteAt rely on the caller's
 * choice, while the key bar, the flags and the about box leave their own behind.
 */
#include "shell/text_toolkit.h"

#include <string>

#include "platform/cp866.h"
#include "platform/platform.h"
#include "shell/shell_data.h"

void OpenWindow(int x1, int y1, int x2, int y2, int background, int foreground) {
  TextScreen& s = Screen();
  s.Window(x1, y1, x2, y2);
  s.TextBackground(background);
  s.TextColor(foreground);
  s.ClrScr();
}

void SelectWindow(int x1, int y1, int x2, int y2) { Screen().Window(x1, y1, x2, y2); }

void OpenWindow(const Rect& r, int background, int foreground) {
  OpenWindow(r.x1, r.y1, r.x2, r.y2, background, foreground);
}

void SelectWindow(const Rect& r) { SelectWindow(r.x1, r.y1, r.x2, r.y2); }

void SetColours(int background, int foreground) {
  Screen().TextBackground(background);
  Screen().TextColor(foreground);
}

void WriteAt(int x, int y, std::string_view text) {
  Screen().GotoXY(x, y);
  Screen().Write(text);
}

void RestoreScreen() { OpenWindow(1, 1, 80, 25, kBlack, gShell.TextColour); }

void DrawFrame(int x1, int y1, int x2, int y2, int colour) {
  TextScreen& s = Screen();
  s.TextColor(colour);
  // The guard keeps a narrow box from asking for a negative count; x1 = 11 and x2 = 29 give 17
  // characters between the corners.
  const std::string top = "\xC9" + std::string(x2 > x1 + 1 ? x2 - x1 - 1 : 0, '\xCD') + "\xB8";
  const std::string bottom = "\xD3" + std::string(x2 > x1 + 1 ? x2 - x1 - 1 : 0, '\xC4') + "\xD9";
  WriteAt(x1, y1, top);
  for (int y = y1 + 1; y < y2; ++y) {
    WriteAt(x1, y, "\xBA");
    WriteAt(x2, y, "\xB3");
  }
  WriteAt(x1, y2, bottom);
}

void DrawKeyCap(int width) {
  TextScreen& s = Screen();
  const std::string w(static_cast<std::size_t>(width), ' ');
  s.WriteLn("\xD5" + std::string(static_cast<std::size_t>(width), '\xCD') + "\xB8");
  s.WriteLn("\xB3" + w + "\xB3");
  // Write, not WriteLn: a line end on the last row of a three-row window would scroll the cap.
  s.Write("\xC0" + std::string(static_cast<std::size_t>(width), '\xC4') + "\xD9");
}

void DrawFunctionKeyBar() {
  struct Cap {
    int x;
    const char* name;
    const char* label;
  };
  static constexpr Cap kCaps[11] = {
      {9, "F1", "BCEM"},  {14, "F2", " NR"},   {19, "F3", " TU"},   {24, "F4", " DE"},
      {31, "F5", " STN"}, {36, "F6", "CL ?"},  {41, "F7", "NR ?"},  {46, "F8", " BFR"},
      {53, "F9", "BCEM"}, {58, "F10", "AUTO"}, {2, "Esc", "STOP"}};
  OpenWindow(layout::kFunctionKeyBar, gShell.BarColour, kCyan);
  for (const Cap& cap : kCaps) {
    // One column wider than the six-column cap, so the last corner does not wrap. F1 fills columns
    // 9 to 14 and F2 starts at 14, so F2's left side replaces F1's right one.
    SelectWindow(cap.x, 23, cap.x + 6, 25);
    DrawKeyCap(4);
    WriteAt(2, 1, cap.name);
    WriteAt(2, 2, cap.label);
  }
}

void Beep() {
  Sys().speaker->Sound(444);
  DelayMs(50);
  Sys().speaker->NoSound();
}

namespace {
void DrawFlagRows(int blocks) {
  // Twelve blocks fill the window's width; the fourth row lets the cursor wrap after the third
  // stripe without scrolling.
  SelectWindow(1, 1, 12, 4);
  static constexpr int kColours[3] = {15, 9, 12};
  for (int row = 0; row < 3; ++row) {
    Screen().GotoXY(1, row + 1);
    Screen().TextColor(kColours[row]);
    Screen().Write(std::string(static_cast<std::size_t>(blocks), '\xDB'));
  }
}
}  // namespace

void DrawFlag() {
  DrawFlagRows(12);
  Screen().TextBackground(gShell.BarColour);
}

void DrawSmallFlag() { DrawFlagRows(10); }

void ShowAboutBox() {
  RestoreScreen();
  Sys().speaker->NoSound();
  OpenWindow(3, 2, 80, 25, gShell.PanelColour, kRed);
  SelectWindow(51, 2, 80, 5);
  DrawFrame(11, 1, 29, 3, kLightCyan);
  // The first credit line runs through the frame and keeps its sides; the
  // second sits on its bottom edge.
  WriteAt(1, 2, "  Contest \xBA   ");
  // These 13 characters take columns 15 to 27, so the bar written next lands on column 29, the
  // frame's right side.
  Screen().Write("ТАМРОД logger"_cp866);
  Screen().Write(" \xB3");
  WriteAt(13, 3, " Linux 1.0 ");
  DrawFlag();
}
