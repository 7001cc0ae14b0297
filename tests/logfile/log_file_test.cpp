#include "logfile/log_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>

#include "log/qso_log.h"
#include "logfile/cabrillo_header.h"
#include "logfile/log_rewrite.h"
#include "logfile/log_test_support.h"
#include "logfile/logfile_data.h"
#include "logfile/qso_line.h"
#include "shell/program.h"
#include "support/scenario.h"

namespace {

using logtest::LogContact;
using logtest::QsoLines;

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(TAMROD_TEST_DATA_DIR) + "/logfile/golden/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override { logtest::SetUpStation(); }
  FakeFileSystem& files() { return sc.fake.files; }
  std::string Log() { return files().Get("RK3AWL.CBR").value_or("<missing>"); }
  // A fresh log with three contacts on 14 MHz.
  void ThreeContacts() {
    logtest::StartWith(files(), nullptr);
    LogContact("UA3AAA", "1KO86", 4, "12", "01");
    LogContact("UA3BBB", "2KO93", 4, "12", "02");
    LogContact("UA3CCC", "3LO02", 4, "12", "03");
  }
  // The program started anew on the same files.
  void Restart() {
    ResetProgramState();
    Heap().Reset();
    logtest::SetUpStation();
  }
  RunResult Run(const std::function<void()>& f) { return sc.RunPart(f); }
  Scenario sc;
};

TEST_F(LogFileTest, GoldenReadBackAndLiveContacts) {
  const std::string input = Golden("readback_input.CBR");
  const std::string expected = Golden("readback_expected.CBR");
  ASSERT_FALSE(input.empty());
  logtest::StartWith(files(), &input);
  EXPECT_EQ(gQso.QsoCount, 7);  // the line without a callsign is dropped
  EXPECT_EQ(files().Get("RK3AWL.BAK"), input);
  // " 3505" is a frequency on 3.5 MHz, not an unknown band.
  EXPECT_EQ(gScoring.BandStats[7].qsos, 0);
  EXPECT_EQ(gScoring.BandStats[2].qsos, 1);
  // The last contact read: call, time, and the serial number after it.
  EXPECT_EQ(gShell.LastCall, "UA3CCC    ");
  EXPECT_EQ(gShell.LastHourText, "00");
  // The dropped last line still gave its time and serial number: the serial
  // after it follows 1235, which may have gone out on the air.
  EXPECT_EQ(gShell.LastMinuteText, "21");
  EXPECT_EQ(gShell.ClockMinuteSeen, 21);
  EXPECT_EQ(Settings().sentExchange, "1236KO85");
  gShell.TodayDate = "2026-12-23";
  LogContact("UA3DDD", "15MO06", 4, "00", "30");
  LogContact("UA3AAA", "7KO86", 4, "00", "31");
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(gScoring.BandStats[4].qsos, 5);

  // Read back at the next start, the log is written again as it was.
  Restart();
  logtest::StartWith(files(), &expected);
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(gQso.QsoCount, 9);
  EXPECT_EQ(Settings().sentExchange, "1238KO85");
  EXPECT_TRUE(files().Names() == (std::vector<std::string>{"RK3AWL.BAK", "RK3AWL.CBR"}));
}

TEST_F(LogFileTest, HeaderOnlyLogAndAnOlderLogFile) {
  // Only the header: no contact, the serial number as the setup left it.
  Settings().sentExchange = "005KO85";
  Settings().serialNumber = 5;
  const std::string header = LogHeaderText();
  logtest::StartWith(files(), &header, "rk3awl.log");
  EXPECT_EQ(gQso.QsoCount, 0);
  EXPECT_EQ(Settings().sentExchange, "005KO85");
  EXPECT_EQ(gShell.LastSentExchange, "005KO85");
  // The older log became the backup and is gone only now the new one is in
  // place.
  EXPECT_EQ(Log(), header);
  EXPECT_EQ(files().Get("RK3AWL.BAK"), header);
  EXPECT_FALSE(files().Exists("rk3awl.log"));
  EXPECT_EQ(files().Names().size(), 2u);
}

TEST_F(LogFileTest, ReadBackDiscardsKeysAndKeepsATypedSerial) {
  ThreeContacts();
  const std::string log = Log();
  Restart();
  sc.Type("abc");
  gSetup.state.sentEdited = true;
  Settings().sentExchange = "050KO85";
  logtest::StartWith(files(), &log);
  EXPECT_TRUE(sc.fake.keyboard.Empty());
  // A number typed in the setup wins over the log and is not stepped.
  EXPECT_EQ(Settings().serialNumber, 50);
  EXPECT_EQ(Settings().sentExchange, "050KO85");
  EXPECT_EQ(gShell.LastSentExchange, "050KO85");
  EXPECT_EQ(Screen().RowText(gSetup.state.formRow).substr(16, 23), " Reading log:      QSOs");
}

