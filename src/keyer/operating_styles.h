// The operating styles: calling CQ or search and pounce, the VOLA and MIRO
// entry styles, the sending keys of the entry line with the contact's
// bookkeeping (CwState, ExchangeStep), the requests queued while a message
// is keyed, and the serial number of the sent exchange.
#pragma once

#include <cstdint>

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
// Alt+N: the sent number typed over in the entry line; the digits before
// the first letter become the serial number.
void EditSerial();

// F1 to F9 in the entry line (n = 1..9): the slot and the bookkeeping.
void FunctionKeyAction(int n);
// Ins and Down arrow: the call and exchange (or the duplicate answer), then
// the exchange field.
void InsAction();
// Enter: in the VOLA style the message that fits the contact, logged at the
// right moment; in the MIRO style only the field movement and the logging.
void EnterKey();
// "+": the TU message in CW, then in every mode a complete contact is
// logged.
void PlusKey();
// "-": the TU message with the exchange; a logged contact ends the run.
void MinusKey();
// "\": asks for a repeat.
void BackslashKey();
// The double quote and the apostrophe: the understood sign.
void QuoteKey();
// "*": half-baud sending on or off, shown in the status line.
void ToggleHalfBaud();

// One key read while a message is keyed: characters through the key table,
// the function keys, Ins and Down queued as requests, the cursor keys, Del,
// Alt+W and the speed keys at once.
void HandleSendingKey();
// Alt+W or Ctrl+W while something is sounding: both fields emptied (the
// sending goes on), and in training the simulated station ended.
void ClearEntryWhileSending();
// The extended key (its scan code) of the one above: requests queued, the
// cursor keys, Del, Alt+W and the speed keys.
void SendingExtendedKey(std::uint8_t scan);
// Carries out the requests queued during sending (CW) and lets the trainer
// answer (TRAINING), before the entry line waits for a key. Returns early
// when a contact is to be logged.
void ProcessPendingSends();
