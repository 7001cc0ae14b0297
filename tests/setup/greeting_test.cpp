/*
 * Checks the greeting box, the line with the address for sending in the log, and the file that can
 * replace the two default addresses. LoadAddressFile puts the CW and phone addresses into gSetup
 * and ShowSubmissionAddress picks one by the emission mode, so the file has to be loaded before
 * the line is drawn. The last test follows that path through RunSetup. Results on the screen are
 * read back from the Scenario as text and colours.
 */
#include "setup/greeting.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/cp866.h"
#include "setup/setup_data.h"
#include "setup/setup_wizard.h"
#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

// A name from the table is used as it stands. Otherwise each character of the call gets a blank in
// front, and the result is filled up on the left to 15: R1A makes 6 characters and gets 9 blanks,
// RA3ABC/P already has 16 and gets none.
TEST(GreetingName, TableNameOrTheSpacedOutCall) {
  static constexpr std::array<GreetingEntry, 3> kTable = {{
      {"RA3ABC", "     I V A N"},
      {"UA1A", "  P E T R"},
      {"RA3ABC", "      S E C O N D"},
  }};
  struct Case {
    const char* call;
    const char* name;
  };
  const Case cases[] = {
      {"RA3ABC", "     I V A N"},               // the first entry, unchanged
      {"UA1A", "  P E T R"},
      {"ra3abc", "    r a 3 a b c"},            // the call must match exactly
      {"RA3ABC/P", " R A 3 A B C / P"},          // 16 characters, no blanks in front
      {"R1A", "          R 1 A"},              // 15 in all
      {"UA3ABCDEFG", " U A 3 A B C D E F G"},
  };
  for (const Case& c : cases) EXPECT_EQ(GreetingName(c.call, kTable), c.name) << c.call;
  // The table the program ships is empty: every call is spaced out.
  EXPECT_TRUE(GreetingTable.empty());
  EXPECT_EQ(GreetingName("RA3ABC"), "    R A 3 A B C");
}

// The frame covers columns 40 to 74 and the red field inside it columns 42 to 72; column 75
// belongs to the window alone. White on blue is left as the current colour afterwards.
TEST(ShowGreeting, BoxForCallsOfRAndU) {
  Scenario sc;
  Settings().ownCall = "UA3ABC";
  ShowGreeting();
  EXPECT_EQ(sc.Text(40, 5, 36), "╔═════════════════════════════════╕ ");
  EXPECT_EQ(sc.Text(40, 6, 33), "║   С   Н О В Ы М    Г О Д О М,  ");
  EXPECT_EQ(sc.Text(42, 7, 31), "         U A 3 A B C !         ");
  EXPECT_EQ(sc.Text(74, 7, 2), "│ ");
  EXPECT_EQ(sc.Text(40, 8, 36), "╙─────────────────────────────────┘ ");
  EXPECT_EQ(sc.Fg(40, 5), 14);
  EXPECT_EQ(sc.Bg(40, 5), 1);
  EXPECT_EQ(sc.Bg(75, 8), 1);  // the box window is one column wider than the frame
  EXPECT_EQ(sc.Fg(44, 6), 14);
  EXPECT_EQ(sc.Bg(42, 6), 4);
  EXPECT_EQ(sc.Bg(72, 7), 4);
  EXPECT_EQ(Screen().Background(), 1);
  EXPECT_EQ(Screen().Foreground(), 15);

  // Each call gets a fresh screen, since the box drawn above would otherwise still be there.
  for (const char* call : {"DL1ABC", "EW1AA", ""}) {
    Scenario other;
    Settings().ownCall = call;
    ShowGreeting();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(other.Row(row), std::string(80, ' ')) << call;
  }
}

// The red field has 30 cells, columns 51 to 80. With a 20-character address it holds a blank, 8
// cells of label, the address and a closing blank. With 21 characters the first blank goes, so the
// line still ends in column 80 and row 25 stays empty.
TEST(ShowSubmissionAddress, AddressOfTheEmissionMode) {
  Scenario sc;
  Settings().emissionMode = kPhone;
  ShowSubmissionAddress();
  EXPECT_EQ(sc.Text(50, 24, 31), "  E-mail: phlog@tamrod.example ");
  EXPECT_EQ(sc.Bg(50, 24), 0);
  EXPECT_EQ(sc.Bg(51, 24), 4);
  EXPECT_EQ(sc.Fg(52, 24), 15);
  EXPECT_EQ(sc.Bg(80, 24), 4);
  Settings().emissionMode = kCw;
  ShowSubmissionAddress();
  EXPECT_EQ(sc.Text(51, 24, 30), " E-mail: cwlog@tamrod.example ");
  // An address of the full 21 characters stays on the line: the leading
  // blank gives way.
  gSetup.CwLogAddress = "a123456789@bcdefg.xyz";
  ShowSubmissionAddress();
  EXPECT_EQ(sc.Text(51, 24, 30), "E-mail: a123456789@bcdefg.xyz ");
  EXPECT_EQ(sc.Row(25), std::string(80, ' '));
}