TEST_F(LogFileTest, SerialAfterASentExchangeWithoutALetter) {
  // The digits still give the serial number, at start-up and after a
  // rewrite; an exchange that starts with a letter gives 001 or 000.
  const std::string log = LogHeaderText() +
                          "QSO: 14000 CW 2026-12-22 1200 RK3AWL        123        UA3ABC        001KO86\r\n";
  logtest::StartWith(files(), &log);
  EXPECT_EQ(Settings().sentExchange, "124KO85");
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(Settings().sentExchange, "124KO85");
  ReplaceQsoColumns(1, QsoRecordAt(1).substr(10, 19) + "KO85    " + QsoRecordAt(1).substr(37, 8));
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(Settings().sentExchange, "001KO85");
  Restart();
  const std::string letterFirst = LogHeaderText() +
                                  "QSO: 14000 CW 2026-12-22 1200 RK3AWL        KO85       UA3ABC        001KO86\r\n";
  logtest::StartWith(files(), &letterFirst);
  EXPECT_EQ(Settings().sentExchange, "002KO85");
}

TEST_F(LogFileTest, EditingABandMovesTheFieldBonus) {
  ThreeContacts();
  LogContact("UA3DDD", "4KO91", 3, "12", "04");
  ASSERT_EQ(RecordColumn(QsoRecordAt(1), kNewField), "KO");
  ASSERT_EQ(RecordColumn(QsoRecordAt(4), kNewField), "KO");
  const std::string before = Log();

  // The first contact moves to 7 MHz: it opens KO there, the second one
  // opens KO on 14 MHz, and the fourth, on 7 MHz, loses its bonus.
  ReplaceQsoColumns(1, "7  " + std::string(QsoRecordAt(1).substr(13, 32)));
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(RecordColumn(QsoRecordAt(1), kNewField), "KO");
  EXPECT_EQ(RecordColumn(QsoRecordAt(2), kNewField), "KO");
  EXPECT_EQ(RecordColumn(QsoRecordAt(4), kNewField), "  ");
  EXPECT_EQ(RecordColumn(QsoRecordAt(4), kPoints), "31");
  EXPECT_EQ(gScoring.BandStats[3].bonus, 120);
  EXPECT_EQ(gScoring.BandStats[4].bonus, 240);
  EXPECT_EQ(files().Get("RK3AWL.BAK"), before);
  const std::vector<std::string> lines = QsoLines(Log());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "QSO:  7000 CW 2026-12-22 1201 RK3AWL        001KO85    UA3AAA        001KO86   31  KO     111 km");
  EXPECT_EQ(lines[1], "QSO: 14000 CW 2026-12-22 1202 RK3AWL        002KO85    UA3BBB        002KO93   31  KO     257 km");
  EXPECT_EQ(lines[3].substr(0, 10), "QSO:  7000");
  EXPECT_EQ(lines[3].substr(79, 6), "31    ");
  EXPECT_EQ(Log().substr(0, LogHeaderText().size()), LogHeaderText());
  // The serial number goes on after the last record's.
  EXPECT_EQ(Settings().sentExchange, "005KO85");
}

