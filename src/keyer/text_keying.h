// Sending through a keyer that takes text (a keyer chip, a keying daemon,
// the rig's keyer). The message sender expands messages and macros as for
// the keying lines; here each character is handed over as soon as the
// keyer is at most one (two where it does not report its progress) behind,
// so that a call corrected during sending and Esc still act at once. While
// it waits for room the keyboard is watched as between dot units. The
// program's sidetone follows its own estimate of the keyer's timing.
#pragma once

// The keyer the selected port stands for can be handed characters now
// (within a message: and was not lost earlier in it).
bool TextKeyerSends();
// The start of a message (or of a character of the keyboard sender): whether
// it goes to the keyer; a keyer that is back is used again from here.
bool TextKeyerTakes();
// Hands entry 1..89 over at the message's CurrentStep (poll: keys pressed
// meanwhile go to the sending-time key handler). False when the keyer was
// lost before the character could be handed over: the caller then times it
// itself.
bool TextKeyCharacter(int entry, bool poll);
// The same at speedIndex without looking at the keyboard (keyboard sender).
bool TextKeyBareCharacter(int entry);
// A word space (also the pause mark: the keyer's gap after a character
// and its word space are six units and seven).
void TextWordSpace(bool poll);
// The start of a message sent to the keyer: the speed is given with its
// first character.
void TextMessageStart();
// Waits until the keyer has sent everything handed over, or until
// keepGoing (when given) says a queued request follows at once.
void TextFinish(bool poll, bool (*keepGoing)() = nullptr);
// The keyer's lead time after the PTT delay changed.
void TextKeyerLead();
// Reads the keyer's reports and shows on the status line when it is lost
// and when it is back; run with the clock tick.
void ServiceTextKeyer();
