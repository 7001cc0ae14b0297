#include "stations/station_list.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "platform/text_lines.h"
#include "platform/text_util.h"
#include "stations/stations_data.h"

namespace {

// Only the first 22 characters of a line are read; the 22nd is dropped and
// the 21st becomes the origin mark.
StationEntry EntryFromLine(std::string_view line) {
  StationEntry e(line.substr(0, kStationOriginColumn - 1));
  e.resize(kStationEntryLength, ' ');
  // Calls are logged in capitals; one written in small letters would never
  // match a typed call, and the trainer could not key it.
  for (std::size_t i = 0; i < kStationCallLength; ++i) e[i] = UpCase(e[i]);
  e[kStationOriginColumn - 1] = '+';
  return e;
}

void SyncCount() { gStations.StationCount = static_cast<std::uint16_t>(gStations.StationList.size()); }

}  // namespace

const StationEntry& StationAt(int i) { return gStations.StationList[static_cast<std::size_t>(i - 1)]; }

int FindStation(std::string_view call, int* insertAt) {
  const std::string c = (std::string(call.substr(0, kStationCallLength)) + std::string(kStationCallLength, ' '))
                            .substr(0, kStationCallLength);
  const int count = gStations.StationCount;
  auto setInsert = [&](int at) {
    if (insertAt) *insertAt = at;
  };
  if (count == 0 || std::string_view(c) > std::string_view(StationAt(count))) {
    setInsert(count + 1);
    return 0;
  }
  int lo = 1, hi = count, mid = 1;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const std::string_view entry(StationAt(mid));
    if (entry.substr(0, kStationCallLength) == c) {
      setInsert(mid);
      return mid;
    }
    if (std::string_view(c) < entry) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  setInsert(std::string_view(c) > std::string_view(StationAt(mid)) ? mid + 1 : mid);
  return 0;
}

bool InsertStationAt(int i, StationEntry entry) {
  if (gStations.StationCount >= kMaxStations || i < 1 || i > gStations.StationCount + 1) return false;
  if (!Heap().Allocate(kStationEntryBytes)) return false;
  entry.resize(kStationEntryLength, ' ');
  gStations.StationList.insert(gStations.StationList.begin() + (i - 1), std::move(entry));
  SyncCount();
  return true;
}

void RemoveStationAt(int i) {
  if (i < 1 || i > gStations.StationCount) return;
  gStations.StationList.erase(gStations.StationList.begin() + (i - 1));
  Heap().Release(kStationEntryBytes);
  SyncCount();
}

void SetStationLocator(int i, std::string_view locator) {
  StationEntry& e = gStations.StationList[static_cast<std::size_t>(i - 1)];
  e.replace(kStationLocatorColumn - 1, 4, PadRight(Cut(locator, 4), 4));
}

void MarkStationWorked(int i, int band) {
  gStations.StationList[static_cast<std::size_t>(i - 1)][StationMarkColumn(band) - 1] = '+';
}

void ClearWorkedMarks() {
  for (StationEntry& e : gStations.StationList) {
    for (int b = 1; b <= 6; ++b) {
      const std::size_t col = StationMarkColumn(b);
      if (e.size() >= col) e[col - 1] = ' ';
    }
  }
}

void ForgetLoggedStations() {
  std::vector<StationEntry>& list = gStations.StationList;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    StationEntry& e = list[i];
    if (e.size() >= kStationOriginColumn && e[kStationOriginColumn - 1] == '+') {
      // A station of the list file keeps only its callsign.
      e.replace(kStationLocatorColumn - 1, 10, 10, ' ');
      if (kept != i) list[kept] = std::move(e);
      ++kept;
    } else {
      Heap().Release(kStationEntryBytes);
    }
  }
  list.resize(kept);
  gStations.StationCount = static_cast<std::uint16_t>(kept);
}

void BuildStationList(std::string_view text) {
  std::vector<StationEntry>& list = gStations.StationList;
  for (const std::string& line : SplitTextLines(text)) {
    if (list.size() >= static_cast<std::size_t>(kMaxStations)) break;
    if (Heap().LargestFreeBlock() < kStationEntryBytes || !Heap().Allocate(kStationEntryBytes)) break;
    list.push_back(EntryFromLine(line));
  }

  // Equal texts are identical, so any ascending sort gives the list the
  // exchange sort of old gave.
  std::sort(list.begin(), list.end());

  // Calls that agree in their first 8 characters are one station; the last
  // of them in sort order stays.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const bool sameAsNext = i + 1 < list.size() && list[i].compare(0, 8, list[i + 1], 0, 8) == 0;
    if (sameAsNext) {
      Heap().Release(kStationEntryBytes);
    } else {
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
  }
  list.resize(kept);
  SyncCount();
}

std::string RandomStationCall() {
  // Only the participants of the file call: a station added because it was
  // logged may be a call the operator miscopied, which nobody has.
  auto fromFile = [](const StationEntry& e) { return e.size() >= kStationOriginColumn && e[kStationOriginColumn - 1] == '+'; };
  const std::vector<StationEntry>& list = gStations.StationList;
  const auto count = std::count_if(list.begin(), list.end(), fromFile);
  if (count == 0) return {};
  int k = Sys().random->Below(static_cast<int>(count));
  for (const StationEntry& e : list) {
    if (!fromFile(e) || k-- > 0) continue;
    const std::string call = e.substr(0, kStationCallLength);
    return call.substr(0, call.find(' '));
  }
  return {};
}
