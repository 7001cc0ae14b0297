// The log in ADIF 3.1.4 for a logbook: CALL.adi beside the log, written at
// every quit and by `tamrod --adif`. The export reads the log file itself,
// so it holds every contact the log holds and needs nothing else (the log
// of another folder or of last year converts the same way). Field values
// are plain ASCII, as ADIF's ADI form has them; the header's free text is
// UTF-8, never CP866.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One contact as its QSO line in the log carries it.
struct LoggedContact {
  std::string frequency;  // the frequency column as written: a band's text or kHz
  int mode = 1;           // an Emission: 1 CW, 2 PH
  std::string date;       // YYYY-MM-DD
  std::string time;       // HHMM
  std::string ownCall, call;
  std::string sent, rcvd;  // the exchanges: serial number and locator
};

// What the export takes from a log file: the header's contest title, call,
// locator and first operator, and every contact.
struct LogForAdif {
  std::string title;  // CP866
  std::string ownCall, locator, firstOperator;
  std::vector<LoggedContact> contacts;
};

// The log file's text, read as the start-up reads a log back: every line
// holding "QSO:" that reaches the callsign is a contact; a time that cannot
// be read is the one of the contact before.
LogForAdif ReadLogForAdif(std::string_view logText);

struct AdifStamp {
  std::string programVersion;  // "1.0.0"
  std::string created;         // "YYYYMMDD HHMMSS", UTC
};

// The ADIF file's text, CR LF line ends: the header, then one record per
// contact with CALL, QSO_DATE, TIME_ON, BAND, MODE (CW, SSB), FREQ (only
// where the log carries a real frequency), STX_STRING, SRX_STRING,
// GRIDSQUARE, MY_GRIDSQUARE, STATION_CALLSIGN, OPERATOR and CONTEST_ID; a
// field the log has no usable value for is left out.
std::string AdifText(const LogForAdif& log, const AdifStamp& stamp);

// Pieces of a record, also for tests: the ADIF band of a frequency column
// ("20m"; empty when none), the frequency in MHz when the column is a real
// frequency rather than a band's text ("14.025"; else empty), and the
// contest id made from the title ("TAMROD").
std::string AdifBand(std::string_view frequency);
std::string AdifFrequency(std::string_view frequency);
std::string AdifContestId(std::string_view title);

// "RA3ABC.CBR" gives "RA3ABC.adi": the log's name with its extension
// replaced.
std::string AdifFileName(std::string_view logName);

struct AdifResult {
  bool written = false;
  std::string adifName;  // as FullName gives it
  int contacts = 0;
  std::string error;  // why it was not written
};

// Reads the log (a name in the folder of Sys().files) and writes its ADIF
// file beside it: under a temporary name first, renamed over the old one
// when complete, so an old export is never left half overwritten.
AdifResult WriteAdifFile(std::string_view logName);

// The log `tamrod --adif` converts when none is named: the one of the
// callsign in Tamrod.ini (".CBR", else an older ".LOG"); empty, with the
// reason in why, when there is none.
std::string DefaultAdifLog(std::string* why);