TEST_F(LogFileTest, AnActualFrequencyStaysThroughReadBackRewriteAndEdits) {
  // Lines with actual frequencies, as a rig-controlled logger writes them,
  // and one outside every band.
  const std::string log = LogHeaderText() +
                          "QSO: 14025 CW 2026-12-22 1200 RK3AWL        001KO85    UA3AAA        001KO86   31  KO     111 km\r\n"
                          "QSO:  3512 CW 2026-12-22 1201 RK3AWL        002KO85    UA3AAA        002KO86   31  KO     111 km\r\n"
                          "QSO: 10110 CW 2026-12-22 1202 RK3AWL        003KO85    UA3BBB        003KO93   31         257 km\r\n";
  logtest::StartWith(files(), &log);
  ASSERT_EQ(gQso.QsoCount, 3);
  // They count on their bands and their points enter the total.
  EXPECT_EQ(gScoring.BandStats[4].qsos, 1);
  EXPECT_EQ(gScoring.BandStats[2].qsos, 1);
  EXPECT_EQ(gScoring.BandStats[7].qsos, 1);
  EXPECT_EQ(gScoring.BandStats[4].points, 31);
  EXPECT_EQ(RecordColumn(QsoRecordAt(1), kBand), "14 ");
  EXPECT_EQ(RecordColumn(QsoRecordAt(3), kBand), "00 ");
  EXPECT_EQ(Log(), log);

  // A rewrite, a deleted and undeleted contact, and the next start keep the
  // columns as they stand.
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(Log(), log);
  RemoveLastQso();
  ASSERT_TRUE(RewriteLog());
  AppendRecordText(gQso.UndeleteBuffer);
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(Log(), log);
  Restart();
  const std::string again = Log();
  logtest::StartWith(files(), &again);
  EXPECT_EQ(Log(), log);

  // Editing the first contact's band to 21 MHz gives it that band's text.
  ReplaceQsoColumns(1, "21 " + std::string(QsoRecordAt(1).substr(13, 32)));
  ASSERT_TRUE(RewriteLog());
  const std::vector<std::string> lines = QsoLines(Log());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 11), "QSO: 21000 ");
  EXPECT_EQ(lines[1].substr(0, 11), "QSO:  3512 ");
  EXPECT_EQ(lines[2].substr(0, 11), "QSO: 10110 ");

  // A log gone from the folder is written again with them too.
  const std::string rewritten = Log();
  files().Remove("RK3AWL.CBR");
  LogContact("UA3CCC", "4KO91", 4, "12", "05");
  EXPECT_EQ(Log().substr(0, rewritten.size()), rewritten);
}

TEST_F(LogFileTest, EditingACallIntoARepeatZeroesTheLaterContact) {
  ThreeContacts();
  ReplaceQsoColumns(3, QsoRecordAt(3).substr(10, 9) + "UA3AAA    " + QsoRecordAt(3).substr(29, 16));
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(RecordColumn(QsoRecordAt(3), kPoints), " -");
  EXPECT_EQ(RecordColumn(QsoRecordAt(3), kNewField), "  ");
  EXPECT_EQ(QsoLines(Log())[2].substr(55, 30), "UA3AAA        003LO02    -    ");
  EXPECT_EQ(gScoring.BandStats[4].qsos, 3);
  EXPECT_EQ(gScoring.BandStats[4].points, 62);
}

TEST_F(LogFileTest, DeleteAndUndeleteTheLastContact) {
  ThreeContacts();
  const std::string log = Log();
  const std::string sent = Settings().sentExchange;
  RemoveLastQso();
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(QsoLines(Log()).size(), 2u);
  EXPECT_EQ(Settings().sentExchange, "003KO85");
  // The backup is CALL.BAK, as the start-up names it.
  EXPECT_EQ(files().Names(), (std::vector<std::string>{"RK3AWL.BAK", "RK3AWL.CBR"}));
  AppendRecordText(gQso.UndeleteBuffer);
  ASSERT_TRUE(RewriteLog());
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(Settings().sentExchange, sent);
  EXPECT_EQ(gShell.LastCall, "UA3CCC ");

  // Deleting every contact leaves the header and the serial number 001.
  for (int i = 0; i < 3; ++i) {
    RemoveLastQso();
    ASSERT_TRUE(RewriteLog());
  }
  EXPECT_EQ(Log(), LogHeaderText());
  EXPECT_EQ(Settings().sentExchange, "001KO85");
  EXPECT_EQ(gShell.LastSentExchange, "001");
  EXPECT_EQ(gShell.LastCall, "");
  EXPECT_FALSE(gShell.ClockHourSeen.has_value());
}

TEST_F(LogFileTest, ContactsOnlyInTheFileStopEveryRewrite) {
  // Room for two records only: the third contact is written and counted,
  // but not kept in memory.
  Heap().Reset(Heap().Used() + 2 * kQsoRecordBytes + 3 * 24);
  ThreeContacts();
  EXPECT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(gLogFile.QsosNotInMemory, 1);
  const std::string log = Log();
  EXPECT_EQ(QsoLines(log).size(), 3u);
  sc.Type("x");
  EXPECT_FALSE(RewriteLog());
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(files().Exists("RK3AWL.BAK"));
  EXPECT_NE(Screen().RowText(14).find("not in memory"), std::string::npos);

  // At the next start the read-back keeps every line in the file too.
  Restart();
  Heap().Reset(Heap().Used() + 2 * kQsoRecordBytes + 3 * 24);
  logtest::StartWith(files(), &log);
  EXPECT_EQ(QsoLines(Log()).size(), 3u);
  EXPECT_EQ(gLogFile.QsosNotInMemory, 1);
  sc.Type("x");
  EXPECT_FALSE(LogEditAllowed());
}

