#include "log/entry_editor.h"

#include <gtest/gtest.h>

#include "keyer/keyer_data.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "shell/text_toolkit.h"
#include "support/scenario.h"

namespace {

// Feeds one key to the key table as the key map does.
void Key(char c) {
  gQso.LastKey = static_cast<std::uint8_t>(c);
  gQso.KeyTable[static_cast<std::uint8_t>(c)]();
}

TEST(KeyTable, HandlersByCharacter) {
  Scenario sc;
  BuildKeyTable();
  const auto& t = gQso.KeyTable;
  EXPECT_EQ(t[0], &IgnoreKey);
  EXPECT_EQ(t[255], &IgnoreKey);
  EXPECT_EQ(t[':'], &IgnoreKey);
  EXPECT_EQ(t['a'], &IgnoreKey);  // keys arrive upper-cased
  EXPECT_EQ(t['?'], &TypeChar);
  EXPECT_EQ(t['Q'], &TypeChar);
  EXPECT_EQ(t['/'], &TypeSlash);
  EXPECT_EQ(t['\t'], &NextFieldWithCompletion);
  EXPECT_EQ(t[' '], &NextField);
  // The requests that keys leave while a message is sent.
  const std::pair<char, int> requests[] = {{'\r', 30}, {'+', 21}, {'=', 21}, {'-', 22}, {'_', 22},
                                           {'"', 24},  {',', 24}, {'\\', 13}, {'|', 13}};
  for (const auto& [c, code] : requests) {
    gQso.PendingKey = 0;
    Key(c);
    EXPECT_EQ(gQso.PendingKey, code) << c;
  }
  Key('\x1B');
  EXPECT_TRUE(gQso.StopFlag);
}

TEST(KeyTable, SidetoneToggleOnlyInCw) {
  Scenario sc;
  BuildKeyTable();
  Settings().emissionMode = kPhone;
  Key('\x13');
  EXPECT_TRUE(gKeyer.SidetoneOn);
  Settings().emissionMode = kCw;
  Key('\x13');
  EXPECT_FALSE(gKeyer.SidetoneOn);
}

TEST(EntryFields, ExchangeFieldEditing) {
  Scenario sc;
  BuildKeyTable();
  for (char c : std::string("UA3ABC")) Key(c);
  Key(' ');
  for (char c : std::string("123KO85XYZ")) Key(c);
  EXPECT_EQ(gQso.ExchangeField, "123KO85X");  // eight at most
  Key('/');
  EXPECT_EQ(gQso.ExchangeField, "123KO85X");  // no slash in the exchange
  EXPECT_EQ(sc.Text(40, 21, 9), "123KO85X ");
  // Space back to the call and again: no new prefill, cursor after the
  // exchange.
  gQso.PrefillExchange = "KP40";
  Key(' ');
  EXPECT_EQ(gQso.ActiveField, 1);
  EXPECT_EQ(gQso.CursorPos, 7);
  Key(' ');
  EXPECT_EQ(gQso.ExchangeField, "123KO85X");
  EXPECT_EQ(gQso.CursorPos, 9);
  // BkSp at the start of the exchange returns to the end of the call.
  gQso.CursorPos = 1;
  Key('\b');
  EXPECT_EQ(gQso.ActiveField, 1);
  EXPECT_EQ(gQso.CursorPos, 7);
  EXPECT_EQ(Screen().CursorCol(), 26);
}

TEST(EntryFields, EscForgetsTheErasedCall) {
  Scenario sc;
  BuildKeyTable();
  gQso.CallField = "UA3AB";
  gQso.CursorPos = 6;
  gQso.CompletionCall = "UA3ABC";
  gQso.PrefillExchange = "KO93";
  gQso.DupeFlag = true;
  FieldKey(key::kEsc);
  EXPECT_TRUE(gQso.CallField.empty());
  EXPECT_FALSE(gQso.DupeFlag);
  // Tab on the empty field completes nothing and pre-fills nothing.
  Key('\t');
  EXPECT_TRUE(gQso.CallField.empty());
  EXPECT_TRUE(gQso.ExchangeField.empty());
  EXPECT_EQ(gQso.ActiveField, 2);
}

TEST(EntryFields, EscUnderTheHelpClearsTheDupeRowsBelowIt) {
  Scenario sc;
  OpenWindow(56, 13, 80, 17, 0, 7);
  WriteAt(1, 1, "help text");
  OpenWindow(56, 19, 80, 20, 1, 15);
  WriteAt(1, 1, "Mc  UT    Sent  Rcvd");
  gKeyer.HelpShown = true;
  gQso.CallField = "UA3ABC";
  gQso.CursorPos = 7;
  FieldKey(key::kEsc);
  EXPECT_EQ(sc.Text(56, 13, 9), "help text");
  EXPECT_EQ(sc.Text(56, 19, 25), std::string(25, ' '));
}

TEST(EntryFields, ValidateCall) {
  struct Case {
    const char* call;
    bool ok;
  };
  const Case cases[] = {{"UA3ABC", true}, {"UAABC", false}, {"UA?ABC", true}, {"?A", true},
                        {"1234", false},  {"", false},      {"R/3", true},    {"A/B", false}};
  for (const Case& c : cases) {
    Scenario sc;
    gQso.CallField = c.call;
    EXPECT_EQ(ValidateCall(), c.ok) << c.call;
    EXPECT_EQ(sc.Text(49, 21, 5), c.ok ? "     " : "CALL?") << c.call;
  }
}

TEST(EntryFields, CtrlEnterMovesToTheEmptyField) {
  Scenario sc;
  gQso.CallField = "UA3ABC";
  gQso.ExchangeField.clear();
  LogWithoutSending();
  EXPECT_EQ(gQso.ActiveField, 2);
  EXPECT_EQ(gQso.CursorPos, 1);
  gQso.CallField.clear();
  gQso.ExchangeField = "5KO93";
  gKeyer.CqMode = true;
  EXPECT_EQ(EntryContentCode(), 6);
  LogWithoutSending();
  EXPECT_EQ(gQso.ActiveField, 1);
  EXPECT_EQ(gShell.LoopRequest, 0);
}

TEST(StepBand, UnknownBandStepsIntoTheSix) {
  Scenario sc;
  Settings().band = 7;
  StepBand(2);
  EXPECT_EQ(Settings().band, 1);
  Settings().band = 7;
  StepBand(1);
  EXPECT_EQ(Settings().band, 6);
  EXPECT_EQ(sc.Text(4, 21, 3), "28 ");
  StepBand(0);
  EXPECT_EQ(Settings().band, 6);
}

TEST(EnterTime, UnfinishedHourKeepsTwoDigits) {
  struct Case {
    const char* lastHour;
    std::vector<std::uint8_t> keys;
    const char* hour;
  };
  // BkSp leaves the empty minute for the hour, the next ones delete digits.
  const Case cases[] = {
      {"17", {8, 8, 8, 0, key::kAltE}, "17"},  // emptied: the previous hour stays
      {"15", {8, 8, 0, key::kAltE}, "01"},     // one digit gets its zero
  };
  for (const Case& c : cases) {
    Scenario sc;
    Settings().operatingMode = kWritelog;
    gShell.LastHourText = c.lastHour;
    gShell.LastMinuteText = "40";
    gQso.MinuteText.clear();
    sc.fake.keyboard.Push(c.keys);
    sc.RunPart([] { EnterTime(); });
    EXPECT_EQ(gQso.HourText, c.hour);
    EXPECT_EQ(gShell.LogRequest, 2);
    EXPECT_EQ(gShell.LoopRequest, 1);
    EXPECT_EQ(gShell.LastMinuteText, "40");  // the log editor was asked for
  }
}

TEST(EnterTime, CompletedHourShowsWhileTheMinuteIsTyped) {
  // BkSp into the hour, empty it, then 12, or 1 and Enter: the entry goes
  // on in the minute with the finished hour shown.
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {{8, 8, 8, '1', '2', '3'}, "12"},
      {{8, 8, 8, '1', 13, '3'}, "01"},
  };
  for (const auto& [keys, hour] : cases) {
    Scenario sc;
    Settings().operatingMode = kWritelog;
    gShell.LastHourText = "00";
    gQso.MinuteText.clear();
    sc.fake.keyboard.Push(keys);
    sc.RunPart([] { EnterTime(); });
    EXPECT_EQ(sc.Text(11, 21, 2), hour);
    EXPECT_EQ(sc.Text(14, 21, 2), "3 ");
  }
}

TEST(EnterTime, OneDigitHourLeftByRightGetsItsZeroBeforeTheHourCheck) {
  Scenario sc;
  Settings().operatingMode = kWritelog;
  gShell.LastHourText = "00";
  gShell.LastMinuteText = "15";
  gQso.MinuteText.clear();
  // Into the hour, Del leaves "0", Right at its end goes on to the minute;
  // 02 is below the previous minute in the same hour.
  sc.fake.keyboard.Push({8, 0, key::kLeft, 0, key::kDel, 0, key::kRight, '0', '2'});
  sc.RunPart([] { EnterTime(); });
  EXPECT_EQ(gQso.HourText, "01");
  EXPECT_EQ(gQso.MinuteText, "02");
}

}  // namespace
