// The operating styles: calling CQ or search and pounce, the VOLA and MIRO
// entry styles, the sending keys of the entry line with the contact's
// bookkeeping (CwState, ExchangeStep), the requests queued while a message
// is keyed, and the editor of the sent serial number. Their marks on the
// screen are the keyer's panels (keyer/keyer_panels).
#pragma once

#include <cstdint>
#include <optional>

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
// The extended key (its scan code) of the one above: requests queued, the
// cursor keys, Del, Alt+W and the speed keys; any other key of the key map
// waits for the end of the sending.
void SendingExtendedKey(std::uint8_t scan);
// A character of the one above (upper-cased): its entry-line action, or it
// waits for the end of the sending when only the key map acts on it.
void SendingCharacterKey(std::uint8_t up);
// After a key pressed while something sounds (before: PendingKey as it was):
// the close it began or ended, the name of a request it left, the mark.
void NoteSendingKey(bool extended, std::uint8_t code, std::uint8_t before);
// A character typed while a message, the automatic CQ or a simulated
// station sounds: held for the next contact while one is closed, else
// taken as SendingCharacterKey takes it and noted. The key upper-cased;
// nothing when it was held.
std::optional<std::uint8_t> TakeCharacterWhileSounding(std::uint8_t c);
// Carries out the requests queued during sending (CW) and lets the trainer
// answer (TRAINING), before the entry line waits for a key. Returns early
// when a contact is to be logged, and before the trainer answers when a key
// waits for the end of the sending (the entry line carries it out first).
void ProcessPendingSends();

// A key pressed while something sounds that the sending does not take but
// the key map carries out (Alt+X, Alt+S, Shift+Tab, Alt+V...): it waits for
// the end of the sending, behind any kept before it, and the first waiting
// is shown on the CW status line. True when it was kept.
bool KeepKeyForAfterSending(bool extended, std::uint8_t code);
// The oldest key kept, for the entry line once the sending is over; false
// when none waits.
bool TakeWaitingKey(bool& extended, std::uint8_t& code);
