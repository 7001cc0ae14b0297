// Drawing operations built on the window model: coloured windows, the
// screen restore, box frames, function-key caps and bar, the beep, the flag
// emblems and the about box.
#pragma once

#include <string_view>

#include "shell/screen_layout.h"

// Makes the rectangle the current window with these colours and clears it.
void OpenWindow(int x1, int y1, int x2, int y2, int background, int foreground);
void OpenWindow(const Rect& r, int background, int foreground);
// Selects the rectangle as the current window without clearing it.
void SelectWindow(int x1, int y1, int x2, int y2);
void SelectWindow(const Rect& r);
// The colours the next text of the current window is written in.
void SetColours(int background, int foreground);
// Writes text at a position of the current window.
void WriteAt(int x, int y, std::string_view text);
// Black, cleared full screen with light grey text.
void RestoreScreen();
// A box at coordinates relative to the current window: double lines on the
// top and left, single on the right and bottom. The colour stays set.
void DrawFrame(int x1, int y1, int x2, int y2, int colour);
void DrawKeyCap(int width);
void DrawFunctionKeyBar();
// 444 Hz for 50 ms: refused input and automatic corrections.
void Beep();
void DrawFlag();
void DrawSmallFlag();
void ShowAboutBox();
