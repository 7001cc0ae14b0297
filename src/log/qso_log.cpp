/*
 * Keeps the logged contacts as fixed-column text records in gQso.QsoLog, numbered from 1. New
 * records pass RoomForRecord and then Insert, which takes a heap block for each; removal gives the
 * block back. Both set QsoCount from the size of the list, so the two stay equal. Edits in place
 * pad the record first, so that the columns exist.
 */
#include "log/qso_log.h"

#include <algorithm>

#include "log/qso_data.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"

std::string_view RecordColumn(const std::string& record, QsoColumn column) {
  // Columns count from 1. A record ending before the column gives an empty view, where substr
  // could throw. The view points into the record and must not outlive it.
  if (record.size() < column.first) return {};
  return std::string_view(record).substr(column.first - 1, column.width);
}

int RecordBand(const std::string& record) {
  const std::string_view label = RecordColumn(record, kBand);
  for (int b = 1; b <= kContestBands; ++b)
    if (label.starts_with(BandLabel[static_cast<std::size_t>(b)])) return b;
  return kNoBand;
}

// No range check: i must be 1 to QsoCount. Inserting or removing a contact can invalidate the
// reference.
const std::string& QsoRecordAt(int i) { return gQso.QsoLog[static_cast<std::size_t>(i - 1)]; }

namespace {
// The record to change in place, padded to its whole length first.
std::string& PaddedRecord(int i) {
  std::string& r = gQso.QsoLog[static_cast<std::size_t>(i - 1)];
  if (r.size() < kQsoRecordLength) r = PadRight(r, kQsoRecordLength);
  return r;
}

bool RoomForRecord() {
  return gQso.QsoCount < kMaxQsos && Heap().LargestFreeBlock() >= kQsoRecordBytes;
}

void Insert(std::size_t at, std::string text) {
  Heap().Allocate(kQsoRecordBytes);
  text.resize(std::min(text.size(), kQsoRecordMaxLength));
  // A position past the end is pulled back to it: with 10 contacts, offset 19 becomes 10 and the
  // record is appended.
  gQso.QsoLog.insert(gQso.QsoLog.begin() + static_cast<std::ptrdiff_t>(std::min(at, gQso.QsoLog.size())),
                     std::move(text));
  gQso.QsoCount = static_cast<int>(gQso.QsoLog.size());
}

void Append(std::string text) { Insert(gQso.QsoLog.size(), std::move(text)); }
}  // namespace

void AppendQsoRecord(std::string_view date) {
  if (!RoomForRecord()) return;
  const ContestSettings& s = TheSettings();
  const int band = ValidBand(s.band);
  const int mode = s.emissionMode == kCw ? kCw : kPhone;
  std::string r;
  r.reserve(kQsoRecordLength);
  r += date;
  r += BandLabel[band];
  r += ModeLabel[mode];
  r += gQso.HourText;
  r += gQso.MinuteText;
  // Nothing is padded here, so the texts must come at full column width. The call takes 10; a bare
  // six-letter call would shift everything after it four columns left.
  r += gQso.CallField;
  r += s.sentExchange;
  r += gQso.ExchangeField;
  r += gQso.PointsText;
  r += gQso.NewFieldText;
  Append(std::move(r));
}

void AppendRecordText(std::string_view text) {
  if (!RoomForRecord()) return;
  Append(std::string(text));
}

void InsertRecordText(int i, std::string_view text) {
  if (!RoomForRecord() || i < 1) return;
  Insert(static_cast<std::size_t>(i - 1), std::string(text));
}

void RemoveLastQso() { RemoveQso(gQso.QsoCount); }

void RemoveQso(int i) {
  if (i < 1 || i > gQso.QsoCount) return;
  // Copied before the erase, while the record still exists. One contact is held, so a further
  // removal replaces it.
  gQso.UndeleteBuffer = QsoRecordAt(i);
  gQso.UndeletePosition = i;
  gQso.QsoLog.erase(gQso.QsoLog.begin() + (i - 1));
  Heap().Release(kQsoRecordBytes);
  gQso.QsoCount = static_cast<int>(gQso.QsoLog.size());
}

void ReplaceQsoColumns(int i, std::string_view columns11to45) {
  if (i < 1 || i > gQso.QsoCount) return;
  std::string& r = PaddedRecord(i);
  // Exactly 35 characters (3 band, 2 mode, 4 time, 10 call, 8 sent, 8 received), or the points and
  // new field behind them would move.
  const std::string middle = PadRight(columns11to45.substr(0, 35), 35);
  r.replace(10, 35, middle);
}

void ReplaceQsoScore(int i, std::string_view points, std::string_view field) {
  std::string& r = PaddedRecord(i);
  r.replace(kPoints.first - 1, 2, PadRight(Cut(points, 2), 2));
  r.replace(kNewField.first - 1, 2, PadRight(Cut(field, 2), 2));
}

void ReleaseQsoLog() {
  // One release for each record, counted before the list is cleared; the undelete buffer is left
  // alone.
  for (std::size_t i = 0; i < gQso.QsoLog.size(); ++i) Heap().Release(kQsoRecordBytes);
  gQso.QsoLog.clear();
  gQso.QsoCount = 0;
}
