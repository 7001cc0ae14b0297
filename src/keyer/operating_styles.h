// The operating styles: calling CQ or search and pounce, the VOLA and MIRO
// entry styles, the senders and the serial number of the sent exchange.
#pragma once

// Sets the CQ mode and, in the VOLA style, shows it.
void SetCqMode(bool on);
// The style box at the right of the function-key bar.
void ShowEntryStyle();
// Whether the keyboard sender or the function keys send.
void ShowSenderMode(bool on);
// Raises (+1) or lowers (-1) the serial number within 1..9999, or leaves it
// (0); rebuilds the sent exchange from it and the own locator, and shows it
// in the entry line when asked.
void StepSerial(int direction, bool show);
