// The QSO line of the log file: its fixed columns as written, and the
// token-wise reader that turns a line of an existing log back into the
// values of a contact. Points, field and distance are never read: they are
// recomputed whenever a line is registered.
#pragma once

#include <string>
#include <string_view>

// The three ways a QSO is registered: logged live, read back from the log
// at start-up, or registered again from its record when the log is
// rewritten after an edit.
enum class RegisterForm { kLive, kReadBack, kRewrite };

// The values of one contact as the registration has prepared them.
struct QsoLineValues {
  int band = 7;          // 1..7
  int mode = 1;          // an Emission: 1 CW, 2 PH
  std::string date;      // YYYY-MM-DD
  std::string hour = "00", minute = "00";
  std::string call;      // padded to 10
  std::string sent;      // as the registration left it, at most 8
  std::string rcvd;      // normalised, 8
  // The frequency column when it is an actual frequency ("14025", " 3512")
  // rather than the band's own text; empty: the band's text.
  std::string frequency;
};

// A read-back line longer than this is cut.
inline constexpr std::size_t kQsoLineMaxRead = 102;

// The line without the distance (at most 102 characters): frequency text,
// mode, date, time, own call, sent exchange, call, received exchange, then
// PointsText and NewFieldText.
std::string QsoLineText(const QsoLineValues& q);
// The 49-column record of the contact, every field padded to its width.
std::string QsoRecordText(const QsoLineValues& q);
// The rest of the line: the distance to the locator in whole kilometres,
// right-aligned in 8, " km" and the line end.
std::string DistanceText(std::string_view locator);

// The line of the contact, and its record in memory: appended in the live
// and read-back forms (while the log has room; otherwise the contact is
// counted as held only in the file), or, in the rewrite form, points and
// field columns of record recordIndex replaced.
std::string FormatQsoLine(RegisterForm form, const QsoLineValues& q, int recordIndex = 0);

// The band of a frequency in whole kHz: 1..6 inside 1800-2000, 3500-3800,
// 7000-7200, 14000-14350, 21000-21450 and 28000-29700 kHz, 7 outside them.
// The log file, the editor and the rig all take the band from this.
int BandFromKhz(long long khz);
// The band of a frequency column: blanks, then the whole kHz (a fraction
// after them is passed over); 7 for a frequency outside every band and for
// a text that is no number.
int BandFromFrequencyText(std::string_view text);
// Whole kHz right-aligned in the five characters of the column: " 1834",
// "14025".
std::string FrequencyText(long long khz);
// The frequency column the QSO line of a record carries: the actual
// frequency kept with it while it lies in the record's band (an edited band
// gives up the frequency of the old one), else the band's own text.
std::string RecordFrequencyText(const std::string& record);
// Drops the leading run of non-blanks and the blanks after it.
void SkipToken(std::string& line);

// The columns of a QSO line of a log as the read-back takes them, without
// touching any state.
struct QsoLineFields {
  std::string frequency;         // right-aligned in 5; a fraction kept up to 7
  int mode = 2;                  // an Emission: 1 CW (the column begins with "C"), 2 PH
  std::string date;              // the next 10 characters
  std::string time;              // HHMM, empty when it cannot be read
  std::string ownCall;
  std::string sent, rcvd;        // digits and locator letters, at most 8
  std::string call;              // up to 10, to the first blank
  bool hasCall = false;          // false: the line ends before the callsign
};
QsoLineFields SplitQsoLine(std::string_view line);