// --- failures ----------------------------------------------------------------

// The fourth contact of ThreeContacts' log, as its QSO line would read.
const std::string kUnwrittenContact =
    "QSO: 14000 CW 2026-12-22 1200 RK3AWL        004KO85    UA3EEE        004KO91   31         464 km";

TEST_F(LogFileTest, DiskFullWhileAppending) {
  ThreeContacts();
  const std::string log = Log();
  files().diskCapacity = log.size() + 40;
  const RunResult r = Run([] { LogContact("UA3EEE", "4KO91", 4); });
  ASSERT_TRUE(r.exited);
  EXPECT_NE(r.code, 0);
  // The contact that did not reach the log is named, so the operator can
  // write it down.
  EXPECT_EQ(r.message,
            "Cannot append to log RK3AWL.CBR: No space left on device (error 28). The contacts logged before are in "
            "the log; write down this one, which may not be: " + kUnwrittenContact);
  EXPECT_EQ(Log().substr(0, log.size()), log);
  EXPECT_FALSE(LogIsOpen());
}

TEST_F(LogFileTest, ALogGoneFromTheFolderIsWrittenAgainBeforeTheNextContact) {
  ThreeContacts();
  // An edited contact keeps its place and its received exchange as typed.
  ReplaceQsoColumns(2, std::string(QsoRecordAt(2).substr(10, 27)) + "2KO93   ");
  RewriteLog();
  const std::string log = Log();
  files().Remove("RK3AWL.CBR");
  LogContact("UA3EEE", "4KO91", 4, "12", "04");
  // The log holds the header and every contact, not the new one alone.
  ASSERT_EQ(Log().substr(0, log.size()), log);
  const std::vector<std::string> lines = QsoLines(Log());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[3].find("UA3EEE"), std::string::npos);
  EXPECT_EQ(gQso.PointsText, "31");

  // A folder that has gone as well: said so.
  files().Remove("RK3AWL.CBR");
  files().failHook = [](const std::string& op, const std::string&) { return op == "create" ? ENOENT : 0; };
  const RunResult r = Run([] { LogContact("UA3FFF", "5KO91", 4, "12", "05"); });
  EXPECT_EQ(r.message,
            "Cannot create log RK3AWL.CBR: No such file or directory (error 2). The log RK3AWL.CBR had gone from "
            "the folder.");
}

TEST_F(LogFileTest, ReadOnlyLog) {
  ThreeContacts();
  const std::string log = Log();
  files().failHook = [](const std::string& op, const std::string&) {
    return op == "append" || op == "create" ? EACCES : 0;
  };
  RunResult r = Run([] { LogContact("UA3EEE", "4KO91", 4); });
  EXPECT_EQ(r.message, "Cannot append to log RK3AWL.CBR: Permission denied (error 13). The contacts logged before "
                       "are in the log; write down this one, which may not be: " + kUnwrittenContact);
  EXPECT_EQ(Log(), log);
  // The closing lines are no contact.
  r = Run([] {
    OpenLogForAppend();
    WriteLog("END-OF-LOG:\r\n");
    CloseLog();
  });
  EXPECT_EQ(r.message, "Cannot append to log RK3AWL.CBR: Permission denied (error 13). The contacts logged before "
                       "are in the log.");
  r = Run([] { RewriteLog(); });
  EXPECT_EQ(r.message,
            "Cannot create backup RK3AWL.BAK: Permission denied (error 13). The log RK3AWL.CBR is left as it was.");
  EXPECT_EQ(Log(), log);

  // At start-up nothing is overwritten either.
  Restart();
  files().failHook = [](const std::string& op, const std::string& name) {
    return op == "create" && name == "RK3AWL.CBR.new" ? EACCES : 0;
  };
  r = Run([&] { logtest::StartWith(files(), &log); });
  EXPECT_EQ(r.message,
            "Cannot create log RK3AWL.CBR: Permission denied (error 13). The log RK3AWL.CBR is left as it was.");
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(files().Get("RK3AWL.BAK"), log);

  // A first start in a folder where nothing can be created: there is no log
  // to speak of.
  Restart();
  files().Remove("RK3AWL.CBR");
  files().Remove("RK3AWL.BAK");
  files().failHook = [](const std::string& op, const std::string&) { return op == "create" ? EACCES : 0; };
  r = Run([&] { logtest::StartWith(files(), nullptr); });
  EXPECT_EQ(r.message, "Cannot create log RK3AWL.CBR: Permission denied (error 13). No log has been written.");
  // An older log is named as the one left alone.
  Restart();
  r = Run([&] { logtest::StartWith(files(), &log, "rk3awl.log"); });
  EXPECT_EQ(r.message.substr(r.message.find(". ")), ". The log rk3awl.log is left as it was.");
  EXPECT_EQ(files().Get("rk3awl.log"), log);
}

