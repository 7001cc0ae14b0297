// The QSO record and the in-memory log: the record's fixed columns, the band
// and mode tables, and the operations that add, remove and change records.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kMaxQsos = 4000;
inline constexpr std::size_t kQsoRecordBytes = 56;  // heap block of one record
inline constexpr std::size_t kQsoRecordLength = 49;

// Index = band number 1..7 (index 0 unused).
inline constexpr std::array<std::string_view, 8> BandLabel = {"", "1.8", "3.5", "7  ", "14 ", "21 ", "28 ", "00 "};
inline constexpr std::array<std::string_view, 8> BandFrequencyText = {
    "", " 1810", " 3500", " 7000", "14000", "21000", "28000", "00000"};
// Index = emission mode 1 CW, 2 PH.
inline constexpr std::array<std::string_view, 3> ModeLabel = {"", "CW", "PH"};

// Columns of a record (1-based first column, width).
struct QsoColumn {
  std::size_t first, width;
};
inline constexpr QsoColumn kDate{1, 10}, kBand{11, 3}, kMode{14, 2}, kHour{16, 2}, kMinute{18, 2},
    kCall{20, 10}, kSentExchange{30, 8}, kRcvdExchange{38, 8}, kPoints{46, 2}, kNewField{48, 2};
// After the 49 columns a record may carry the frequency column of its QSO
// line, when that is an actual frequency ("14025") rather than the band's
// own text; records without it are exactly 49 characters.
inline constexpr QsoColumn kFrequency{50, 7};
inline constexpr std::size_t kQsoRecordMaxLength = kQsoRecordLength + kFrequency.width;

// The text of a column of a record (blank-padded as stored).
std::string_view RecordColumn(const std::string& record, QsoColumn column);

// The band 1..6 whose label the record's band column holds, 7 when none.
int RecordBand(const std::string& record);

// Record i, 1-based (1 = the oldest).
const std::string& QsoRecordAt(int i);

// Builds a record from the QSO being registered and appends it: date,
// band, mode, time, call, sent and received exchange, points and new field.
// Does nothing when the log is full or the heap has no room for a record.
void AppendQsoRecord(std::string_view date);
// Appends a ready record text.
void AppendRecordText(std::string_view text);
// Puts a ready record text in at position i (1..QsoCount + 1), the later
// records moving down one.
void InsertRecordText(int i, std::string_view text);
// Moves the last record into the undelete buffer.
void RemoveLastQso();
// Removes record i, closes the gap and keeps the record and its place in
// the undelete buffer.
void RemoveQso(int i);
// Overwrites columns 11-45 of record i, keeping the date and columns 46-49.
void ReplaceQsoColumns(int i, std::string_view columns11to45);
// Overwrites the points and the new field of record i (columns 46-49, each
// cut or blank-padded to 2).
void ReplaceQsoScore(int i, std::string_view points, std::string_view field);
// Every record leaves the in-memory log, its heap block released.
void ReleaseQsoLog();
