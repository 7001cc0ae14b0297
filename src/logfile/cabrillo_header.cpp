/*
 * Builds the header text of a contest log from the current settings and hands it to an output file
 * that the caller has already opened. HeaderFieldsText makes the block of labelled fields, and
 * LogHeaderText puts it between two opening lines and a column caption. Each write passes the
 * finished text in one call and returns its status unhandled.
 */
#include "logfile/cabrillo_header.h"

#include "setup/setup_state.h"

namespace {
void Line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}
}  // namespace

int TimeEntryHours(int category) {
  // The range test relies on the numeric order of the category constants, so reordering them
  // changes the hours.
  return (category >= kSohb && category <= kYouthMultiOp) || category == kTwoOpMultiOp ? 4 : 8;
}

std::string HeaderFieldsText() {
  const ContestSettings& s = TheSettings();
  std::string out;
  Line(out, "CONTEST: " + s.contestTitle);
  Line(out, "CALLSIGN: " + s.ownCall);
  Line(out, "QTH: " + s.qth);
  Line(out, "SECTION (QTH-loc): " + s.locator);
  Line(out, "CATEGORY1: " + s.categoryText + " " + s.powerText);
  Line(out, "CATEGORY2: ");
  Line(out, "TIME ENTRY: " + std::to_string(TimeEntryHours(s.category)) + " hours");
  Line(out, "CLAIMED QSO TOTAL: ");
  Line(out, "CLUB: " + s.club);
  for (int i = 0; i < 3; ++i) Line(out, "OP" + std::to_string(i + 1) + ": " + s.operatorNames[i]);
  for (int i = 0; i < 3; ++i) Line(out, "ADDRESS: " + s.addressLines[i]);
  Line(out, "E-MAIL: " + s.email);
  Line(out, "EQUIPMENT:");
  Line(out, "ANTENNAE:");
  Line(out, "SOAPBOX:");
  return out;
}

std::string LogHeaderText() {
  std::string out;
  Line(out, "START-OF-LOG: 2.0");
  Line(out, "CREATED-BY: VELKOR software");
  out += HeaderFieldsText();
  Line(out,
       "     FREQ MODE DATE      UTC  MYCALL        SENT       CALL          RCVD     PTS LOC   DISTANCE");
  return out;
}

IoStatus WriteHeaderFields(OutputFile& file) { return file.Write(HeaderFieldsText()); }
IoStatus WriteLogHeader(OutputFile& file) { return file.Write(LogHeaderText()); }
