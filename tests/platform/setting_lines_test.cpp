/*
 * Checks the splitting of NAME=VALUE text into numbered lines, and the shortening of such text for
 * display. The table drives ParseSettingLines with differing comment characters and quiet flags.
 */
#include "platform/setting_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
  int lineNumber;
  std::string name, written, value;
};

TEST(SettingLines, Table) {
  struct Case {
    const char* name;
    std::string text;
    // Each character here starts a comment; with "#" alone, ";y=1" is a setting named ";Y".
    std::string comments;
    bool quiet;
    std::vector<Expected> lines;
    std::vector<std::string> notices;
  };
  // The byte order mark is a separate literal because the A after it would be read as another hex
  // digit. The NUL row gives its length, or the string would end at the NUL.
  const std::vector<Case> cases = {
      {"names in capitals, values as written, trimmed", " Model = 2 \r\nDevice\t=\thost:4532\n", "#", false,
       {{1, "MODEL", "Model", "2"}, {2, "DEVICE", "Device", "host:4532"}}, {}},
      {"only the first '=' separates; empty value kept", "A=b=c\nB=\n", "#", false,
       {{1, "A", "A", "b=c"}, {2, "B", "B", ""}}, {}},
      {"comments of either kind, blank lines counted", "#x\n;y\n\nC=1\n", "#;", false, {{4, "C", "C", "1"}}, {}},
      {"';' is a name where it is no comment", ";y=1\n", "#", false, {{1, ";Y", ";y", "1"}}, {}},
      {"a line without '=' is noticed with its number, CR line ends", "A=1\rjunk\rB=2", "#", false,
       {{1, "A", "A", "1"}, {3, "B", "B", "2"}}, {"Rig.ini line 2 ignored: NAME=VALUE expected"}},
      {"quiet skips it without a notice", "junk\nA=1\n", "#", true, {{2, "A", "A", "1"}}, {}},
      {"byte order mark", "\xEF\xBB\xBF" "A=1\n", "#", false, {{1, "A", "A", "1"}}, {}},
      {"NUL bytes survive", std::string("A=\0x\n", 5), "#", false, {{1, "A", "A", std::string("\0x", 2)}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettingLines got = ParseSettingLines("Rig.ini", c.text, "VALUE", c.comments, c.quiet);
    // Must stop the test on a mismatch, as the loop below indexes got.lines by the expected count.
    ASSERT_EQ(got.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(got.lines[i].lineNumber, c.lines[i].lineNumber);
      EXPECT_EQ(got.lines[i].name, c.lines[i].name);
      EXPECT_EQ(got.lines[i].written, c.lines[i].written);
      EXPECT_EQ(got.lines[i].value, c.lines[i].value);
    }
    EXPECT_EQ(got.notices, c.notices);
  }
}

TEST(SettingLines, ShownTextIsShortAndPrintable) {
  EXPECT_EQ(ShownSettingText("COM5"), "COM5");
  // Of 15 bytes the first 12 are kept, NUL and Esc each becoming "?", then "..." marks the cut.
  EXPECT_EQ(ShownSettingText(std::string("\0\x1b[2Jxxxxxxxxxx", 15)), "??[2Jxxxxxxx...");
}

}  // namespace
