/*
 * Checks how the five-line settings text is read into the global settings, written back, and how
 * the log's base name is made from the call. Cases build a text with Ini, let Load put it on the
 * fake disk and read it, then compare Settings() and the restore marks. Settings and marks are
 * global, so a Scenario must come before anything is set or loaded, and table tests make a new one
 * for each row.
 */
#include "setup/settings_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "setup/setup_data.h"
#include "support/scenario.h"

namespace {

using namespace std::string_literals;

// The settings file of a complete CW run on 7 MHz.
std::string Ini(std::string line3 = "3111011", std::string line5 = "T1914040100", std::string title = "TEST",
                std::string line4 = "001KO85") {
  return title + "\r\n" + "RA3ABC\r\n" + line3 + "\r\n" + line4 + "\r\n" + line5 + "\r\n";
}

// The caller's Scenario must already exist; values set between its construction and this call show
// what loading overwrites and what it leaves.
void Load(Scenario& sc, const std::string& ini) {
  sc.fake.files.Put("Tamrod.ini", ini);
  LoadSettingsFile();
}

// Collects the numbers of the items taken from the file, so that one comparison catches both a
// missing mark and an extra one. Among them 1 is the title, 3 the call, 4 the category, 5 the
// power and 7 the locator.
std::set<int> Marks() {
  std::set<int> marks;
  for (int i = 1; i <= 13; ++i)
    if (gSetup.state.RestoreMarks[static_cast<std::size_t>(i)]) marks.insert(i);
  return marks;
}

TEST(SettingsFile, MissingFileKeepsEveryDefault) {
  Scenario sc;
  LoadSettingsFile();
  // The text built from untouched settings shows the defaults at once: in 3211013 the band is 3,
  // emission 2, mode 1, port 1, category 01 and power 3. The empty second line is the call, which
  // has no default.
  EXPECT_EQ(SettingsFileText(), "\x92\x80\x8C\x90\x8E\x84\r\n\r\n3211013\r\n001\r\nT1914040100\r\n");
  EXPECT_TRUE(Marks().empty());
  EXPECT_FALSE(gSetup.state.previousSetupAvailable);
  EXPECT_FALSE(gSetup.state.calibrationKnown);
  EXPECT_EQ(Settings().simSpeedIndex, 19);
  EXPECT_EQ(sc.Row(10), std::string(80, ' '));  // nothing is reported
}

// Columns 1 to 4 hold band, emission, mode and port, columns 5 and 6 the category, column 7 the
// power. Each bad field falls back by itself: 2121172 has category 17, past the last one, 16, so
// category becomes 1 and mark 4 is missing, while power 2 is still taken.
TEST(SettingsFile, ModesLineFieldByField) {
  const struct {
    std::string line;
    int band, emission, mode, port, category, power;
    std::set<int> marks;  // besides title, call and locator
  } cases[] = {
      {"3111011", 3, 1, 1, 1, 1, 1, {2, 4, 5, 12, 13}},
      {"7237153", 7, 2, 3, 7, 15, 3, {2, 4, 5, 12, 13}},
      {"1111162", 1, 1, 1, 1, 16, 2, {2, 4, 5, 12, 13}},  // CHECK LOG is read back
      {"8309170", 3, 2, 1, 1, 1, 3, {}},
      {"0000000", 3, 2, 1, 1, 1, 3, {}},
      {"31", 3, 1, 1, 1, 1, 3, {2}},  // a short line: the missing columns are blanks
      {"", 3, 2, 1, 1, 1, 3, {}},
      {"2121 52", 2, 1, 2, 1, 5, 2, {2, 4, 5, 12, 13}},  // leading blank of a number skipped
      {"212105 ", 2, 1, 2, 1, 5, 3, {2, 4, 12, 13}},
      {"21215 2", 2, 1, 2, 1, 1, 2, {2, 5, 12, 13}},  // trailing blank: not a number
      {"2121-12", 2, 1, 2, 1, 1, 2, {2, 5, 12, 13}},
      {"2121172", 2, 1, 2, 1, 1, 2, {2, 5, 12, 13}},
      {"21210x4", 2, 1, 2, 1, 1, 3, {2, 12, 13}},
  };
  for (const auto& c : cases) {
    Scenario sc;
    Load(sc, Ini(c.line));
    const ContestSettings& s = Settings();
    EXPECT_EQ(s.band, c.band) << c.line;
    EXPECT_EQ(s.emissionMode, c.emission) << c.line;
    EXPECT_EQ(s.operatingMode, c.mode) << c.line;
    EXPECT_EQ(s.cwPort, c.port) << c.line;
    EXPECT_EQ(s.category, c.category) << c.line;
    EXPECT_EQ(s.powerClass, c.power) << c.line;
    std::set<int> expected = c.marks;
    expected.insert({1, 3, 7});
    EXPECT_EQ(Marks(), expected) << c.line;
    EXPECT_EQ(gSetup.state.previousSetupAvailable, expected.size() == 8) << c.line;
  }
}

// Three cut characters are followed by speed (2 columns), PTT delay (3) and calibration (3). The
// expected simulator speeds fit the speed plus 5, held between 11 and 25: 14 gives 19, 3 gives 11
// and 25 stays 25. Calibration 000 or 251 is refused, leaving 100 and calibrationKnown false.
TEST(SettingsFile, KeyerLineFieldByField) {
  const struct {
    std::string line;
    char zero, one, nine;
    int speed, sim, ptt, calibration;
    bool calibrationKnown;
  } cases[] = {
      {"T1914040100", 'T', '1', '9', 14, 19, 40, 100, true},
      {"0AN25999250", '0', 'A', 'N', 25, 25, 999, 250, true},
      {"O1903000001", 'O', '1', '9', 3, 11, 0, 1, true},
      {"X2800000000", 'T', '1', '9', 14, 19, 0, 100, false},  // speed 00 becomes 14
      {"t1926abc251", 'T', '1', '9', 14, 19, 40, 100, false},
      {"TAN20 75 99", 'T', 'A', 'N', 20, 25, 75, 99, true},
      {"T19", 'T', '1', '9', 14, 19, 40, 100, false},
      {"", 'T', '1', '9', 14, 19, 40, 100, false},
      {"T1901-12100", 'T', '1', '9', 1, 11, 40, 100, true},
  };
  for (const auto& c : cases) {
    Scenario sc;
    Settings().speedIndex = 5;  // a line 5 always sets the speed
    Load(sc, Ini("3111011", c.line));
    const ContestSettings& s = Settings();
    EXPECT_EQ(s.cutZero, c.zero) << c.line;
    EXPECT_EQ(s.cutOne, c.one) << c.line;
    EXPECT_EQ(s.cutNine, c.nine) << c.line;
    EXPECT_EQ(s.speedIndex, c.speed) << c.line;
    EXPECT_EQ(s.simSpeedIndex, c.sim) << c.line;
    EXPECT_EQ(s.pttDelayMs, c.ptt) << c.line;
    EXPECT_EQ(s.calibration, c.calibration) << c.line;
    EXPECT_EQ(gSetup.state.calibrationKnown, c.calibrationKnown) << c.line;
  }
}

TEST(SettingsFile, WithoutLineFiveTheSimulatorSpeedStays) {
  Scenario sc;
  Settings().simSpeedIndex = 7;
  Load(sc, "TEST\r\nRA3ABC\r\n3111011\r\n001KO85\r\n");
  EXPECT_EQ(Settings().simSpeedIndex, 7);
  EXPECT_EQ(Settings().speedIndex, 14);
}

TEST(SettingsFile, TitleCallAndExchangeLines) {
  const struct {
    std::string title, line4, call;
    std::string wantTitle, wantCall, wantExchange, wantLocator;
    std::set<int> marks;  // of these three lines' items
  } cases[] = {
      {"A", "001KO85", "RA3ABC", "\x92\x80\x8C\x90\x8E\x84", "RA3ABC", "001KO85", "KO85", {3, 7}},
      {"AB", "0123", "RA", "AB", "", "0123", "", {1}},
      {std::string(50, 'T'), "12345678901LO01", "UA9ABCDEFGHI", std::string(44, 'T'), "UA9ABCDEFG", "12345678",
       "LO01", {1, 3, 7}},
      {"CUP", "", "R3A", "CUP", "R3A", "", "", {1, 3}},
      {"CUP", "001ko85", "R3A", "CUP", "R3A", "001ko85", "", {1, 3}},
      {"CUP", "KO85", "R3A", "CUP", "R3A", "KO85", "KO85", {1, 3, 7}},
  };
  for (const auto& c : cases) {
    Scenario sc;
    Load(sc, c.title + "\r\n" + c.call + "\r\n\r\n" + c.line4 + "\r\n");
    const ContestSettings& s = Settings();
    EXPECT_EQ(s.contestTitle, c.wantTitle) << c.title;
    EXPECT_EQ(s.ownCall, c.wantCall) << c.call;
    if (!c.wantCall.empty()) {
      EXPECT_EQ(s.ownCallPadded, (c.wantCall + "            ").substr(0, 12));
    }
    EXPECT_EQ(s.sentExchange, c.wantExchange) << c.line4;
    EXPECT_EQ(s.locator, c.wantLocator) << c.line4;
    EXPECT_EQ(Marks(), c.marks) << c.title << " / " << c.line4;
  }
}

// What stands before the first blank must still be long enough: "RA3 ABC" gives RA3, but "RA ABC"
// leaves two characters and gives no call.
TEST(SettingsFile, CallLineMustHoldACall) {
  // The call names the log files, so a damaged line is not taken; letters
  // are upper-cased and the call ends at its first blank.
  const struct {
    // The literal with a NUL is split after \0, as a digit right behind it would join the octal
    // escape, and needs the s suffix to keep its length past the NUL.
    std::string line, call;
  } cases[] = {
      {"ra3abc", "RA3ABC"},       {"UA3ABC/P  ", "UA3ABC/P"}, {"RA3 ABC", "RA3"},   {"R3\\A", "R3\\A"},
      {"RA\0" "3AB"s, ""},      {"RA3\x1b", ""},            {"RA3ABC\xFF", ""}, {"RA3*AB", ""},
      {" RA3ABC", ""},          {"RA ABC", ""},
  };
  for (const auto& c : cases) {
    Scenario sc;
    Load(sc, "TEST\r\n" + c.line + "\r\n");
    EXPECT_EQ(Settings().ownCall, c.call) << c.line;
    EXPECT_EQ(Marks().count(3), c.call.empty() ? 0u : 1u) << c.line;
  }
}

// One refused item is enough to withdraw the offer of the previous setup, though the other seven
// keep their marks.
TEST(SettingsFile, PreviousSetupNeedsAllEightItems) {
  {
    Scenario sc;
    Load(sc, Ini("3111011", "T1914040100", "A"));  // one-character title
    EXPECT_EQ(Marks(), (std::set<int>{2, 3, 4, 5, 7, 12, 13}));
    EXPECT_FALSE(gSetup.state.previousSetupAvailable);
  }
  {
    Scenario sc;
    Load(sc, Ini("3111011", "T1914040100", "AB"));
    EXPECT_TRUE(gSetup.state.previousSetupAvailable);
  }
  {
    Scenario sc;
    Load(sc, "AB\r\nRA3ABC\r\n");  // two lines only
    EXPECT_EQ(Marks(), (std::set<int>{1, 3}));
    EXPECT_FALSE(gSetup.state.previousSetupAvailable);
    EXPECT_EQ(Settings().band, 3);
    EXPECT_EQ(Settings().sentExchange, "001");
  }
}

TEST(SettingsFile, LineEndsLongLinesAndOddBytes) {
  const std::string lf = "TEST\nRA3ABC\n3111011\n001KO85\nT1914040100\n";
  // The last line has no line end here and must still be read.
  const std::string cr = "TEST\rRA3ABC\r3111011\r001KO85\rT1914040100";
  for (const std::string& ini : {lf, cr}) {
    Scenario sc;
    Load(sc, ini);
    // Whatever line ends were read, the text is built with CR LF.
    EXPECT_EQ(SettingsFileText(), Ini()) << ini;
  }
  {
    // A line of thousands of characters is cut to 62 and the next line is
    // still line 2; lines after the fifth are not read.
    Scenario sc;
    Load(sc, std::string(5000, 'Z') + "\r\nRA3ABC\r\n3111011\r\n001KO85\r\nT1914040100\r\nBAD\r\n\x1A" "6");
    EXPECT_EQ(Settings().contestTitle, std::string(44, 'Z'));
    EXPECT_EQ(Settings().ownCall, "RA3ABC");
    EXPECT_TRUE(gSetup.state.previousSetupAvailable);
  }
  {
    Scenario sc;
    Load(sc, "A\0B\r\nRA3ABC\r\n3\0" "11011\r\n"s);
    EXPECT_EQ(Settings().contestTitle, std::string("A\0B", 3));
    EXPECT_EQ(Settings().band, 3);
    EXPECT_EQ(Settings().emissionMode, 2);  // NUL is no digit
    EXPECT_EQ(Settings().operatingMode, 1);
  }
  {
    Scenario sc;
    Load(sc, "\x1A" "TEST\r\nRA3ABC\r\n");  // Ctrl+Z ends the text at once
    EXPECT_TRUE(Marks().empty());
  }
}

TEST(SettingsFile, UnreadableFileKeepsTheDefaults) {
  Scenario sc;
  // The hook returns an error code for the operation named, and 0 lets it go ahead. The file
  // exists here, but reading it fails.
  sc.fake.files.failHook = [](const std::string& op, const std::string&) { return op == "read" ? 5 : 0; };
  Load(sc, Ini());
  EXPECT_TRUE(Marks().empty());
  EXPECT_EQ(Settings().ownCall, "");
}

TEST(SettingsFile, SaveWritesFiveLinesByteForByteAndReadsBackTheSame) {
  // Numbers are padded with zeros to their column width: speed 3, delay 5 and calibration 7 become
  // 03005007.
  const std::string expected = "TAMROD CUP\r\nUA3ABC/P\r\n6221162\r\n1234KO85\r\nOAN03005007\r\n";
  {
    Scenario sc;
    ContestSettings& s = Settings();
    s.contestTitle = "TAMROD CUP";
    s.ownCall = "UA3ABC/P";
    s.band = 6;
    s.emissionMode = 2;
    s.operatingMode = 2;
    s.cwPort = 1;
    s.category = 16;
    s.powerClass = 2;
    s.sentExchange = "1234KO85";
    s.cutZero = 'O';
    s.cutOne = 'A';
    s.cutNine = 'N';
    s.speedIndex = 3;
    s.pttDelayMs = 5;
    s.calibration = 7;
    SaveSettingsFile();
    ASSERT_TRUE(sc.fake.files.Get("Tamrod.ini"));
    EXPECT_EQ(*sc.fake.files.Get("Tamrod.ini"), expected);
  }
  {
    Scenario sc;
    Load(sc, expected);
    EXPECT_EQ(SettingsFileText(), expected);
    // The locator has no line of its own; it comes back from the end of the exchange.
    EXPECT_EQ(Settings().locator, "KO85");
    EXPECT_TRUE(gSetup.state.calibrationKnown);
    EXPECT_TRUE(gSetup.state.previousSetupAvailable);
    EXPECT_EQ(Settings().simSpeedIndex, 11);
  }
  {
    // The example of a CW entry on 7 MHz with the default keyer values.
    Scenario sc;
    Settings().band = 3;
    Settings().emissionMode = 1;
    Settings().powerClass = 1;
    SaveSettingsFile();
    const std::string text = *sc.fake.files.Get("Tamrod.ini");
    EXPECT_NE(text.find("\r\n3111011\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\nT1914040100\r\n"));
  }
}

// A crash, a full disk or a refusal while the settings are saved leaves
// the file of the run before, whole; the quit goes on without a word.
TEST(SettingsFile, AFailedSaveIsNotReportedAndKeepsTheOldFile) {
  // Each stage of the save fails in turn, up to the final rename.
  for (const char* failing : {"create", "write", "close", "rename"}) {
    SCOPED_TRACE(failing);
    Scenario sc;
    const std::string old = "OLD\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n";
    sc.fake.files.Put("Tamrod.ini", old);
    sc.fake.files.failHook = [failing](const std::string& op, const std::string&) { return op == failing ? 28 : 0; };
    Settings().ownCall = "UA9XYZ";
    const RunResult r = sc.RunPart([] { SaveSettingsFile(); });
    EXPECT_FALSE(r.exited);
    sc.fake.files.failHook = nullptr;
    EXPECT_EQ(sc.fake.files.Get("Tamrod.ini"), old);
    // No partly written file may stay behind under another name.
    EXPECT_EQ(sc.fake.files.Names(), std::vector<std::string>{"Tamrod.ini"});
  }
  Scenario sc;
  // The default text takes 37 bytes, so it cannot fit.
  sc.fake.files.diskCapacity = 20;
  sc.fake.files.Put("Tamrod.ini", "OLD\r\n");
  SaveSettingsFile();
  EXPECT_EQ(sc.fake.files.Get("Tamrod.ini"), "OLD\r\n");
}

// New contents must arrive without the old file being opened for writing. The fake disk finds
// names regardless of case, and the replaced file keeps its spelling, tamrod.ini.
TEST(SettingsFile, WriteProtectedFileIsReplaced) {
  Scenario sc;
  sc.fake.files.Put("tamrod.ini", "OLD\r\n");
  FakeFileSystem& files = sc.fake.files;
  // The file itself refuses to be written, as one without write permission.
  files.failHook = [](const std::string& op, const std::string& name) {
    return (op == "create" || op == "append") && name == "tamrod.ini" ? EACCES : 0;
  };
  Settings().ownCall = "RA3ABC";
  SaveSettingsFile();
  EXPECT_EQ(files.Get("Tamrod.ini"), SettingsFileText());
  EXPECT_EQ(files.Names(), std::vector<std::string>{"tamrod.ini"});
}

// Both kinds of slash become "-" and the base name is cut to eight characters, while the call
// keeps its slashes and full length.
TEST(LogBaseName, CallToBaseName) {
  const struct {
    std::string call, base, callAfter;
  } cases[] = {
      {"RA3ABC", "RA3ABC", "RA3ABC"},
      {"UA3ABC/3", "UA3ABC-3", "UA3ABC/3"},
      {"R3A\\B/C", "R3A-B-C", "R3A\\B/C"},
      {"RA3ABCDEF", "RA3ABCDE", "RA3ABCDEF"},
      {"RA3ABCDEFG", "RA3ABCDE", "RA3ABCDEFG"},
      {"RA3 ABC", "RA3", "RA3"},  // the call itself is cut at the blank
      {" RA3", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    Scenario sc;
    Settings().ownCall = c.call;
    EXPECT_EQ(LogBaseName(), c.base) << c.call;
    EXPECT_EQ(Settings().ownCall, c.callAfter) << c.call;
  }
  Scenario sc;
  Settings().ownCall = "RA3 ABC";
  LogBaseName();
  // Cutting the call at the blank also renews its copy padded to 12 characters.
  EXPECT_EQ(Settings().ownCallPadded, "RA3         ");
}

}  // namespace