TEST(LoadAddressFile, SettingsAndGarbage) {
  struct Case {
    const char* name;
    std::string content;
    const char* cw;
    const char* ph;
  };
  // The table holds c_str() pointers into these strings, so they must outlive it.
  const std::string defaultCw(kDefaultCwLogAddress), defaultPh(kDefaultPhoneLogAddress);
  // A value that is too long or holds a blank, a NUL or a Cyrillic letter is refused, not
  // shortened, and the default stays. Reading goes on after a refused line: PH is still found
  // behind 5000 characters. In the binary case Ctrl+Z (0x1A) ends the text, so the PH behind it is
  // not.
  const Case cases[] = {
      {"both", "CW=cw@contest.org\r\nPH=ssb@contest.org\r\n", "cw@contest.org", "ssb@contest.org"},
      {"one", "PH=ssb@contest.org", defaultCw.c_str(), "ssb@contest.org"},
      {"case and blanks", "  cw = cw@contest.org \t\r\n\tph\t=ssb@contest.org", "cw@contest.org",
       "ssb@contest.org"},
      {"LF and CR ends", "CW=a@b.c\nPH=d@e.f\r", "a@b.c", "d@e.f"},
      {"comments", "# CW=x@y.z\r\n; PH=x@y.z\r\nCW=a@b.c\r\n", "a@b.c", defaultPh.c_str()},
      {"the last one counts", "CW=a@b.c\r\nCW=d@e.f\r\n", "d@e.f", defaultPh.c_str()},
      {"21 characters", "CW=a123456789@bcdefg.xyz\r\n", "a123456789@bcdefg.xyz", defaultPh.c_str()},
      {"22 characters", "CW=a123456789@bcdefgh.xyz\r\n", defaultCw.c_str(), defaultPh.c_str()},
      {"blank inside", "CW=a b@c.d\r\n", defaultCw.c_str(), defaultPh.c_str()},
      {"empty value", "CW=\r\nPH= \r\n", defaultCw.c_str(), defaultPh.c_str()},
      {"Cyrillic", "CW=" + cp866::FromUtf8("почта@b.c") + "\r\n", defaultCw.c_str(), defaultPh.c_str()},
      {"NUL byte", std::string("CW=a\0b@c.d\r\nPH=d@e.f\r\n", 22), defaultCw.c_str(), "d@e.f"},
      {"other names", "CWX=a@b.c\r\nPHONE=d@e.f\r\n=g@h.i\r\nCW\r\n", defaultCw.c_str(), defaultPh.c_str()},
      {"long line", "CW=" + std::string(5000, 'x') + "\r\nPH=d@e.f\r\n", defaultCw.c_str(), "d@e.f"},
      {"binary", std::string("\xff\xfe\x00\x01=\x1a\r\n", 8) + "PH=d@e.f", defaultCw.c_str(), defaultPh.c_str()},
      {"empty file", "", defaultCw.c_str(), defaultPh.c_str()},
  };
  for (const Case& c : cases) {
    Scenario sc;
    sc.fake.files.Put("address.INI", c.content);
    LoadAddressFile();
    EXPECT_EQ(gSetup.CwLogAddress, c.cw) << c.name;
    EXPECT_EQ(gSetup.PhoneLogAddress, c.ph) << c.name;
  }
  {
    Scenario sc;  // no file
    LoadAddressFile();
    EXPECT_EQ(gSetup.CwLogAddress, defaultCw);
    EXPECT_EQ(gSetup.PhoneLogAddress, defaultPh);
  }
  {
    Scenario sc;  // a file that cannot be read
    sc.fake.files.Put("Address.ini", "CW=a@b.c\r\n");
    sc.fake.files.failHook = [](const std::string& op, const std::string&) { return op == "read" ? 5 : 0; };
    LoadAddressFile();
    EXPECT_EQ(gSetup.CwLogAddress, defaultCw);
  }
}

TEST(LoadAddressFile, TheSetupShowsTheAddressOfTheFile) {
  Scenario sc;
  sc.fake.files.Put("Address.ini", "CW=cw@contest.org\r\nPH=ssb@contest.org\r\n");
  sc.Type("\r\r");  // the title, then phone stays
  // RunSetup loads the address file itself, so LoadAddressFile is not called here.
  sc.RunPart([] { RunSetup(); });
  EXPECT_EQ(sc.Text(51, 24, 30), " E-mail: ssb@contest.org      ");
}

}  // namespace
