// The stations list: the callsigns of likely participants read from
// Stns.lst at start-up, grown by every station logged that was not in it,
// with the locator each last sent and the bands it was worked on. Every
// entry is a 24-byte block of the heap budget.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "stations/stations_state.h"

inline constexpr int kMaxStations = 4500;
inline constexpr std::size_t kStationEntryBytes = 24;  // heap block of one entry
inline constexpr std::size_t kStationEntryLength = 21;
inline constexpr std::size_t kStationCallLength = 10;
// 1-based columns of an entry.
inline constexpr std::size_t kStationLocatorColumn = 11;  // 11-14
inline constexpr std::size_t kStationOriginColumn = 21;
inline constexpr std::size_t StationMarkColumn(int band) { return 14 + static_cast<std::size_t>(band); }

inline constexpr std::string_view kStationListFile = "Stns.lst";

// Entry i, 1-based.
const StationEntry& StationAt(int i);
// Exact lookup of a callsign blank-padded to 10 by bisection: the index of
// its entry, or 0 with insertAt set to the index a new entry takes.
int FindStation(std::string_view call, int* insertAt = nullptr);
// Inserts at index i (1..StationCount + 1), later entries moving up; false
// when the list is full or the heap has no block for it.
bool InsertStationAt(int i, StationEntry entry);
// Removes entry i and releases its block.
void RemoveStationAt(int i);
// Entry i takes the locator (its first four characters, blank-padded).
void SetStationLocator(int i, std::string_view locator);
// Entry i is marked worked on band 1..6.
void MarkStationWorked(int i, int band);
// Blanks the worked-on-band marks of every entry (a new contest day).
void ClearWorkedMarks();
// The entries added for logged stations leave the list, their blocks
// released; those read from the list file keep only their callsigns.
void ForgetLoggedStations();

// Start-up, once: the list from the text of Stns.lst, sorted, with the
// duplicates removed.
void BuildStationList(std::string_view text);
// The callsign of a uniformly drawn entry read from the file (entries added
// for logged stations are not drawn), cut before its first blank; empty when
// there is none.
std::string RandomStationCall();
