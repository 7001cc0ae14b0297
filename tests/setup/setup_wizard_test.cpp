// The setup wizard driven through its fifteen steps by scripted keys: the
// step it waits in, the screen it shows, and the settings it leaves.
#include "setup/setup_wizard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "log/qso_data.h"
#include "platform/cp866.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "support/scenario.h"

namespace {

std::string X(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
const std::string kUp = X(key::kUp), kDown = X(key::kDown), kHome = X(key::kHome), kEnd = X(key::kEnd),
                  kLeft = X(key::kLeft), kRight = X(key::kRight), kDel = X(key::kDel),
                  kShiftTab = X(key::kShiftTab), kAltX = X(key::kAltX), kPgDn = X(key::kPgDn);
constexpr const char* kEnter = "\r";
constexpr const char* kCtrlEnter = "\n";
constexpr const char* kHint = "\"CTRL+ENTER\" for previous setup";

// A CW entry on 7 MHz, OPERATING, COM1, SOAB high power, last sent 001KO85.
const std::string kFullIni = "TEST\r\nRA3ABC\r\n3111011\r\n001KO85\r\nT1914040100\r\n";
// The same as a phone entry in TRAINING.
const std::string kPhoneTrainingIni = "TEST\r\nRA3ABC\r\n3231011\r\n001KO85\r\nT1914040100\r\n";
// A log whose header completes the previous setup, with one contact.
const std::string kFullLog =
    "START-OF-LOG: 3.0\r\n"
    "CONTEST: TAMROD CUP\r\n"
    "CALLSIGN: RA3ABC\r\n"
    "SECTION (QTH-loc): KO85\r\n"
    "QTH: Moscow, MO-12\r\n"
    "CLUB: Radio club\r\n"
    "OPERATORS: Ivan Petrov\r\n"
    "OP2: Petr Ivanov\r\n"
    "E-MAIL: op@example.org\r\n"
    "ADDRESS: Lenina 1\r\n"
    "ADDRESS: Moscow\r\n"
    "QSO:  7000 CW 2026-12-22 1200 RA3ABC        001KO85    UA3XYZ        001KO86   1       42\r\n";

// The answers of a fresh start, one entry per prompt, and the step the
// wizard waits in once the keys up to it are read.
struct Answer {
  std::string keys;
  int waitingStep;
};
const std::vector<Answer> kFreshStart = {
    {"\x1btest cup" + std::string(kCtrlEnter), 1},  // Ctrl+Enter acts as Enter
    {kHome + kEnter, 2},                           // CW
    {"ua3abc\r", 2},                               // then the missing-log prompt
    {kEnter, 3},
    {kCtrlEnter, 4},                    // SOAB
    {kDown + kEnter, 5},                // low power
    {"Moscow MA-01\r", 6},
    {"nko85\r", 7},
    {"Ivan\r\r", 8},
    {"Lenina 1\r\r", 9},
    {"ua3abc@example.org\n", 10},
    {kEnter, 11},                       // no club
    {kEnter, 12},                       // OPERATING, so the port step comes
    {kEnter, 13},
    {kEnter, 14},
    {"y", 15},
};

// Plain Enter everywhere with kFullIni and kFullLog: every step is asked and
// keeps its value.
const std::vector<std::string> kPreviousWalk = {
    kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, "n\r", "\r\r\r", "\r\r\r", kEnter, kEnter, kEnter, kEnter, kEnter,
    "y"};

std::string Keys(const std::vector<Answer>& answers, std::size_t count) {
  std::string keys;
  for (std::size_t i = 0; i < count && i < answers.size(); ++i) keys += answers[i].keys;
  return keys;
}
std::string Keys(const std::vector<std::string>& answers, std::size_t count) {
  std::string keys;
  for (std::size_t i = 0; i < count && i < answers.size(); ++i) keys += answers[i];
  return keys;
}

// Runs of the setup on the fake platform, each from a fresh start with the
// same files.
struct Wizard {
  explicit Wizard(std::string ini = "", std::string log = "") : ini(std::move(ini)), log(std::move(log)) {}
  // Runs the setup until it ends, or waits for keys after the script.
  Wizard& Run(const std::string& keys) {
    sc.reset();
    sc = std::make_unique<Scenario>();
    if (!ini.empty()) sc->fake.files.Put("Tamrod.ini", ini);
    if (!log.empty()) sc->fake.files.Put("RA3ABC.CBR", log);
    if (arrange) arrange(sc->fake);
    sc->fake.keyboard.SetIdleLimitMs(100);
    sc->Type(keys);
    result = sc->RunPart([] { RunSetup(); });
    return *this;
  }
  int Step() const { return gSetup.state.step; }
  bool Done() const { return !result.exited && Step() == 15; }
  std::string Text(int col, int row, int width) const { return sc->Text(col, row, width); }
  bool ScreenShows(const std::string& text) const { return sc->Dump().find(text) != std::string::npos; }
  int Fg(int col, int row) const { return sc->Fg(col, row); }
  int Bg(int col, int row) const { return sc->Bg(col, row); }
  FakePlatform& fake() { return sc->fake; }

  std::string ini, log;
  // Puts more into the fake machine before each run.
  std::function<void(FakePlatform&)> arrange;
  std::unique_ptr<Scenario> sc;
  RunResult result;
};

std::unique_ptr<Wizard> Fresh(std::size_t answers) {
  auto w = std::make_unique<Wizard>();
  w->Run(Keys(kFreshStart, answers));
  return w;
}

TEST(SetupWizard, FreshStartAsksEveryStepInTurn) {
  for (std::size_t n = 1; n <= kFreshStart.size(); ++n) {
    auto w = Fresh(n);
    EXPECT_FALSE(w->result.exited) << n;
    EXPECT_EQ(w->Step(), kFreshStart[n - 1].waitingStep) << "after answer " << n;
    EXPECT_EQ(w->fake().keyboard.Pending(), 0u) << n;
    EXPECT_FALSE(w->ScreenShows(kHint)) << "no previous setup, no hint; answer " << n;
    EXPECT_FALSE(gSetup.state.usePreviousSetup);
  }
}

TEST(SetupWizard, FreshStartFillsTheSettings) {
  auto w = Fresh(kFreshStart.size());
  ASSERT_TRUE(w->Done());
  const ContestSettings& s = Settings();
  EXPECT_EQ(s.contestTitle, "TEST CUP");
  EXPECT_EQ(s.emissionMode, kCw);
  EXPECT_EQ(s.ownCall, "UA3ABC");
  EXPECT_EQ(s.ownCallPadded, "UA3ABC      ");
  EXPECT_EQ(s.category, 1);
  EXPECT_EQ(s.categoryText, "SOAB");
  EXPECT_EQ(s.powerClass, 2);
  EXPECT_EQ(s.powerText, "LP");
  EXPECT_EQ(s.qth, "Moscow MA-01");
  EXPECT_EQ(s.locator, "KO85");
  EXPECT_EQ(s.operatorNames, (std::array<std::string, 3>{"Ivan", "", ""}));
  EXPECT_EQ(s.addressLines, (std::array<std::string, 3>{"Lenina 1", "", ""}));
  EXPECT_EQ(s.email, "ua3abc@example.org");
  EXPECT_EQ(s.club, "");
  EXPECT_EQ(s.operatingMode, kOperating);
  EXPECT_EQ(s.sentExchange, "001KO85");
  EXPECT_EQ(s.serialNumber, 1);
  EXPECT_FALSE(gSetup.state.sentEdited);
  // The journal was started: a new log with its header, no settings file yet.
  ASSERT_TRUE(w->fake().files.Get("UA3ABC.CBR"));
  EXPECT_NE(w->fake().files.Get("UA3ABC.CBR")->find("CALLSIGN: UA3ABC"), std::string::npos);
  EXPECT_FALSE(w->fake().files.Get("Tamrod.ini"));
  EXPECT_FALSE(w->fake().files.Get("UA3ABC.ubn"));
}

TEST(SetupWizard, FormBuildsUpTopToBottom) {
  auto w = Fresh(kFreshStart.size() - 1);  // waiting for the confirmation
  ASSERT_EQ(w->Step(), 14);
  const std::vector<std::pair<int, std::string>> rows = {
      {5, "   Удачи и успеха в соревнованиях:    "},
      {6, "      TEST CUP (CW)                   "},
      {7, "     Позывной                         "},
      {8, "    участника : UA3ABC                "},
      {9, "      Entry   :  SOAB LP              "},
      {10, "      QTH     :  Moscow MA-01         "},
      {11, "      QTH-LOC :  KO85                 "},
      {12, "      Name 1  : Ivan                  "},
      {13, "      Address : Lenina 1              "},
      {14, "      E-Mail  : ua3abc@example.org    "},
      {15, "      Club    :                       "},
      {16, "      Style   :  OPERATING            "},
      // Row 17 belongs to the keying-port step.
      {18, "      Sent NR : 001KO85               "},
      {19, "                                      "},
      {20, "                 OK? (Y/N)            "},
  };
  for (const auto& [row, text] : rows) EXPECT_EQ(w->Text(1, row, 38), text) << "row " << row;
  EXPECT_EQ(w->Text(40, 6, 35), "║   С   Н О В Ы М    Г О Д О М,   │");
  EXPECT_EQ(w->Text(40, 7, 35), "║          U A 3 A B C !          │");
  EXPECT_EQ(w->Text(51, 24, 30), " E-mail: cwlog@tamrod.example ");
  // Colours: light red greeting line, white labels and values on blue, the
  // question white on red with the cursor on its "Y".
  EXPECT_EQ(w->Fg(4, 5), 12);
  EXPECT_EQ(w->Bg(4, 5), 1);
  EXPECT_EQ(w->Fg(7, 10), 15);
  EXPECT_EQ(w->Bg(18, 10), 1);
  EXPECT_EQ(w->Bg(17, 20), 4);
  EXPECT_EQ(w->Fg(18, 20), 15);
  EXPECT_EQ(Screen().CursorCol(), 23);
  EXPECT_EQ(Screen().CursorRow(), 20);
}

TEST(SetupWizard, FieldsAndListsWhileTheyAreAsked) {
  {
    auto w = Fresh(0);  // the title field grows with the title
    EXPECT_EQ(w->Text(7, 6, 10), " ТАМРОД   ");
    EXPECT_EQ(w->Bg(7, 6), 3);
    EXPECT_EQ(w->Bg(14, 6), 3);  // the cursor cell after the text
    EXPECT_EQ(w->Bg(15, 6), 1);
    EXPECT_EQ(Screen().CursorCol(), 14);
  }
  {
    auto w = Fresh(1);  // CW or PH, phone current
    EXPECT_EQ(w->Text(16, 8, 9), " CW   PH ");
    EXPECT_EQ(w->Text(19, 9, 3), "← →");
    EXPECT_EQ(w->Bg(17, 8), 1);
    EXPECT_EQ(w->Fg(17, 8), 7);
    EXPECT_EQ(w->Bg(22, 8), 3);
    EXPECT_EQ(w->Fg(19, 9), 11);
  }
  {
    auto w = Fresh(4);  // the category list
    EXPECT_EQ(w->Text(7, 10, 5), " ↑ ↓ ");
    EXPECT_EQ(w->Text(17, 9, 11), " SOAB      ");
    EXPECT_EQ(w->Text(17, 24, 11), " CHECK LOG ");
    EXPECT_EQ(w->Bg(17, 9), 3);
    EXPECT_EQ(w->Bg(27, 9), 3);
    EXPECT_EQ(w->Bg(17, 10), 1);
    EXPECT_EQ(w->Fg(18, 10), 7);
  }
  {
    auto w = Fresh(5);  // power: none stored, so high power comes first
    EXPECT_EQ(w->Text(32, 9, 20), "Power :  HIGH POWER ");
    EXPECT_EQ(w->Text(32, 10, 20), " ↑ ↓     LOW POWER  ");
    EXPECT_EQ(w->Bg(41, 9), 3);
    EXPECT_EQ(w->Bg(41, 10), 1);
  }
  {
    auto w = Fresh(6);  // the QTH with its note
    EXPECT_EQ(w->Text(28, 11, 41), "(Необходимо указать QTH и район по \"RDA\")");
    EXPECT_EQ(w->Bg(17, 10), 3);
    EXPECT_EQ(w->Bg(80, 10), 3);
  }
  {
    auto w = Fresh(7);  // the coordinates question
    EXPECT_EQ(w->Text(7, 11, 16), "QTH-LOC :  " + std::string("     "));
    EXPECT_EQ(w->Text(25, 11, 47), "Определить ваш QTH-locator по координатам?  Y/N");
    EXPECT_EQ(w->Fg(25, 11), 11);
    EXPECT_EQ(Screen().CursorCol(), 69);
  }
  {
    auto w = Fresh(12);  // the operating mode: three choices in CW
    EXPECT_EQ(w->Text(7, 16, 22), "Style   :  OPERATING  ");
    EXPECT_EQ(w->Text(7, 17, 22), " ↑ ↓       WRITELOG   ");
    EXPECT_EQ(w->Text(17, 18, 11), " TRAINING  ");
    EXPECT_EQ(w->Bg(18, 16), 3);
    EXPECT_EQ(w->Bg(18, 17), 1);
  }
  {
    auto w = Fresh(14);  // the sent number, cursor after the three digits
    EXPECT_EQ(w->Text(6, 18, 21), " Sent NR :  001KO85  ");
    EXPECT_EQ(w->Bg(17, 18), 3);
    EXPECT_EQ(w->Bg(26, 18), 3);
    EXPECT_EQ(Screen().CursorCol(), 21);
  }
}

TEST(SetupWizard, CompletePreviousSetupAsksOnlyTheCallAndTheConfirmation) {
  {
    Wizard w(kFullIni, kFullLog);
    w.Run(kCtrlEnter);
    EXPECT_EQ(w.Step(), 2);  // step 1 passed over
    EXPECT_EQ(w.Text(34, 8, 31), kHint);
    EXPECT_EQ(w.Fg(34, 8), 7);
    EXPECT_EQ(w.Text(1, 6, 20), "      TEST (CW)     ");
  }
  Wizard w(kFullIni, kFullLog);
  w.Run(std::string(kCtrlEnter) + kEnter);
  ASSERT_EQ(w.Step(), 14);
  EXPECT_EQ(w.fake().keyboard.Pending(), 0u);
  // The form still shows every value, the restored ones included.
  const std::vector<std::pair<int, std::string>> rows = {
      {6, "      TAMROD CUP (CW)"}, {8, "    участника : RA3ABC"},
      {9, "      Entry   :  SOAB HP"},     {10, "      QTH     :  Moscow, MO-12"},
      {11, "      QTH-LOC :  KO85"},       {12, "      Name 1  : Ivan Petrov"},
      {13, "      Name 2  : Petr Ivanov"}, {14, "      Address : Lenina 1"},
      {15, "                Moscow"},      {16, "      E-Mail  : op@example.org"},
      {17, "      Club    : Radio club"},  {18, "      Style   :  OPERATING"},
      {20, "      Sent NR : 001KO85"},     {22, "                 OK? (Y/N)"},
  };
  for (const auto& [row, text] : rows) EXPECT_EQ(w.Text(1, row, static_cast<int>(cp866::FromUtf8(text).size())), text);
  EXPECT_FALSE(w.ScreenShows(kHint));
  w.Run(std::string(kCtrlEnter) + kEnter + "y");
  ASSERT_TRUE(w.Done());
  EXPECT_EQ(Settings().contestTitle, "TAMROD CUP");
  // The log was read back: its contact is in memory and the serial number
  // goes on from it.
  EXPECT_EQ(gQso.QsoCount, 1);
  EXPECT_EQ(Settings().serialNumber, 2);
  EXPECT_EQ(Settings().sentExchange, "002KO85");
  EXPECT_TRUE(w.fake().files.Get("RA3ABC.BAK"));
}

// The form shows the title and the call in force: a title typed in the
// first step wins over the log's, one left as offered gives way to it, and
// the call typed is kept whatever call the header names.
TEST(SetupWizard, TitleAndCallOfTheFormAreTheOnesUsed) {
  struct Case {
    std::string titleKeys;
    std::string header;  // the log's CALLSIGN line
    std::string title;
  };
  const Case cases[] = {
      {"\x1bnew cup\r", "CALLSIGN: RA3ABC\r\n", "NEW CUP"},
      {kEnter, "CALLSIGN: RA3ABC\r\n", "TAMROD CUP"},
      {"\b\bST\r", "CALLSIGN: RA3ABC\r\n", "TAMROD CUP"},  // typed back as it was
      {"\x1bnew cup\r\r\nn\r", "CALLSIGN: RA3ABC\r\n", "NEW CUP"},  // and kept over "N"
      {kEnter, "CALLSIGN: RA3XYZ/QRP\r\n", "TAMROD CUP"},
  };
  for (const Case& c : cases) {
    std::string log = kFullLog;
    log.replace(log.find("CALLSIGN: RA3ABC\r\n"), 18, c.header);
    Wizard w(kFullIni, log);
    w.Run(c.titleKeys + kEnter + kCtrlEnter + "y");
    ASSERT_TRUE(w.Done()) << c.titleKeys;
    EXPECT_EQ(Settings().contestTitle, c.title) << c.titleKeys;
    EXPECT_EQ(Settings().ownCall, "RA3ABC") << c.header;
    EXPECT_EQ(Settings().ownCallPadded, "RA3ABC      ") << c.header;
    const std::string line = "      " + c.title + " (CW)  ";
    EXPECT_EQ(w.Text(1, 6, static_cast<int>(line.size())), line) << c.titleKeys;
    const std::string written = *w.fake().files.Get("RA3ABC.CBR");
    EXPECT_NE(written.find("CONTEST: " + c.title + "\r\n"), std::string::npos) << c.titleKeys;
    EXPECT_NE(written.find("CALLSIGN: RA3ABC\r\n"), std::string::npos) << c.header;
  }
  // The greeting box stays whole over a long title drawn again.
  std::string log = kFullLog;
  log.replace(log.find("TAMROD CUP"), 10, std::string(40, 'T'));
  Wizard w(kFullIni, log);
  w.Run(std::string(kEnter) + kEnter + kEnter);
  EXPECT_EQ(w.Text(7, 6, 33), std::string(33, 'T'));
  EXPECT_EQ(w.Text(40, 6, 3), "║  ");
  EXPECT_EQ(w.Fg(40, 6), 14);
}

TEST(SetupWizard, TheRigOfRigIniHasARowOfItsOwn) {
  const std::string kRig = "MODEL=2\r\nDEVICE=127.0.0.1:4532\r\n";
  const std::string kByIdRig =
      "MODEL=1035\nDEVICE=/dev/serial/by-id/usb-Silicon_Labs_CP2105_Dual_USB_to_UART_Bridge-if00-port0\n";
  const std::string kWritelogIni = "TEST\r\nRA3ABC\r\n3121011\r\n001KO85\r\nT1914040100\r\n";
  struct Case {
    const char* name;
    std::string ini, rigIni;
    std::function<void(FakeRig&)> rig;
    std::string row;  // row 19, below the operating mode
    int colour;
    bool opened;
    std::string notice;  // row 20, when Rig.ini had a line to ignore
    int sentRow;
  };
  const std::vector<Case> cases = {
      {"answering", kFullIni, kRig, [](FakeRig& r) { r.Tune(14'025'000); },
       "      Rig     :  Dummy, 127.0.0.1:4532  14025.0 kHz", 15, true, "", 21},
      {"no answer, and why", kFullIni, kRig, [](FakeRig& r) { r.StopAnswering("IO error"); },
       "      Rig     :  Dummy, 127.0.0.1:4532  no answer: IO error", 14, true, "", 21},
      {"no answer yet", kFullIni, kRig, [](FakeRig&) {}, "      Rig     :  Dummy, 127.0.0.1:4532  no answer", 14,
       true, "", 21},
      // The answer stays whole beside a device name too long for the row.
      {"a long device that does not answer", kFullIni, kByIdRig,
       [](FakeRig& r) {
         r.description = "Yaesu FT-991";
         r.StopAnswering("No such file or directory");
       },
       "      Rig     :  Yaesu ...-if00-port0  no answer: No such file or directory", 14, true, "", 21},
      {"a long device that answers", kFullIni, kByIdRig,
       [](FakeRig& r) {
         r.description = "Yaesu FT-991";
         r.Tune(3'512'300);
       },
       "      Rig     :  Yaesu FT-991, ...USB_to_UART_Bridge-if00-port0  3512.3 kHz", 15, true, "", 21},
      {"a model Hamlib does not know", kFullIni, "MODEL=77777\n",
       [](FakeRig& r) { r.refuseOpen = "model 77777 unknown to Hamlib"; },
       "      Rig     :  model 77777 unknown to Hamlib", 14, false, "", 21},
      // The rig is used, and shown with its answer; the lines ignored are
      // counted on the row below.
      {"lines ignored", kFullIni, kRig + "SPEED=fast\r\nFOO=1\r\n", [](FakeRig& r) { r.Tune(7'012'000); },
       "      Rig     :  Dummy, 127.0.0.1:4532  7012.0 kHz", 15, true,
       "      Rig.ini line 3 ignored: SPEED must be a baud rate (and 1 more)", 22},
      {"no model", kFullIni, "DEVICE=/dev/ttyUSB0\n", [](FakeRig&) {},
       "      Rig     :  Rig.ini has no MODEL= line: no rig used", 14, false, "", 21},
      // WRITELOG has no port step, and its bands are typed.
      {"WRITELOG", kWritelogIni, kRig, [](FakeRig& r) { r.Tune(14'025'000); },
       "      Rig     :  not used in WRITELOG", 15, false, "", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wizard w(c.ini, kFullLog);
    w.arrange = [&c](FakePlatform& f) {
      f.files.Put("Rig.ini", c.rigIni);
      c.rig(f.rig);
    };
    w.Run(Keys(kPreviousWalk, 14));
    ASSERT_EQ(w.Step(), 14);
    EXPECT_EQ(w.Text(1, 19, 80).substr(0, c.row.size()), c.row);
    EXPECT_EQ(w.Fg(18, 19), c.colour);
    EXPECT_EQ(w.fake().rig.IsOpen(), c.opened);
    if (!c.notice.empty()) {
      EXPECT_EQ(w.Text(1, 20, static_cast<int>(c.notice.size())), c.notice);
      EXPECT_EQ(w.Fg(7, 20), 14);
    }
    // The steps after it come one row lower.
    EXPECT_EQ(w.Text(1, c.sentRow, 16), "      Sent NR : ");
    EXPECT_EQ(w.Text(1, c.sentRow + 2, 26), "                 OK? (Y/N)");
    if (c.sentRow > 20) {
      EXPECT_EQ(w.Text(1, c.sentRow - 1, 21), "      CW port :  COM1");
    }
  }
}

// The form at its deepest (three names, three address lines, e-mail,
// club) with the rig's row, and in training also the trainer's: every
// step stays on the screen, and nothing is written over the address the log
// is sent to, on row 24. The port step's notices go beside the final
// question, and the trainer's settings beside the style.
TEST(SetupWizard, TheDeepestFormKeepsTheAddressAndEveryStepOnTheScreen) {
  struct Case {
    const char* name;
    std::string style;  // the keys of the style step
    std::vector<std::pair<int, std::string>> rows;
    std::string rigIniMore = {};  // lines after the rig's two
  };
  const std::string rig = "      Rig     :  Dummy, 127.0.0.1:4532  14025.0 kHz";
  const std::vector<Case> cases = {
      {"operating", kEnter,
       {{20, "      Style   :  OPERATING"},
        {21, rig},
        {22, "      CW port :  NONE"},
        {23, "      Sent NR : 001KO85"},
        {24, std::string(50, ' ')},
        {25, "                 OK? (Y/N)  No sound device hw:9,9 (No such file or directo    "}}},
      {"training with the trainer's settings", kDown + kDown + kEnter,
       {{20, "      Style   :  TRAINING   3 callers, no noise, own serials"},
        {21, rig},
        {22, "      CW port :  NONE"},
        {23, "      Sent NR : 001KO85"},
        {24, std::string(50, ' ')},
        {25, "                 OK? (Y/N)  No sound device hw:9,9 (No such file or directo    "}}},
      // No row to spare for a line Rig.ini had to ignore: it follows the
      // rig's answer.
      {"operating with a line of Rig.ini ignored", kEnter,
       {{21, rig + "; Rig.ini line 3 ignored    "},
        {22, "      CW port :  NONE"},
        {23, "      Sent NR : 001KO85"},
        {24, std::string(50, ' ')}},
       "SPEED=fast\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wizard w;
    w.arrange = [&c](FakePlatform& f) {
      f.files.Put("Rig.ini", "MODEL=2\r\nDEVICE=127.0.0.1:4532\r\n" + c.rigIniMore);
      f.files.Put("Trainer.ini", "CALLERS=3\r\n");
      f.speaker.notice = "No sound device hw:9,9 (No such file or directory)";
      f.rig.Tune(14'025'000);
    };
    std::string keys = Keys(kFreshStart, 8);
    keys += "Ivan\rPetr\rOlga\r";
    keys += "Lenina 1\rFlat 2\rMoscow 101000\r";
    keys += "ua3abc@example.org\rClub One\r" + c.style;
    keys += std::string(kEnter) + kEnter;  // the port, the serial number
    w.Run(keys);
    ASSERT_EQ(w.Step(), 14);
    EXPECT_EQ(w.Text(51, 24, 30), " E-mail: cwlog@tamrod.example ");
    for (const auto& [row, text] : c.rows) {
      const std::string shown = w.Text(1, row, 80);
      EXPECT_EQ(shown.substr(0, text.size()), text) << "row " << row;
    }
  }
}

TEST(SetupWizard, CtrlEnterTakesThePreviousSetupWhereOffered) {
  struct Case {
    std::size_t step;  // answered with Ctrl+Enter in place of Enter
    std::string keys;
    bool taken;
    int waitingStep;
  };
  const Case cases[] = {
      {0, kCtrlEnter, true, 2},  {1, kCtrlEnter, true, 2},     {3, kCtrlEnter, true, 14},
      {4, kCtrlEnter, true, 14}, {5, kCtrlEnter, true, 14},    {6, "n\n", true, 14},
      {7, "\n\n\n", false, 8}, {8, "\n\n\n", false, 9},      {9, kCtrlEnter, true, 14},
      {10, kCtrlEnter, true, 14}, {11, kCtrlEnter, true, 14}, {13, kCtrlEnter, false, 14},
  };
  for (const Case& c : cases) {
    Wizard w(kFullIni, kFullLog);
    w.Run(Keys(kPreviousWalk, c.step) + c.keys);
    EXPECT_EQ(gSetup.state.usePreviousSetup, c.taken) << c.step;
    EXPECT_EQ(w.Step(), c.waitingStep) << c.step;
  }
}

TEST(SetupWizard, CtrlEnterWithAChangedCallTakesNoPreviousSetup) {
  Wizard w(kFullIni, kFullLog);
  w.Run(std::string(kEnter) + kEnter + "\b\bXY" + kCtrlEnter);
  EXPECT_EQ(Settings().ownCall, "RA3AXY");
  EXPECT_EQ(w.Step(), 2);  // waiting at the missing-log prompt
  w.Run(std::string(kEnter) + kEnter + "\b\bXY" + kCtrlEnter + kEnter);
  EXPECT_EQ(w.Step(), 3);
  EXPECT_FALSE(gSetup.state.usePreviousSetup);
}

TEST(SetupWizard, SettingsFileWithoutLogSkipsOnlyTheEmissionStep) {
  Wizard w(kFullIni);
  w.Run(kCtrlEnter);
  EXPECT_EQ(w.Step(), 2);
  EXPECT_EQ(w.Text(34, 8, 31), kHint);
  w.Run(std::string(kCtrlEnter) + kEnter);
  EXPECT_EQ(w.Text(16, 10, 30), "RA3ABC log is not found. OK?  ");
  w.Run(std::string(kCtrlEnter) + kEnter + kEnter);
  EXPECT_EQ(w.Step(), 3);
  EXPECT_FALSE(gSetup.state.previousSetupAvailable);
  EXPECT_FALSE(w.ScreenShows(kHint));
  EXPECT_EQ(w.Text(17, 9, 11), " SOAB      ");
}

TEST(SetupWizard, PowerStepFollowsTheCategory) {
  struct Case {
    std::string keys;  // in the category list
    int category;
    int waitingStep;
    int powerClass;
    const char* powerText;
    const char* row9;
  };
  const Case cases[] = {
      // SOSB-3.5: no power class.
      {kDown + kDown + kDown + kDown + kEnter, 5, 5, 3, "", "      Entry   :  SOSB-3.5   "},
      // SOLB and SOHB keep the stored high power, unasked.
      {kDown + kEnter, 2, 5, 1, "HP", "      Entry   :  SOLB HP    "},
      {kDown + kDown + kEnter, 3, 5, 1, "HP", "      Entry   :  SOHB HP    "},
      // Up from SOAB wraps to CHECK LOG; PgDn is the last too.
      {kUp + kEnter, 16, 5, 3, "", "      Entry   :  CHECK LOG  "},
      {kPgDn + kEnter, 16, 5, 3, "", "      Entry   :  CHECK LOG  "},
      // SOAB asks, and End picks low power.
      {std::string(kEnter) + kEnd + kEnter, 1, 5, 2, "LP", "      Entry   :  SOAB LP    "},
      {kEnter, 1, 4, 1, "HP", ""},
  };
  for (const Case& c : cases) {
    Wizard w(kFullIni, kFullLog);
    w.Run(Keys(kPreviousWalk, 3) + c.keys);
    EXPECT_EQ(w.Step(), c.waitingStep) << c.category;
    EXPECT_EQ(Settings().category, c.category);
    if (c.waitingStep != 5) continue;
    EXPECT_EQ(Settings().powerClass, c.powerClass) << c.category;
    EXPECT_EQ(Settings().powerText, c.powerText) << c.category;
    EXPECT_EQ(Settings().categoryText, CategoryName[static_cast<std::size_t>(c.category)]);
    EXPECT_EQ(w.Text(1, 9, 28), c.row9) << c.category;
  }
}

TEST(SetupWizard, HintsOnlyInTheirSteps) {
  Wizard w(kFullIni, kFullLog);
  w.Run(Keys(kPreviousWalk, 3));  // category
  EXPECT_EQ(w.Text(32, 9, 31), kHint);
  EXPECT_EQ(w.Fg(32, 9), 7);
  w.Run(Keys(kPreviousWalk, 5));  // QTH: none
  EXPECT_FALSE(w.ScreenShows(kHint));
  // The locator: the coordinates question covers the hint and, declined,
  // stays whole while the locator is edited; taken, it is cleared and the
  // hint comes back.
  w.Run(Keys(kPreviousWalk, 6));
  EXPECT_EQ(w.Text(25, 11, 47), "Определить ваш QTH-locator по координатам?  Y/N");
  w.Run(Keys(kPreviousWalk, 6) + "n");
  EXPECT_EQ(w.Text(25, 11, 47), "Определить ваш QTH-locator по координатам?  Y/N");
  w.Run(Keys(kPreviousWalk, 6) + "y55\r37\r");
  EXPECT_EQ(w.Text(33, 11, 31), kHint);
  w.Run(Keys(kPreviousWalk, 11));  // operating mode, form row 17
  EXPECT_EQ(w.Text(31, 18, 31), kHint);
  w.Run(Keys(kPreviousWalk, 13));  // sent number: none
  EXPECT_FALSE(w.ScreenShows(kHint));
}

TEST(SetupWizard, PhoneOffersNoTraining) {
  {
    Wizard w(kPhoneTrainingIni, kFullLog);
    w.Run(Keys(kPreviousWalk, 11));
    ASSERT_EQ(w.Step(), 11);
    EXPECT_EQ(w.Text(17, 18, 11), " OPERATING ");
    EXPECT_EQ(w.Text(17, 19, 11), " WRITELOG  ");
    EXPECT_EQ(w.Text(17, 20, 11), "           ");
    EXPECT_EQ(w.Bg(18, 18), 3);
    EXPECT_EQ(Settings().operatingMode, kOperating);
    w.Run(Keys(kPreviousWalk, 11) + kDown + kDown + kEnter);  // wraps round to OPERATING
    EXPECT_EQ(w.Step(), 13);                                  // no port step in phone
    EXPECT_EQ(Settings().operatingMode, kOperating);
  }
  {
    // Taken from the previous setup, too.
    Wizard w(kPhoneTrainingIni, kFullLog);
    w.Run(std::string(kCtrlEnter) + kEnter + "y");
    ASSERT_TRUE(w.Done());
    EXPECT_EQ(Settings().operatingMode, kOperating);
    EXPECT_EQ(w.Text(17, 18, 11), " OPERATING ");
    EXPECT_FALSE(w.fake().files.Get("RA3ABC.ubn"));
  }
}

TEST(SetupWizard, TrainingOpensTheMistakesList) {
  Wizard w(kFullIni, kFullLog);
  w.Run(Keys(kPreviousWalk, 11) + kEnd + kEnter + kEnter + kEnter + "y");
  ASSERT_TRUE(w.Done());
  EXPECT_EQ(Settings().operatingMode, kTraining);
  EXPECT_TRUE(w.fake().files.Get("RA3ABC.ubn"));
}

TEST(SetupWizard, OperatingModeKeys) {
  const struct {
    std::string keys;
    int mode;
  } cases[] = {
      {kDown, 2}, {kUp, 3}, {kDown + kDown + kDown, 1}, {kEnd, 3}, {kEnd + kHome, 1},
      {X(key::kCtrlPgDn), 3}, {kEnd + X(key::kCtrlHome), 1}, {kEnd + X(key::kPgUp), 1},
  };
  for (const auto& c : cases) {
    Wizard w(kFullIni, kFullLog);
    w.Run(Keys(kPreviousWalk, 11) + c.keys + kEnter);
    EXPECT_EQ(Settings().operatingMode, c.mode) << c.mode;
    // The port step comes in CW for OPERATING and TRAINING only.
    EXPECT_EQ(w.Step(), c.mode == kWritelog ? 13 : 12) << c.mode;
  }
}

// The sent-number step of a complete previous setup (CW, so the port step
// comes first), then Enter and the confirmation.
struct SentCase {
  std::string keys;
  const char* field;  // while waiting, before Enter
  int cursorCol;
  const char* sent;   // after the setup
  int serial;
  bool edited;
};

TEST(SetupWizard, SentNumberStep) {
  const SentCase cases[] = {
      // Nothing typed: the log's last number goes on by one.
      {"", " 001KO85  ", 21, "002KO85", 2, false},
      // Three digits, cursor after them: a fourth is inserted, the next
      // replaces it; the typed number wins over the log.
      {"2", " 0012KO85 ", 21, "0012KO85", 12, true},
      {"23", " 0013KO85 ", 21, "0013KO85", 13, true},
      // Esc leaves the locator: Enter waits for a digit; one digit is
      // padded to three.
      {"\x1b", " KO85     ", 18, nullptr, 0, true},
      {"\x1b" + std::string(kEnter) + "7", " 7KO85    ", 19, "007KO85", 7, true},
      {"\x1b" "12", " 12KO85   ", 20, "012KO85", 12, true},
      // Backspace from the end of the digits, then new ones in front of the
      // locator.
      {"\b\b\b123", " 123KO85  ", 21, "123KO85", 123, true},
      // Home, then digits replace the digits under the cursor.
      {kHome + "5", " 501KO85  ", 19, "501KO85", 501, true},
      {kHome + "99", " 991KO85  ", 20, "991KO85", 991, true},
      // On the last digit, with the locator right of it, a digit goes in
      // front of it.
      {kLeft + "5", " 0051KO85 ", 21, "0051KO85", 51, true},
      // Right stops at column 5 and at the locator; Left at column 2.
      {kHome + kRight + kRight + kRight + kRight, " 001KO85  ", 21, "002KO85", 2, false},
      {kLeft + kLeft + kLeft + kLeft + kLeft, " 001KO85  ", 18, "002KO85", 2, false},
      // Del takes the character under the cursor; too short a text stays.
      {kHome + kDel + kDel + kDel + kDel, " O85      ", 18, nullptr, 0, true},
      {kHome + kDel, " 01KO85   ", 18, "001KO85", 1, true},
  };
  for (const SentCase& c : cases) {
    Wizard w(kFullIni, kFullLog);
    const std::string walk = Keys(kPreviousWalk, 13);
    w.Run(walk + c.keys);
    ASSERT_EQ(w.Step(), 13) << c.keys;
    EXPECT_EQ(w.Text(17, 20, 10), c.field) << c.keys;
    EXPECT_EQ(Screen().CursorCol(), c.cursorCol) << c.keys;
    EXPECT_EQ(gSetup.state.sentEdited, c.edited) << c.keys;
    w.Run(walk + c.keys + kEnter + "y");
    if (!c.sent) {
      EXPECT_EQ(w.Step(), 13) << "Enter refused: " << c.keys;
      continue;
    }
    ASSERT_TRUE(w.Done()) << c.keys;
    EXPECT_EQ(Settings().sentExchange, c.sent) << c.keys;
    EXPECT_EQ(Settings().serialNumber, c.serial) << c.keys;
  }
}

TEST(SetupWizard, SentNumberOfTheSettingsIsRebuiltWithTheLocator) {
  struct Case {
    const char* line4;
    const char* field;
    const char* sent;
  };
  const Case cases[] = {
      {"045KO85", " 045KN44  ", "045KN44"},
      {"0123", " 0123KN44 ", "0123KN44"},
      {"9", " 9KN44    ", "009KN44"},
      // Too many digits would push the locator out: four are kept.
      {"123456", " 123456KN ", "1234KN44"},
      {"x1", " x1KN44   ", "001KN44"},
  };
  for (const Case& c : cases) {
    // A phone entry whose log has a header and no contacts; the locator is
    // typed anew.
    Wizard w("TEST\r\nRA3ABC\r\n3211011\r\n" + std::string(c.line4) + "\r\nT1914040100\r\n",
             "QTH: Moscow\r\nOPERATORS: Ivan\r\nADDRESS: Lenina 1\r\n");
    const std::string keys = std::string(kEnter) + kEnter + kEnter + kEnter + kEnter + kEnter + "n\x1bkn44\r" +
                             "\r\r" + "\r\r" + kEnter + kEnter + kEnter;
    w.Run(keys);
    ASSERT_EQ(w.Step(), 13) << c.line4;
    EXPECT_EQ(w.Text(17, 17, 10), c.field) << c.line4;
    w.Run(keys + kEnter + "y");
    ASSERT_TRUE(w.Done()) << c.line4;
    EXPECT_EQ(Settings().sentExchange, c.sent) << c.line4;
  }
}

TEST(SetupWizard, NoAtTheConfirmationStartsAgainWithTheValuesKept) {
  auto w = Fresh(kFreshStart.size() - 1);
  w->Run(Keys(kFreshStart, kFreshStart.size() - 1) + "xn");
  EXPECT_EQ(w->Step(), 0);
  EXPECT_EQ(gSetup.state.formRow, 11);
  EXPECT_EQ(w->Text(7, 6, 10), " TEST CUP ");
  for (int row = 7; row <= 25; ++row) EXPECT_EQ(w->Text(3, row, 78), std::string(78, ' ')) << row;
  EXPECT_EQ(w->Bg(3, 24), 1);
  // The call is kept and its log looked for again.
  const std::string again = Keys(kFreshStart, kFreshStart.size() - 1) + "n" + kEnter + kEnter + kEnter;
  w->Run(again);
  EXPECT_EQ(w->Text(16, 10, 28), "UA3ABC log is not found. OK?");
  w->Run(again + kEnter + kEnter + kEnter + kEnter + "n\r" + "\r\r" + "\r\r" + kEnter + kEnter + kEnter + kEnter +
         kEnter);
  ASSERT_EQ(w->Step(), 14);
  w->Run(again + kEnter + kEnter + kEnter + kEnter + "n\r" + "\r\r" + "\r\r" + kEnter + kEnter + kEnter + kEnter +
         kEnter + "Y");
  ASSERT_TRUE(w->Done());
  const ContestSettings& s = Settings();
  EXPECT_EQ(s.contestTitle, "TEST CUP");
  EXPECT_EQ(s.emissionMode, kCw);
  EXPECT_EQ(s.ownCall, "UA3ABC");
  EXPECT_EQ(s.powerText, "LP");
  EXPECT_EQ(s.qth, "Moscow MA-01");
  EXPECT_EQ(s.locator, "KO85");
  EXPECT_EQ(s.operatorNames[0], "Ivan");
  EXPECT_EQ(s.addressLines[0], "Lenina 1");
  EXPECT_EQ(s.email, "ua3abc@example.org");
  EXPECT_EQ(w->Text(1, 13, 24), "      Address : Lenina 1");
}

TEST(SetupWizard, NoForgetsThePreviousSetupChoice) {
  Wizard w(kFullIni, kFullLog);
  w.Run(std::string(kCtrlEnter) + kEnter + "n" + kEnter + kEnter + kEnter);
  // Steps are asked again until Ctrl+Enter is given anew.
  EXPECT_EQ(w.Step(), 3);
  EXPECT_FALSE(gSetup.state.usePreviousSetup);
}

TEST(SetupWizard, AltXLeavesFromEveryPrompt) {
  const std::vector<std::string> prefixes = {
      "",                                          // title
      Keys(kFreshStart, 1),                        // CW or phone
      Keys(kFreshStart, 2),                        // call
      Keys(kFreshStart, 3),                        // the missing-log prompt
      Keys(kFreshStart, 4),                        // category
      Keys(kFreshStart, 5),                        // power
      Keys(kFreshStart, 7),                        // the coordinates question
      Keys(kFreshStart, 7) + "y12",                // a coordinate field
      Keys(kFreshStart, 7) + "n",                  // the locator
      Keys(kFreshStart, 8) + "Ivan\r",             // the second name
      Keys(kFreshStart, 12),                       // operating mode
      Keys(kFreshStart, 13),                       // the port step
      Keys(kFreshStart, 14) + "1",                 // sent number
      Keys(kFreshStart, 15),                       // confirmation
  };
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    Wizard w;
    w.Run(prefixes[i] + kAltX + kEnter);
    EXPECT_TRUE(w.result.exited) << i;
    EXPECT_EQ(w.result.code, 0) << i;
    EXPECT_EQ(w.fake().keyboard.Pending(), 1u) << i;
    EXPECT_EQ(w.sc->Row(6), std::string(80, ' ')) << i;
    EXPECT_EQ(Screen().At(7, 6).attr, 0x07) << i;
  }
}

TEST(SetupWizard, ShiftTabGoesBack) {
  struct Case {
    std::size_t answers;
    std::string keys;
    int waitingStep;
  };
  const Case cases[] = {
      {4, kShiftTab, 2},                       // category to call
      {5, kShiftTab, 3},                       // power to category
      {6, kShiftTab, 3},                       // QTH to category
      {7, "n" + kShiftTab, 5},                 // locator to QTH
      {8, kShiftTab, 6},                       // names to locator
      {9, kShiftTab, 7},                       // address to names
      {9, kShiftTab + kShiftTab, 6},
      {0, kShiftTab, 0},                       // none in the title,
      {1, kShiftTab, 1},                       // the emission,
      {2, kShiftTab, 2},                       // the call,
      {10, kShiftTab, 9},                      // the e-mail,
      {11, kShiftTab, 10},                     // the club,
      {12, kShiftTab, 11},                     // the operating mode
      {14, kShiftTab, 13},                     // and the sent number
  };
  for (const Case& c : cases) {
    auto w = Fresh(c.answers);
    w->Run(Keys(kFreshStart, c.answers) + c.keys);
    EXPECT_EQ(w->Step(), c.waitingStep) << c.answers << " " << c.keys.size();
  }
  // Back to the call: its log is looked for again after it.
  auto w = Fresh(4);
  w->Run(Keys(kFreshStart, 4) + kShiftTab + kEnter);
  EXPECT_EQ(w->Text(16, 10, 28), "UA3ABC log is not found. OK?");
}

TEST(SetupWizard, GoingBackFromTheAddressKeepsTheFormInPlace) {
  // Two names, back from the address to the names, one name taken out,
  // then on again: the address follows the one name left.
  auto w = std::make_unique<Wizard>();
  const std::string keys = Keys(kFreshStart, 8) + "Ivan\rPetr\r\r" + kShiftTab + kDown + "\x1b" + kUp + "\r\r" +
                           "Lenina 1\r\r";
  w->Run(keys);
  ASSERT_EQ(w->Step(), 9);
  EXPECT_EQ(w->Text(1, 12, 24), "      Name 1  : Ivan    ");
  EXPECT_EQ(w->Text(1, 13, 24), "      Address : Lenina 1");
  EXPECT_EQ(w->Text(1, 14, 24), "      E-Mail  :         ");
  EXPECT_EQ(Settings().operatorNames, (std::array<std::string, 3>{"Ivan", "", ""}));
  // Back from the names to the locator and on again.
  w->Run(Keys(kFreshStart, 8) + "Ivan" + kShiftTab + "n\r" + "\r\r" + "Lenina 1\r\r");
  ASSERT_EQ(w->Step(), 9);
  EXPECT_EQ(w->Text(1, 13, 24), "      Address : Lenina 1");
}

TEST(SetupWizard, NamesAndAddressLines) {
  struct Case {
    std::string keys;
    int waitingStep;
    std::array<std::string, 3> names;
  };
  const Case cases[] = {
      {"\r", 7, {"", "", ""}},                          // name 1 is required
      {"A\r\r", 8, {"A", "", ""}},
      {"A\tB\tC\t", 8, {"A", "B", "C"}},                 // Tab as Enter
      {"A\nB\n\n", 8, {"A", "B", ""}},                   // Ctrl+Enter as Enter
      {"A" + kDown + kDown + "C\r", 8, {"A", "", "C"}},  // Down, no further than 3
      {"A" + kDown + kDown + kDown + kUp + "B" + kUp + kUp + "X\r\r\r", 8, {"AX", "B", ""}},
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<Wizard>();
    w->Run(Keys(kFreshStart, 8) + c.keys);
    EXPECT_EQ(w->Step(), c.waitingStep) << c.keys;
    EXPECT_EQ(Settings().operatorNames, c.names) << c.keys;
  }
  // Only names that sort after "!" are written, and they move the form.
  auto w = std::make_unique<Wizard>();
  w->Run(Keys(kFreshStart, 8) + " X\rB\rC\r");
  ASSERT_EQ(w->Step(), 8);
  EXPECT_EQ(w->Text(17, 12, 2), "B ");
  EXPECT_EQ(w->Text(17, 13, 2), "C ");
  EXPECT_EQ(w->Text(7, 14, 9), "Address :");
}

TEST(SetupWizard, TextFieldRules) {
  struct Case {
    std::size_t answers;  // of the fresh start before the field
    std::string keys;
    std::string ContestSettings::*field;
    std::string expected;
  };
  const std::string fifty(50, 'a');
  const Case cases[] = {
      // Title: no leading or double blanks, Latin upper-cased, Cyrillic and
      // "/" to "Z" taken, other signs not; typed up to column 44.
      {0, "\x1b a  b/z!#(" + cp866::FromUtf8("Ж"), &ContestSettings::contestTitle, "A B/Z" + cp866::FromUtf8("Ж")},
      {0, "\x1b" + fifty, &ContestSettings::contestTitle, std::string(43, 'A')},
      {0, "\x1b" + fifty + kHome + "bb", &ContestSettings::contestTitle, "BB" + std::string(42, 'A')},
      // Call: letters, digits and "-", "." and "/", at most 10.
      {2, "\x1bua3abc/p.-x!@ ", &ContestSettings::ownCall, "UA3ABC/P.-"},
      {2, "\x1bua3abc" + kLeft + kLeft + kDel + "x" + kEnd + "\b" + kHome + "r", &ContestSettings::ownCall,
       "RUA3AX"},
      // QTH: any character from the blank up, as typed.
      {6, cp866::FromUtf8(" Москва, mo-12"), &ContestSettings::qth, cp866::FromUtf8(" Москва, mo-12")},
      {6, std::string(70, 'q'), &ContestSettings::qth, std::string(62, 'q')},
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<Wizard>();
    w->Run(Keys(kFreshStart, c.answers) + c.keys);
    EXPECT_EQ(Settings().*c.field, c.expected) << c.keys;
  }
  // E-mail: no blanks, no Cyrillic, typed up to column 60.
  Wizard w(kFullIni, kFullLog);
  w.Run(Keys(kPreviousWalk, 9) + "\x1b" + "a b" + cp866::FromUtf8("ж") + "c" + std::string(70, 'd'));
  EXPECT_EQ(Settings().email, "abc" + std::string(56, 'd'));
}

TEST(SetupWizard, TitleAndCallNeedTheirLength) {
  auto w = std::make_unique<Wizard>();
  w->Run("\x1bT\r\n");
  EXPECT_EQ(w->Step(), 0);
  w->Run("\x1bT\r\nA\r");
  EXPECT_EQ(w->Step(), 1);
  w->Run(Keys(kFreshStart, 2) + "\x1bUA\r\n");
  EXPECT_EQ(w->Step(), 2);
  EXPECT_EQ(w->Text(17, 8, 4), " UA ");
  // The box greets calls of R and U only.
  w->Run(Keys(kFreshStart, 2) + "\x1b" "DL1ABC\r");
  EXPECT_EQ(w->Text(40, 5, 36), std::string(36, ' '));
}

TEST(SetupWizard, QthNeedsFourCharacters) {
  auto w = std::make_unique<Wizard>();
  w->Run(Keys(kFreshStart, 6) + "abc\r\n");
  EXPECT_EQ(w->Step(), 5);
  w->Run(Keys(kFreshStart, 6) + "abcd\r");
  EXPECT_EQ(w->Step(), 6);
  EXPECT_EQ(w->Text(17, 10, 6), " abcd ");
}

TEST(SetupWizard, LocatorFieldTakesOnlyALocator) {
  struct Case {
    std::string keys;  // after "n" to the coordinates question
    int waitingStep;
    const char* locator;
  };
  const Case cases[] = {
      {"ko85\r", 7, "KO85"},
      {"k8o85s\r", 7, "KO85"},  // letters first, then digits
      {"kozz85\r", 7, "KO85"},  // S to Z are no field letters
      {"ko8\r", 6, "KO8"},
      {"ko\n", 6, "KO"},        // a short locator is refused on Ctrl+Enter too
      {"ko85" + kHome + kDel + "\r", 6, "O85"},
      {"ko85" + kHome + kDel + "k\r", 7, "KO85"},
      {"ko85" + kHome + "a\r", 6, "AKO8"},  // cut to four, and no locator
      {"ko85\x1b" "ab12\r", 7, "AB12"},
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<Wizard>();
    w->Run(Keys(kFreshStart, 7) + "n" + c.keys);
    EXPECT_EQ(w->Step(), c.waitingStep) << c.keys;
    EXPECT_EQ(Settings().locator, c.locator) << c.keys;
  }
  // The own coordinates follow the locator: the first contact's distance is
  // measured from them.
  auto w = std::make_unique<Wizard>();
  w->Run(Keys(kFreshStart, 8));
  Real48 lat, lon;
  LocatorToRadians("KO85", lat, lon);
  EXPECT_EQ(gScoring.OwnLatitude, lat);
  EXPECT_EQ(gScoring.OwnLongitude, lon);
}

TEST(SetupWizard, RestoredLocatorThatIsNoLocatorIsAskedFor) {
  Wizard w("TEST\r\nRA3ABC\r\n3211011\r\n001KZ\r\nT1914040100\r\n",
           "QTH: Moscow\r\nOPERATORS: Ivan\r\nADDRESS: Lenina 1\r\n");
  w.Run(std::string(kCtrlEnter) + kEnter);
  EXPECT_EQ(w.Step(), 6);
  w.Run(std::string(kCtrlEnter) + kEnter + "n\x1bko85\n");
  EXPECT_EQ(w.Step(), 14);  // the rest from the previous setup
  EXPECT_EQ(Settings().locator, "KO85");
}

TEST(SetupWizard, CoordinatesGiveTheLocator) {
  struct Case {
    std::string keys;  // after "y"
    const char* locator;
  };
  const Case cases[] = {
      {"59\t30\r", "KO59"},
      {"59 30\r", "KO59"},
      {"59\r30\r", "KO59"},
      {"-5\r-5\r", "II74"},
      {"90\r0\r", "JR00"},
      {"0\r180\r", "AJ00"},
      {"55\r37\r", "KO85"},
      {"-34\r-58\r", "GF05"},
      // Tab from the longitude back to the latitude, which is edited again.
      {"10\r20\t\x1b" "55\r\x1b" "37\r", "KO85"},
      // "-" only in front, once, at most four characters.
      {"5-9\r3-0\r", "KO59"},
      {"5" + kHome + "-" + kHome + "-3\r" + kHome + "-" + kHome + "-" + kHome + "1" + kEnd + "5\r", "II74"},
      {"12345\b\b\b\r0\r", "JJ01"},
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<Wizard>();
    w->Run(Keys(kFreshStart, 7) + "y" + c.keys);
    ASSERT_EQ(w->Step(), 6) << c.keys;
    EXPECT_EQ(Settings().locator, c.locator) << c.keys;
    EXPECT_EQ(w->Text(17, 11, 6), " " + std::string(c.locator) + " ") << c.keys;
    EXPECT_EQ(w->Text(24, 12, 52), std::string(52, ' ')) << c.keys;  // the offer is gone
    w->Run(Keys(kFreshStart, 7) + "y" + c.keys + kEnter);
    EXPECT_EQ(w->Step(), 7) << c.keys;
  }
}

TEST(SetupWizard, WrongCoordinatesAreAskedAgain) {
  struct Case {
    std::string keys;  // after "y"
    int field;         // 0 latitude, 1 longitude: where the cursor stays
  };
  const Case cases[] = {
      {"91\r", 0}, {"-91\t", 0}, {"\r", 0}, {"-\r", 0}, {"-" + kHome + "-- ", 0},
      {"0\r181\r", 1}, {"0\r-181\t", 1}, {"0\r\r", 1},
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<Wizard>();
    w->Run(Keys(kFreshStart, 7) + "y" + c.keys);
    EXPECT_EQ(w->Text(30, 17, 30), " Неверные значения координат! ") << c.keys;
    EXPECT_EQ(w->Bg(30, 17), 4);
    EXPECT_EQ(w->Fg(31, 17), 15);
    EXPECT_EQ(Screen().CursorRow(), 11);
    EXPECT_EQ(Screen().CursorCol() < 52, c.field == 0) << c.keys;
    // The next key clears the error.
    w->Run(Keys(kFreshStart, 7) + "y" + c.keys + kLeft);
    EXPECT_EQ(w->Text(30, 17, 30), std::string(30, ' ')) << c.keys;
  }
  // The screen of the offer.
  auto w = std::make_unique<Wizard>();
  w->Run(Keys(kFreshStart, 7) + "y-12");
  EXPECT_EQ(w->Text(25, 11, 39), " Coordinates: -12   °North        °East");
  EXPECT_EQ(w->Text(25, 12, 44), "Для правильного определения квадрата следует");
  EXPECT_EQ(w->Text(25, 16, 42), " введите отрицательные значения координат!");
  EXPECT_EQ(w->Fg(25, 12), 14);
  EXPECT_EQ(w->Bg(38, 11), 3);
  EXPECT_EQ(w->Bg(57, 11), 3);
  EXPECT_EQ(Screen().CursorCol(), 42);
}

TEST(LocatorFromDegrees, SquareOfTheWholeDegrees) {
  struct Case {
    int latitude, longitude;
    const char* locator;
  };
  const Case cases[] = {
      {59, 30, "KO59"}, {-5, -5, "II74"}, {90, 0, "JR00"}, {0, 180, "AJ00"},
      {55, 37, "KO85"}, {-34, -58, "GF05"}, {-33, 151, "QF56"}, {0, 0, "JJ00"},
      {-1, -1, "II98"}, {-9, -19, "II00"}, {89, 179, "RR99"},
      // Negative multiples of the field size: the field of the square just
      // below the entered value, as for every other negative value.
      {-10, 0, "JH09"}, {0, -20, "HJ90"}, {-80, -160, "AA99"},
      // The south pole and the date line have nothing below them.
      {-90, -180, "AA00"}, {-90, 0, "JA00"}, {0, -180, "AJ00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocatorFromDegrees(c.latitude, c.longitude), c.locator) << c.latitude << " " << c.longitude;
    EXPECT_TRUE(WellFormedLocator(c.locator));
  }
}

}  // namespace
