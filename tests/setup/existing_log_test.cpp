/*
 * Checks CheckExistingLog, which looks for the log of the own call and either reads its header
 * back into the settings or asks whether to go on without one. A test starts a Scenario, fills its
 * fake files and keyboard, sets the call or loads the settings file, and then examines the
 * settings, the screen and gSetup.state. The call must be known before CheckExistingLog runs,
 * since it names the log. The settings are global, and the tests rely on a new Scenario to bring
 * back their defaults.
 */
#include <gtest/gtest.h>

#include "logfile/cabrillo_header.h"
#include "platform/cp866.h"
#include "setup/settings_file.h"
#include "setup/setup_data.h"
#include "support/scenario.h"

namespace {

// Loading these five lines sets marks 1, 2, 3, 4, 5, 7, 12 and 13. Marks 6, 8 and 9 have to come
// from the log header, and CheckExistingLog sets 10 and 11 with or without a log.
const std::string kFullIni = "TEST\r\nRA3ABC\r\n3111011\r\n001KO85\r\nT1914040100\r\n";

std::string Marks() {
  std::string marks;
  for (int i = 1; i <= 13; ++i)
    if (gSetup.state.RestoreMarks[static_cast<std::size_t>(i)]) marks += std::to_string(i) + " ";
  return marks;
}

// The values the header scan may set, in one line.
std::string Restored() {
  const ContestSettings& s = Settings();
  return "title=" + s.contestTitle + " call=" + s.ownCall + " loc=" + s.locator + " qth=" + s.qth +
         " club=" + s.club + " op=" + s.operatorNames[0] + "," + s.operatorNames[1] + "," +
         s.operatorNames[2] + " mail=" + s.email + " addr=" + s.addressLines[0] + "," + s.addressLines[1] +
         "," + s.addressLines[2] + " marks=" + Marks();
}

// substr counts from 0 and the screen from 1, so this is columns 16 to 60, where the prompt is
// written.
std::string MessageLine() { return Screen().RowText(kMessageRow).substr(15, 45); }

// Enter, or Y in either case, accepts the missing log. In "nN x\r" four keys are read and dropped
// before Enter answers; in "\rY" Enter answers and the Y stays for the next reader.
TEST(CheckExistingLog, NoLogAsksAndStartsTheSerialAgain) {
  const struct {
    std::string keys;
    std::size_t left;  // keys not read
  } cases[] = {
      {"\r", 0}, {"Y", 0}, {"y", 0}, {"nN x\r", 0}, {"\rY", 1},
  };
  for (const auto& c : cases) {
    Scenario sc;
    Settings().ownCall = "RA3ABC";
    Settings().sentExchange = "123KO85";
    sc.Type(c.keys);
    const RunResult r = sc.RunPart([] { CheckExistingLog(); });
    EXPECT_FALSE(r.exited) << c.keys;
    EXPECT_EQ(sc.fake.keyboard.Pending(), c.left) << c.keys;
    // The whole exchange is replaced, locator included: 123KO85 becomes 001, not 001KO85.
    EXPECT_EQ(Settings().sentExchange, "001") << c.keys;
    EXPECT_FALSE(gSetup.state.logExists);
    EXPECT_EQ(gSetup.state.foundLogName, "");
    EXPECT_EQ(Marks(), "10 11 ");
    EXPECT_EQ(MessageLine(), std::string(45, ' ')) << c.keys;
    EXPECT_TRUE(sc.fake.files.Names().empty());  // nothing is created
  }
}

TEST(CheckExistingLog, PromptOnTheMessageLineIgnoresOtherKeys) {
  Scenario sc;
  Settings().ownCall = "UA3ABC/P";
  sc.Type("n").Ext(key::kF1).Ext(key::kAltQ);
  // The three keys run out without an answer and RunPart comes back with exited false, so the
  // prompt can be examined while it still stands.
  const RunResult r = sc.RunPart([] { CheckExistingLog(); });
  EXPECT_FALSE(r.exited);  // still waiting for the answer
  EXPECT_EQ(sc.fake.keyboard.Pending(), 0u);
  EXPECT_EQ(sc.Text(16, kMessageRow, 45), "UA3ABC/P log is not found. OK?               ");
  EXPECT_EQ(sc.Text(1, kMessageRow, 15), std::string(15, ' '));
  EXPECT_EQ(sc.Fg(16, kMessageRow), 15);
  EXPECT_EQ(sc.Bg(16, kMessageRow), 1);
  // The prompt starts in column 16 and has 30 characters with this call, 8 for UA3ABC/P and 22 for
  // the rest, so the cursor waits in column 46, right behind the question mark.
  EXPECT_EQ(Screen().CursorCol(), 16 + 30);
}

TEST(CheckExistingLog, AltXLeavesWithARestoredScreen) {
  Scenario sc;
  Settings().ownCall = "RA3ABC";
  sc.Type("n").Alt('x').Type("\r");
  const RunResult r = sc.RunPart([] { CheckExistingLog(); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(sc.Row(kMessageRow), std::string(80, ' '));
  EXPECT_EQ(Screen().At(16, kMessageRow).attr, 0x07);
  EXPECT_EQ(sc.fake.keyboard.Pending(), 1u);
}

TEST(CheckExistingLog, HeaderOfTheLastRunGivesThePreviousSetup) {
  std::string log;
  {
    Scenario sc;
    ContestSettings& s = Settings();
    s.contestTitle = "TAMROD CUP";
    s.ownCall = "RA3ABC";
    s.qth = "Moscow, MO-12";
    s.locator = "KO85";
    s.club = "Radio club";
    s.operatorNames = {"Ivan Petrov", "Petr Ivanov", ""};
    s.addressLines = {"Lenina 1", "Moscow", "Russia"};
    s.email = "op@example.org";
    // LogHeaderText works from the current settings, so the text must be taken before this
    // Scenario ends. The QSO line closes the header, and the QTH line behind it must not count.
    log = LogHeaderText() +
          "QSO:  7000 CW 2026-12-22 1200 RA3ABC        001KO85    UA3XYZ        001KO86   1       42\r\n"
          "QTH: never read\r\n";
  }
  Scenario sc;
  sc.fake.files.Put("Tamrod.ini", kFullIni);
  // The call is in upper case and the file name is not: the search ignores case, and foundLogName
  // gets the spelling of the file.
  sc.fake.files.Put("ra3abc.cbr", log);
  LoadSettingsFile();
  Settings().ownCall = "RA3ABC";
  const RunResult r = sc.RunPart([] { CheckExistingLog(); });
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(Restored(),
            "title=TAMROD CUP call=RA3ABC loc=KO85 qth=Moscow, MO-12 club=Radio club op=Ivan Petrov,Petr Ivanov,"
            " mail=op@example.org addr=Lenina 1,Moscow,Russia marks=1 2 3 4 5 6 7 8 9 10 11 12 13 ");
  EXPECT_TRUE(gSetup.state.logExists);
  EXPECT_EQ(gSetup.state.foundLogName, "ra3abc.cbr");
  EXPECT_TRUE(gSetup.state.previousSetupAvailable);
  EXPECT_EQ(Settings().sentExchange, "001KO85");  // kept when the log exists
  EXPECT_EQ(MessageLine(), std::string(45, ' '));
  EXPECT_EQ(sc.Bg(16, kMessageRow), 1);
}

TEST(CheckExistingLog, FullLengthValuesComeBackWhole) {
  // The labels of the header come in front of the values, so a value of the
  // field's full length makes a line longer than the field.
  const std::string qth = std::string("Москва, Северный р-н, RDA MO-25 "_cp866) + std::string(62, 'q');
  std::string log;
  {
    Scenario sc;
    ContestSettings& s = Settings();
    s.ownCall = "RA3ABC";
    s.contestTitle = std::string(44, 'T');
    // CP866 has one byte per character, so the part in front takes 32 bytes and the cut to 62
    // leaves 30 of the q's.
    s.qth = qth.substr(0, 62);
    s.club = std::string(62, 'c');
    s.operatorNames = {std::string(62, 'o'), std::string(61, 'p'), ""};
    s.addressLines = {std::string(62, 'a'), "", ""};
    s.email = std::string(62, 'm');
    log = LogHeaderText();
  }
  Scenario sc;
  sc.fake.files.Put("RA3ABC.CBR", log);
  Settings().ownCall = "RA3ABC";
  CheckExistingLog();
  const ContestSettings& s = Settings();
  EXPECT_EQ(s.contestTitle, std::string(44, 'T'));
  EXPECT_EQ(s.qth, qth.substr(0, 62));
  EXPECT_EQ(s.club, std::string(62, 'c'));
  EXPECT_EQ(s.operatorNames[0], std::string(62, 'o'));
  EXPECT_EQ(s.operatorNames[1], std::string(61, 'p'));
  EXPECT_EQ(s.addressLines[0], std::string(62, 'a'));
  EXPECT_EQ(s.email, std::string(62, 'm'));
}

// The flag needs the eight marks of the settings file together with place, name and address from
// the header. In the last two cases the one-character title A is refused on loading; without a
// CONTEST line its mark stays off, while CONTEST: CUP supplies it and the flag becomes true.
TEST(CheckExistingLog, PreviousSetupNeedsQthNameAndAddressFromTheLog) {
  const std::string header = "QTH: Moscow\r\nOP1: Ivan\r\nADDRESS: Lenina 1\r\n";
  const struct {
    std::string ini, header;
    bool available;
  } cases[] = {
      {kFullIni, header, true},
      {kFullIni, "QTH: Moscow\r\nOP1: Ivan\r\n", false},
      {kFullIni, "QTH: Moscow\r\nADDRESS: Lenina 1\r\n", false},
      {kFullIni, "OP1: Ivan\r\nADDRESS: Lenina 1\r\n", false},
      {"A\r\nRA3ABC\r\n3111011\r\n001KO85\r\nT1914040100\r\n", header, false},  // title not from the file
      {"A\r\nRA3ABC\r\n3111011\r\n001KO85\r\nT1914040100\r\n", "CONTEST: CUP\r\n" + header, true},
  };
  for (const auto& c : cases) {
    Scenario sc;
    sc.fake.files.Put("Tamrod.ini", c.ini);
    sc.fake.files.Put("RA3ABC.CBR", c.header);
    // This must come first: it fetches the call that leads CheckExistingLog to RA3ABC.CBR.
    LoadSettingsFile();
    CheckExistingLog();
    EXPECT_EQ(gSetup.state.previousSetupAvailable, c.available) << c.header;
  }
}

// The first two cases lie on both sides of the least lengths: 2 characters for QTH and club, 3 for
// title, operator, e-mail and address, 4 for call and locator. A shorter value leaves the setting
// as it was. A longer locator is cut, so KO85XX gives KO85. Club and e-mail have no effect on the
// marks.
TEST(CheckExistingLog, HeaderLineRules) {
  // Title and call are set by hand before the scan, which does not mark them. This text with marks
  // 10 and 11 alone therefore means that nothing in the header was accepted.
  const std::string base = "title=T call=RA3ABC loc= qth= club= op=,, mail= addr=,,";
  // Without a colon the value starts at the second character: OPERATOR gives PERATOR, and SECTION
  // gives ECTION, cut to ECTI. QTHX sets nothing, nor does the (QTH-loc) of a SECTION line set the
  // place, because that test wants QTH directly followed by a colon.
  const struct {
    std::string header, restored;
  } cases[] = {
      {"CONTEST: AB\r\nCALLSIGN: UA3\r\nSECTION (QTH-loc): KO8\r\nQTH: M\r\nCLUB: C\r\nOP1: Li\r\n"
       "E-MAIL: a@\r\nADDRESS: No\r\n",
       base + " marks=10 11 "},
      {"CONTEST: ABC\r\nCALLSIGN: UA3A\r\nSECTION (QTH-loc): KO85XX\r\nQTH: Mo\r\nCLUB: Cl\r\nOP1: Lee\r\n"
       "E-MAIL: a@b\r\nADDRESS: Abc\r\n",
       "title=ABC call=UA3A loc=KO85 qth=Mo club=Cl op=Lee,, mail=a@b addr=Abc,, marks=1 3 6 7 8 9 10 11 "},
      // A damaged callsign is no call: it would name the new log.
      {"CALLSIGN: UA\x1b" "3AB\r\n", base + " marks=10 11 "},
      {"CALLSIGN: ua3abc/p r\r\n", "title=T call=UA3ABC/P loc= qth= club= op=,, mail= addr=,, marks=3 10 11 "},
      // Four names or addresses: three are taken; short ones are passed over.
      {"OP1: Ann\r\nOP2: Li\r\nOP3: Bob\r\nOP4: Cid\r\nOP5: Dan\r\n",
       "title=T call=RA3ABC loc= qth= club= op=Ann,Bob,Cid mail= addr=,, marks=8 10 11 "},
      {"ADDRESS: One\r\nADDRESS: \r\nADDRESS: Two\r\nADDRESS: Six\r\nADDRESS: Ten\r\n",
       "title=T call=RA3ABC loc= qth= club= op=,, mail= addr=One,Two,Six marks=9 10 11 "},
      // Trailing blanks go first; the character after the colon is skipped
      // whatever it is.
      {"QTH: A     \r\nCLUB:Xabc   \r\n", "title=T call=RA3ABC loc= qth= club=abc op=,, mail= addr=,, marks=10 11 "},
      // The first QSO line ends the header: it is itself examined (the value
      // starts after its first colon), nothing after it is.
      {"QSO: 7000 QTH: in line\r\nOP1: Later\r\n",
       "title=T call=RA3ABC loc= qth=7000 QTH: in line club= op=,, mail= addr=,, marks=6 10 11 "},
      // One line may answer several tests.
      {"CONTEST: QTH: X\r\n", "title=QTH: X call=RA3ABC loc= qth=QTH: X club= op=,, mail= addr=,, marks=1 6 10 11 "},
      {"CLUB: E-MAIL: ADDRESS: long one\r\n",
       "title=T call=RA3ABC loc= qth= club=E-MAIL: ADDRESS: long one op=,, mail=E-MAIL: ADDRESS: long one "
       "addr=E-MAIL: ADDRESS: long one,, marks=9 10 11 "},
      // Lines without colons, CR-only and LF-only line ends.
      {"QTHX\rOPERATOR\nSECTION\r", "title=T call=RA3ABC loc=ECTI qth= club= op=PERATOR,, mail= addr=,, marks=7 8 10 11 "},
  };
  for (const auto& c : cases) {
    Scenario sc;
    Settings().contestTitle = "T";
    Settings().ownCall = "RA3ABC";
    sc.fake.files.Put("RA3ABC.CBR", c.header);
    CheckExistingLog();
    EXPECT_EQ(Restored(), c.restored) << c.header;
  }
}

TEST(CheckExistingLog, LongAndOddLinesOfTheHeader) {
  Scenario sc;
  Settings().ownCall = "RA3ABC";
  // The length 8 keeps the NUL and the B behind it, which a plain literal would lose. The split
  // after \x1A is needed because C is a hex digit and would join the escape. Ctrl+Z (0x1A) ends
  // the text, so the CLUB line is not seen.
  sc.fake.files.Put("RA3ABC.CBR", "QTH: " + std::string(5000, 'x') + "\r\n" + std::string("OP1: A\0B", 8) +
                                      "\r\n\x1A" "CLUB: after the end\r\n");
  CheckExistingLog();
  EXPECT_EQ(Settings().qth, std::string(62, 'x'));  // cut to the field, not to the line
  EXPECT_EQ(Settings().operatorNames[0], std::string("A\0B", 3));
  EXPECT_EQ(Settings().club, "");
}

TEST(CheckExistingLog, CbrBeforeLogAndTheBaseNameOfTheCall) {
  {
    Scenario sc;
    Settings().ownCall = "UA3ABC/P";
    sc.fake.files.Put("UA3ABC-P.LOG", "QTH: Old\r\n");
    CheckExistingLog();
    EXPECT_TRUE(gSetup.state.logExists);
    EXPECT_EQ(gSetup.state.foundLogName, "UA3ABC-P.LOG");
    EXPECT_EQ(Settings().qth, "Old");
    // Run again for another call without a log: the earlier find is gone.
    Settings().ownCall = "RA3ABC";
    sc.Type("\r");
    CheckExistingLog();
    EXPECT_FALSE(gSetup.state.logExists);
    EXPECT_EQ(gSetup.state.foundLogName, "");
  }
  {
    Scenario sc;
    Settings().ownCall = "RA3ABCDEFG";
    // The call has ten characters and the base name only eight, so both files belong to it and the
    // CBR wins.
    sc.fake.files.Put("RA3ABCDE.LOG", "QTH: Old\r\n");
    sc.fake.files.Put("RA3ABCDE.CBR", "QTH: New\r\n");
    CheckExistingLog();
    EXPECT_EQ(gSetup.state.foundLogName, "RA3ABCDE.CBR");
    EXPECT_EQ(Settings().qth, "New");
  }
}

TEST(CheckExistingLog, UnreadableLogStopsTheProgram) {
  // Taking it for a missing log would let the new log replace it.
  Scenario sc;
  Settings().ownCall = "RA3ABC";
  sc.fake.files.Put("RA3ABC.CBR", "QTH: Moscow\r\n");
  // Only reading fails, so the file is still found by its name. The number returned is the error
  // code that the message must show.
  sc.fake.files.failHook = [](const std::string& op, const std::string&) { return op == "read" ? 13 : 0; };
  sc.Type("\r");
  const RunResult r = sc.RunPart([] { CheckExistingLog(); });
  EXPECT_TRUE(r.exited);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.message.find("RA3ABC.CBR"), std::string::npos);
  EXPECT_NE(r.message.find("Permission denied (error 13)"), std::string::npos) << r.message;
  EXPECT_EQ(sc.fake.keyboard.Pending(), 1u);
  EXPECT_EQ(*sc.fake.files.Get("RA3ABC.CBR"), "QTH: Moscow\r\n");
}

}  // namespace
