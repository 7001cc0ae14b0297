// The CW messages: Texts.lst read into the 25 message slots at start-up, the
// on-screen editor of the twenty function-key messages that writes the file
// back, and the sender that expands a message's macros and keys it.
#pragma once

#include <string>
#include <string_view>

// Fills the message slots from Texts.lst; without the file a notice waits
// for a key (Alt+X ends the program) and every slot stays empty.
void ReadMessageFile();
// Alt+T: edits slots 1..20 on screen and rewrites Texts.lst.
void EditMessages();
// The text of message slot 1..25 (empty outside).
std::string_view MessageSlot(int slot);
// Sends a message in CW in the live modes: PTT on with its lead time, "$"
// the own call, "#" the sent exchange with cut numbers, "@" the other call,
// "%" a pause, "+" and "-" six steps faster or slower, spaces (with
// half-baud sending the faster speed after them); with poll, keys pressed
// meanwhile are handled. Switches to CQ on TEST or WSEM and to S&P on DE.
// PTT goes off at the end unless a queued request will send next.
void SendText(std::string_view text, bool poll);
// Sends message slot 1..25 with keys handled meanwhile (in a phone run, the
// voice keyer plays its recording).
void SendSlot(int slot);
// The speed was stepped while a message is keyed: the rest of it follows
// the new speed (and its half-baud speed) from the next dot unit on.
void FollowSpeedChange();
// The exchange "#" sends: the sent exchange (or, with an empty entry line,
// the last contact's) with the cut-number letters and a pause mark between
// its number and a following letter, at most 8 characters.
std::string CutExchange();