TEST_F(LogFileTest, DiskFullOrAFailedRenameDuringARewrite) {
  ThreeContacts();
  const std::string log = Log();
  ReplaceQsoColumns(1, "7  " + std::string(QsoRecordAt(1).substr(13, 32)));
  files().Put("RK3AWL.BAK", "old backup");

  struct Case {
    std::function<void(FakeFileSystem&)> arm;
    const char* message;
    bool backupReplaced;
  };
  const Case cases[] = {
      {[&](FakeFileSystem& f) { f.diskCapacity = log.size() + 10 + 100; },
       "Cannot write to backup RK3AWL.BAK: No space left on device (error 28). The log RK3AWL.CBR is left as it "
       "was.",
       false},
      {[&](FakeFileSystem& f) { f.diskCapacity = 2 * log.size() + 10 + 100; },
       "Cannot write to log RK3AWL.CBR: No space left on device (error 28). The log RK3AWL.CBR is left as it "
       "was.",
       true},
      {[](FakeFileSystem& f) {
         f.failHook = [](const std::string& op, const std::string& name) {
           return op == "rename" && name == "RK3AWL.BAK.new" ? EPERM : 0;
         };
       },
       "Cannot replace backup RK3AWL.BAK: Operation not permitted (error 1). The log RK3AWL.CBR is left as it "
       "was.",
       false},
      {[](FakeFileSystem& f) {
         f.failHook = [](const std::string& op, const std::string& name) {
           return op == "rename" && name == "RK3AWL.CBR.new" ? EIO : 0;
         };
       },
       "Cannot replace log RK3AWL.CBR: Input/output error (error 5). The log RK3AWL.CBR is left as it "
       "was.",
       true},
      {[](FakeFileSystem& f) {
         f.failHook = [](const std::string& op, const std::string& name) {
           return op == "close" && name == "RK3AWL.CBR.new" ? EIO : 0;
         };
       },
       "Cannot close log RK3AWL.CBR: Input/output error (error 5). The log RK3AWL.CBR is left as it was.", true},
  };
  for (const Case& c : cases) {
    files().Put("RK3AWL.BAK", "old backup");
    files().diskCapacity.reset();
    files().failHook = nullptr;
    c.arm(files());
    const RunResult r = Run([] { RewriteLog(); });
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(files().Get("RK3AWL.BAK"), c.backupReplaced ? log : "old backup");
    EXPECT_EQ(files().Names().size(), 2u) << "a temporary file was left";
  }
}

// A stop at any single file operation of the start-up or of a rewrite leaves
// under the log's name a complete log: the old one or the new one.
TEST_F(LogFileTest, AStopAtAnyStepLeavesACompleteLog) {
  ThreeContacts();
  const std::string oldLog = Log();
  ReplaceQsoColumns(1, "7  " + std::string(QsoRecordAt(1).substr(13, 32)));
  const std::vector<std::string> records = gQso.QsoLog;
  ASSERT_TRUE(RewriteLog());
  const std::string newLog = Log();

  for (bool startUp : {true, false}) {
    for (int stopAt = 1;; ++stopAt) {
      Restart();
      files().failHook = nullptr;
      for (const std::string& n : files().Names()) files().Remove(n);
      files().Put("RK3AWL.CBR", oldLog);
      if (!startUp) {
        gQso.QsoLog = records;
        gQso.QsoCount = 3;
      }
      int operations = 0;
      files().failHook = [&](const std::string& op, const std::string&) {
        return op != "read" && ++operations == stopAt ? EIO : 0;
      };
      const RunResult r = Run([&] {
        if (startUp) {
          logtest::StartWith(files(), &oldLog);
        } else {
          RewriteLog();
        }
      });
      files().failHook = nullptr;
      const std::string log = Log();
      SCOPED_TRACE(std::to_string(stopAt) + (startUp ? " start-up" : " rewrite"));
      EXPECT_TRUE(log == oldLog || log == (startUp ? oldLog : newLog));
      if (!r.exited) {
        EXPECT_EQ(log, startUp ? oldLog : newLog);
        break;
      }
      ASSERT_LT(stopAt, 100);
    }
  }
}

}  // namespace
