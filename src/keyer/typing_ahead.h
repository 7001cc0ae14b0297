// Typing ahead while a contact is closed: operators start typing the next
// caller while TU goes out. From the moment a key closes a complete contact
// ("+", "-", "=", the closing Enter of the VOLA style, or one of them queued
// during sending) until the contact is logged or the close has failed, the
// keys that edit the entry line are held back, so the contact is logged as it
// stood; the entry line then types them, in order, into the next contact (or
// into this one when it was not logged).
#pragma once

#include <cstdint>

// Request codes of PendingKey that close a contact when carried out.
bool IsClosingRequest(std::uint8_t request);
// A closing key: the contact in the entry line (when its call and exchange
// are filled in) is fixed. queued: the key only left a request, which a
// later request may replace; the close carried out takes it over.
void BeginClosing(bool queued);
// The close is over: not logged, or logged and written.
void EndClosing();
// Ends a close begun by a queued request that was carried out without
// closing (an Enter that turned out to be the first step, a call refused),
// unless a closing request waits again.
void EndStaleClosing();
// After a key pressed during sending that may have replaced the queued
// request (before is PendingKey as it was): a closing request begins a
// close; one replaced by another request ends it.
void NoteRequestChange(std::uint8_t before);
// A key read while a message is keyed or the trainer's station answers (a
// character, upper-cased, or the scan code of an extended key): held back,
// true, when it edits the entry line while a contact is being closed or
// earlier keys still wait.
bool HoldKey(bool extended, std::uint8_t code);
// For the entry line, before it reads a key: the oldest held key, once the
// close is over; false when none waits.
bool TakeHeldKey(bool& extended, std::uint8_t& code);
