/*
 * Checks the list kept in training mode of contacts whose logged call or received exchange differs
 * from what the simulated station sent. TrainingRun and Station set the simulated side in the
 * shared globals, Logged fills the entry line, and then RecordTrainingMistakes compares the two
 * and appends to the file. OpenMistakesList stands for the start of a run, which creates the list
 * with its header or leaves an existing one as it is. The tests compare the whole file text on the
 * fake file system, so column widths and padding count. Failures are injected through failHook,
 * with RunPart reporting whether the program stopped.
 */
#include "logfile/mistakes_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "log/qso_data.h"
#include "setup/setup_data.h"
#include "shell/shell_data.h"
#include "support/scenario.h"
#include "training/training_data.h"

namespace {

const std::string kHeader =
    "Contest: \x92\x80\x8C\x90\x8E\x84\r\n"
    "         RK3AWL mistakes list\r\n"
    "\r\n"
    "BAND MODE UT STATION SENT RCVD  Mistakes:\r\n"
    "\r\n";

// Sets what the simulated station sent, unpadded. An empty call means no station, and then nothing
// is recorded.
void Station(const std::string& call, const std::string& exchange) {
  SimStationRecord& sim = gTraining.SimStation;
  sim.call = call;
  sim.generatedCall = call;
  sim.expectedExchange = exchange;
}

// The entry line as the registration leaves it before the comparison.
void Logged(const std::string& call10, const std::string& rcvd8, const std::string& time = "1234") {
  // Nothing is padded here: the caller passes the call filled to 10 characters and the exchange to
  // 8, as the list's columns expect.
  gQso.CallField = call10;
  gQso.ExchangeField = rcvd8;
  // Four digits are split into hour and minute, so "0705" appears in the list as 07:05.
  gQso.HourText = time.substr(0, 2);
  gQso.MinuteText = time.substr(2, 2);
  Settings().sentExchange = "001KO85 ";
}

// A training run on 14 MHz CW with a simulated UA3ABC that sent 045KO85.
void TrainingRun() {
  ContestSettings& s = Settings();
  s.ownCall = "RK3AWL";
  s.operatingMode = kTraining;
  s.band = 4;
  s.emissionMode = kCw;
  Station("UA3ABC", "045KO85");
}

class MistakesListTest : public ::testing::Test {
 protected:
  // The member sc is built before this body runs, so the training settings are made with the
  // Scenario already in place.
  MistakesListTest() { TrainingRun(); }
  std::string List() const { return sc.fake.files.Get("RK3AWL.ubn").value_or("<none>"); }
  Scenario sc;
};

struct MistakeCase {
  const char* name;
  const char* call;
  const char* rcvd;
  // Expected text after the header; empty when the contact is right.
  std::string lines;
};

TEST_F(MistakesListTest, ExchangeLineCallLineBothOrNone) {
  const MistakeCase cases[] = {
      {"right", "UA3ABC    ", "045KO85 ", ""},
      {"wrong serial", "UA3ABC    ", "054KO85 ",
       "14  CW 12:34 UA3ABC     001KO85  054KO85    UA3ABC sent 045KO85 \r\n"},
      {"wrong call", "UA3ABD    ", "045KO85 ",
       "14  CW 12:34 UA3ABD     001KO85  045KO85    Station: UA3ABC    \r\n"},
      {"both, exchange first", "UA3AB     ", "045KO86 ",
       "14  CW 12:34 UA3AB      001KO85  045KO86    UA3ABC sent 045KO85 \r\n"
       "14  CW 12:34 UA3AB      001KO85  045KO86    Station: UA3ABC    \r\n"},
      // Exact comparison: case counts.
      {"lower case", "ua3abc    ", "045ko85 ",
       "14  CW 12:34 ua3abc     001KO85  045ko85    UA3ABC sent 045KO85 \r\n"
       "14  CW 12:34 ua3abc     001KO85  045ko85    Station: UA3ABC    \r\n"},
  };
  for (const MistakeCase& c : cases) {
    // Back to the bare header, so lines of the previous case don't add up.
    sc.fake.files.Put("RK3AWL.ubn", kHeader);
    Logged(c.call, c.rcvd);
    RecordTrainingMistakes();
    EXPECT_EQ(List(), kHeader + c.lines) << c.name;
  }
}

TEST_F(MistakesListTest, BandModeAndLongValuesKeepTheirWidths) {
  sc.fake.files.Put("RK3AWL.ubn", kHeader);
  Settings().band = 1;
  Settings().emissionMode = kPhone;
  // A call of 10 and an exchange of 8 characters fill their columns, leaving only the separating
  // blanks.
  Station("RA9ABCDEFG", "1234MO12");
  Logged("RA9ABCDEFH", "1234MO12", "0705");
  RecordTrainingMistakes();
  // The mode is still phone from above, hence PH in the second line too.
  Settings().band = 3;
  Station("R1A", "007KO59");
  Logged("R1A       ", "007KO58 ", "2359");
  RecordTrainingMistakes();
  EXPECT_EQ(List(), kHeader +
                        "1.8 PH 07:05 RA9ABCDEFH 001KO85  1234MO12   Station: RA9ABCDEFG\r\n"
                        "7   PH 23:59 R1A        001KO85  007KO58    R1A sent 007KO59 \r\n");
}

TEST_F(MistakesListTest, FirstRunWritesTheHeaderAndASecondRunAppendsBelow) {
  OpenMistakesList();
  EXPECT_EQ(List(), kHeader);
  Logged("UA3ABD    ", "045KO85 ");
  RecordTrainingMistakes();
  const std::string firstRun = kHeader + "14  CW 12:34 UA3ABD     001KO85  045KO85    Station: UA3ABC    \r\n";
  EXPECT_EQ(List(), firstRun);

  // The next training run with the same own call: no second header.
  OpenMistakesList();
  EXPECT_EQ(List(), firstRun);
  Station("DL1ABC", "012KO74");
  Logged("DL1ABC    ", "021KO74 ", "1300");
  RecordTrainingMistakes();
  EXPECT_EQ(List(), firstRun + "14  CW 13:00 DL1ABC     001KO85  021KO74    DL1ABC sent 012KO74 \r\n");
}

TEST_F(MistakesListTest, NothingOutsideTrainingOrWithoutAStation) {
  // Both values are wrong, so a comparison made by mistake would leave a file behind.
  Logged("UA3ABD    ", "054KO85 ");
  for (int mode : {kOperating, kWritelog}) {
    Settings().operatingMode = static_cast<std::int8_t>(mode);
    RecordTrainingMistakes();
  }
  Settings().operatingMode = kTraining;
  gTraining.SimStation.call.clear();
  RecordTrainingMistakes();
  EXPECT_TRUE(sc.fake.files.Names().empty());
}

TEST_F(MistakesListTest, ListGoneDuringTheRunIsCreatedAgainWithItsHeader) {
  // OpenMistakesList is not called, so the recording itself finds no list and has to create it.
  Logged("UA3ABD    ", "045KO85 ");
  RecordTrainingMistakes();
  EXPECT_EQ(List(), kHeader + "14  CW 12:34 UA3ABD     001KO85  045KO85    Station: UA3ABC    \r\n");
}

TEST_F(MistakesListTest, AListThatCannotBeOpenedDuringAContactLosesTheLineOnly) {
  sc.fake.files.Put("RK3AWL.ubn", kHeader);
  // Only opening for append fails; 0 lets the other operations through.
  sc.fake.files.failHook = [](const std::string& op, const std::string&) { return op == "append" ? EACCES : 0; };
  Logged("UA3ABD    ", "054KO85 ");
  const RunResult r = sc.RunPart([] { RecordTrainingMistakes(); });
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(List(), kHeader);
}

// One failing file operation, at setup or during a contact. A failed append during a contact is
// absent, as it does not stop the program.
struct FailureCase {
  const char* operation;
  bool listExists;
  bool duringContact;
};

TEST(MistakesList, FailedCreateWriteOrCloseStopsTheProgram) {
  const FailureCase cases[] = {
      {"create", false, false}, {"append", true, false}, {"write", false, false},
      {"close", true, false},   {"write", true, true},   {"close", true, true},
  };
  for (const FailureCase& c : cases) {
    Scenario fresh;
    TrainingRun();
    Logged("UA3ABD    ", "054KO85 ");
    // Put in place before the hook is set, so the failure meets only the program's own operations.
    if (c.listExists) fresh.fake.files.Put("RK3AWL.ubn", kHeader + "old line\r\n");
    const std::string op = c.operation;
    fresh.fake.files.failHook = [op](const std::string& o, const std::string&) { return o == op ? ENOSPC : 0; };
    const RunResult r = fresh.RunPart([&] { c.duringContact ? RecordTrainingMistakes() : OpenMistakesList(); });
    const std::string what = std::string(c.operation) + (c.duringContact ? " during a contact" : " at setup");
    EXPECT_TRUE(r.exited) << what;
    EXPECT_NE(r.code, 0) << what;
    EXPECT_NE(r.message.find("RK3AWL.ubn"), std::string::npos) << what << ": " << r.message;
    EXPECT_NE(r.message.find(c.operation), std::string::npos) << what << ": " << r.message;
    // 28 is ENOSPC on Linux, the error the hook returns.
    EXPECT_NE(r.message.find("I/O error 28"), std::string::npos) << what << ": " << r.message;
    EXPECT_NE(r.message.find("No space left on device"), std::string::npos) << what << ": " << r.message;
    // Earlier runs' lines are never lost.
    if (c.listExists) {
      // "old line" with its CR LF is 10 characters; whatever follows it is not compared.
      EXPECT_EQ(fresh.fake.files.Get("RK3AWL.ubn").value_or("").substr(0, kHeader.size() + 10),
                kHeader + "old line\r\n")
          << what;
    }
  }
}

TEST_F(MistakesListTest, NamedAfterTheLogBaseName) {
  // The slash becomes a dash and the ninth character is dropped, leaving the eight of UA3AAA-P.
  Settings().ownCall = "UA3AAA/P1";
  EXPECT_EQ(MistakesListName(), "UA3AAA-P.ubn");
}

}  // namespace
