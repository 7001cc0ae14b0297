/*
 * Checks the export of a contest log to ADIF, from the parsing of the log text to the file written
 * beside the log. Most tests start from the same log text: ReadLogForAdif turns it into a
 * LogForAdif, a test may alter a field of that, and AdifText renders it with a stamp. The rules
 * for band, frequency, contest id and file name are also tried on their own. The last two tests
 * use the fake file system of a Scenario, where WriteAdifFile does the whole job and
 * DefaultAdifLog picks the log to export.
 */
#include "logfile/adif_export.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/cp866.h"
#include "support/scenario.h"

namespace {

// A log as tamrod writes it: CP866 title and QTH, a real frequency on one
// line, a band-7 line, phone, a line without a locator, a line whose time
// cannot be read and one that ends before the callsign.
const std::string kLog = std::string("START-OF-LOG: 2.0\r\n"
                                     "CREATED-BY: VELKOR software\r\n"
                                     "CONTEST: ") +
                         std::string("ТАМРОД"_cp866) +
                         "\r\n"
                         "CALLSIGN: RA3ABC\r\n"
                         "QTH: " +
                         std::string("Москва"_cp866) +
                         "\r\n"
                         "SECTION (QTH-loc): KO85\r\n"
                         "OP1: Ivan\r\n"
                         "     FREQ MODE DATE      UTC  MYCALL        SENT       CALL          RCVD     PTS LOC   DISTANCE\r\n"
                         "QSO: 14000 CW 2026-12-22 2355 RA3ABC        001KO85    UA3AAA        001KO86   31  KO     111 km\r\n"
                         "QSO:  7025 CW 2026-12-23 0002 RA3ABC        002KO85    UA1BBB/P      017KO59   31  KO     571 km\r\n"
                         "QSO: 00000 PH 2026-12-23 0010 RA3ABC        003KO85    UA9XYZ        599        -       17762 km\r\n"
                         "QSO:  3500 CW 2026-12-23 00:1 RA3ABC        004KO85    RK3AWL        005LO02   31  LO     424 km\r\n"
                         "QSO:  3500 CW 2026-12-23 0020 RA3ABC        005KO85\r\n"
                         "END-OF-LOG:\r\n"
                         "Sum:      4    124    120\r\n";

// A fixed version and creation time keep the expected text independent of the clock and the build.
const AdifStamp kStamp{"1.2.3", "20261223 123456"};

TEST(AdifExport, TheLogBecomesAHeaderAndOneRecordPerContact) {
  const LogForAdif log = ReadLogForAdif(kLog);
  EXPECT_EQ(log.title, std::string("ТАМРОД"_cp866));
  EXPECT_EQ(log.ownCall, "RA3ABC");
  EXPECT_EQ(log.locator, "KO85");
  EXPECT_EQ(log.firstOperator, "Ivan");
  // Five QSO lines go in; the one at 0020 stops after the sent exchange, so it has no call and
  // gives no contact.
  ASSERT_EQ(log.contacts.size(), 4u);
  // A time that cannot be read is the one of the contact before.
  EXPECT_EQ(log.contacts[3].time, "0010");

  // The number in each tag is the length of its value, so a changed value needs a changed number
  // too. GRIDSQUARE comes from the received exchange, 001KO86 giving KO86, not from the two
  // letters of the LOC column; 599 holds no locator, so the field is left out. Column 00000
  // likewise gives neither BAND nor FREQ.
  EXPECT_EQ(AdifText(log, kStamp),
            "ADIF export of the ТАМРОД log of RA3ABC, by tamrod\r\n"
            "<ADIF_VER:5>3.1.4\r\n"
            "<PROGRAMID:6>tamrod\r\n"
            "<PROGRAMVERSION:5>1.2.3\r\n"
            "<CREATED_TIMESTAMP:15>20261223 123456\r\n"
            "<EOH>\r\n"
            "<CALL:6>UA3AAA <QSO_DATE:8>20261222 <TIME_ON:4>2355 <BAND:3>20m <MODE:2>CW "
            "<STX_STRING:7>001KO85 <SRX_STRING:7>001KO86 <GRIDSQUARE:4>KO86 <MY_GRIDSQUARE:4>KO85 "
            "<STATION_CALLSIGN:6>RA3ABC <OPERATOR:6>RA3ABC <CONTEST_ID:6>TAMROD <EOR>\r\n"
            "<CALL:8>UA1BBB/P <QSO_DATE:8>20261223 <TIME_ON:4>0002 <BAND:3>40m <MODE:2>CW <FREQ:5>7.025 "
            "<STX_STRING:7>002KO85 <SRX_STRING:7>017KO59 <GRIDSQUARE:4>KO59 <MY_GRIDSQUARE:4>KO85 "
            "<STATION_CALLSIGN:6>RA3ABC <OPERATOR:6>RA3ABC <CONTEST_ID:6>TAMROD <EOR>\r\n"
            "<CALL:6>UA9XYZ <QSO_DATE:8>20261223 <TIME_ON:4>0010 <MODE:3>SSB "
            "<STX_STRING:7>003KO85 <SRX_STRING:3>599 <MY_GRIDSQUARE:4>KO85 "
            "<STATION_CALLSIGN:6>RA3ABC <OPERATOR:6>RA3ABC <CONTEST_ID:6>TAMROD <EOR>\r\n"
            "<CALL:6>RK3AWL <QSO_DATE:8>20261223 <TIME_ON:4>0010 <BAND:3>80m <MODE:2>CW "
            "<STX_STRING:7>004KO85 <SRX_STRING:7>005LO02 <GRIDSQUARE:4>LO02 <MY_GRIDSQUARE:4>KO85 "
            "<STATION_CALLSIGN:6>RA3ABC <OPERATOR:6>RA3ABC <CONTEST_ID:6>TAMROD <EOR>\r\n");
}

// Only the header's free text may carry letters beyond ASCII, and those in
// UTF-8; a stray CP866 byte in a call is no byte of the file.
TEST(AdifExport, NoCp866ByteIsLeft) {
  LogForAdif log = ReadLogForAdif(kLog);
  // The letter is one byte in CP866 and becomes one question mark, so the length of the call stays
  // 5.
  log.contacts[0].call = "UA3" + std::string("Ж"_cp866) + "A";
  const std::string text = AdifText(log, kStamp);
  EXPECT_NE(text.find("<CALL:5>UA3?A "), std::string::npos);
  // The body starts after the first line, the only one that may hold UTF-8.
  const std::string body = text.substr(text.find('\n') + 1);
  // Without the cast a high byte would be negative where char is signed, and would pass the
  // comparison.
  for (char c : body) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << body;
  // The cut is made before the line feed, so the carriage return stays in the text compared.
  EXPECT_EQ(cp866::FromUtf8(text.substr(0, text.find('\n'))),
            std::string("ADIF export of the ТАМРОД log of RA3ABC, by tamrod\r"_cp866));
}

TEST(AdifExport, BandAndFrequencyFromTheFrequencyColumn) {
  struct Case {
    const char* column;
    const char* band;
    const char* freq;  // MHz; empty where the column is only the band
  };
  // A band's nominal value, such as 14000, gives no frequency, while 14025 gives 14.025. The band
  // is found by range: 10115 is in 30m, but 14400 is above 20m and keeps only its frequency.
  // Decimals are carried over, 7025.5 becoming 7.0255, and text with two points gives nothing.
  const Case cases[] = {
      {"1810", "160m", ""},   {"3500", "80m", ""},          {"7000", "40m", ""},     {"14000", "20m", ""},
      {"21000", "15m", ""},   {"28000", "10m", ""},         {"00000", "", ""},       {"14025", "20m", "14.025"},
      {"7025.5", "40m", "7.0255"}, {"3650.125", "80m", "3.650125"}, {"28500", "10m", "28.500"},
      {"10115", "30m", "10.115"}, {"14400", "", "14.400"}, {"abc", "", ""},         {"14.0.25", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(AdifBand(c.column), c.band);
    EXPECT_EQ(AdifFrequency(c.column), c.freq);
  }
}

TEST(AdifExport, ContestIdIsTheTitleInLatinLetters) {
  // A run of spaces and punctuation becomes one hyphen and none is left at the end: the comma and
  // space before the third word give one, the closing mark none. One letter may become several, as
  // in SHCHUKA. A title with nothing usable falls back to TAMROD.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("ТАМРОД"_cp866), "TAMROD"},
      {std::string("ТАМРОД-2024 cw"_cp866), "TAMROD-2024-CW"},
      {std::string("Кубок  Щука, ёж!"_cp866), "KUBOK-SHCHUKA-EZH"},
      {"", "TAMROD"},
      {"***", "TAMROD"},
  };
  for (const auto& [title, id] : cases) EXPECT_EQ(AdifContestId(title), id) << id;
}

// An operator named by call is the OPERATOR; a name is not a call, and the
// station's call stands in.
TEST(AdifExport, OperatorIsTheFirstOperatorWhenThatIsACall) {
  LogForAdif log = ReadLogForAdif(kLog);
  // With one contact left, the text has a single OPERATOR field for the searches below to find.
  log.contacts.resize(1);
  log.firstOperator = "UA3DEF";
  EXPECT_NE(AdifText(log, kStamp).find("<OPERATOR:6>UA3DEF "), std::string::npos);
  log.firstOperator = "Ivan Petrov";
  EXPECT_NE(AdifText(log, kStamp).find("<OPERATOR:6>RA3ABC "), std::string::npos);
}

TEST(AdifExport, FileBesideTheLogUnderTheLogsName) {
  Scenario sc;
  // This start time is what the CREATED_TIMESTAMP checked below is made from.
  sc.fake.clock.SetStart({2026, 12, 23}, {12, 34, 56, 0});
  // The log is stored in lower case and asked for in upper case, so it must be found whatever the
  // case.
  sc.fake.files.Put("ra3abc.cbr", kLog);
  sc.fake.files.Put("RA3ABC.ADI", "old export");
  const AdifResult r = WriteAdifFile("RA3ABC.CBR");
  ASSERT_TRUE(r.written) << r.error;
  EXPECT_EQ(r.contacts, 4);
  // The old export, in whatever letter case, is the file replaced.
  EXPECT_EQ(r.adifName, "RA3ABC.ADI");
  const std::string text = sc.fake.files.Get("RA3ABC.ADI").value_or("");
  EXPECT_NE(text.find("<CREATED_TIMESTAMP:15>20261223 123456\r\n"), std::string::npos) << text;
  // Just the log and the export remain: no second file with the extension in lower case, and no
  // temporary one.
  EXPECT_EQ(sc.fake.files.Names().size(), 2u);

  // The extension is replaced, or added where the log's name has none.
  EXPECT_EQ(AdifFileName("RA3ABC.LOG"), "RA3ABC.adi");
  EXPECT_EQ(AdifFileName("UA1-P"), "UA1-P.adi");
  EXPECT_EQ(WriteAdifFile("UA9XYZ.CBR").error, "UA9XYZ.CBR: no such log");
}

TEST(AdifExport, TheDefaultLogIsTheOneOfTheSettingsCall) {
  struct Case {
    const char* ini;  // empty: no Tamrod.ini
    const char* logName;
    const char* found;
  };
  // The call is the second line of the settings, and its slash becomes a hyphen in the file name.
  // Both extensions are accepted, and the name comes back as it is stored. Another station's log
  // is not taken, nor is any log when the call or the settings file is absent.
  const Case cases[] = {
      {"TEST\r\nRA3ABC\r\n", "RA3ABC.CBR", "RA3ABC.CBR"},
      {"TEST\r\nRA3ABC\r\n", "ra3abc.log", "ra3abc.log"},
      {"TEST\r\nUA1ABC/P\r\n", "UA1ABC-P.CBR", "UA1ABC-P.CBR"},
      {"TEST\r\nRA3ABC\r\n", "UA9XYZ.CBR", ""},
      {"TEST\r\n", "RA3ABC.CBR", ""},
      {"", "RA3ABC.CBR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + c.logName);
    // A new Scenario for each case keeps the files of one case from being found in the next.
    Scenario sc;
    if (*c.ini) sc.fake.files.Put("Tamrod.ini", c.ini);
    sc.fake.files.Put(c.logName, kLog);
    std::string why;
    EXPECT_EQ(DefaultAdifLog(&why), c.found);
    // A reason must be given exactly when no log is found.
    EXPECT_EQ(why.empty(), *c.found != 0) << why;
  }
}

}  // namespace
