// The registration of a logged contact: it is counted, the station is
// marked worked on the band, the contact is scored and kept in the
// in-memory log.
#pragma once

// Bracket the registration of a live contact: the log file is open for
// appending between them.
void OpenLogForAppend();
void CloseLog();
// Registers the contact in the entry line (the live registration): pads the
// call and the sent exchange, normalises the received exchange, counts the
// contact per band, per minute and in the band changes, marks and scores
// it, and appends its record.
void CommitQso();
