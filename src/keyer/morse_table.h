// The table of Morse patterns: which entry a character has and the
// patterns of the Latin and Cyrillic characters in KeyerData's MorseTable.
#pragma once

// The MorseTable entry of a CP866 character, or 0 when it has none.
int MorseEntry(unsigned char c);
// Fills MorseTable; run once at start-up.
void BuildMorseTable();
