// The whole program on the fake platform: contacts logged from the entry
// line reach the log file at once, and the next start reads them back.
#include <gtest/gtest.h>

#include <string>

#include "log/qso_data.h"
#include "logfile/log_test_support.h"
#include "setup/setup_data.h"
#include "support/scenario.h"

namespace {

// Phone, OPERATING, 7 MHz, SOAB high power; with the log's header the
// previous setup is complete and Ctrl+Enter takes it.
const std::string kIni = "TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n";
const std::string kLog =
    "START-OF-LOG: 2.0\r\n"
    "CALLSIGN: RA3ABC\r\n"
    "SECTION (QTH-loc): KO85\r\n"
    "QTH: Moscow\r\n"
    "OP1: Ivan\r\n"
    "ADDRESS: Lenina 1\r\n"
    "QSO:  7000 PH 2026-12-22 1100 RA3ABC        001KO85    UA3XYZ        001KO86   31  KO     111 km\r\n";

// Starts the program on the files: a key for the memory screen,
// the previous setup, then the keys, typed after the read-back (keys
// pressed during it are discarded).
RunResult Start(Scenario& sc, const std::string& keys) {
  sc.fake.keyboard.SetIdleLimitMs(2000);
  sc.Type(" \n\ny");
  sc.Wait(500).Type(keys);
  return sc.Run();
}

TEST(LogScenario, ContactsGoToTheLogAtOnceAndAreReadBackAtTheNextStart) {
  std::string log;
  {
    Scenario sc;
    sc.fake.files.Put("Tamrod.ini", kIni);
    sc.fake.files.Put("RA3ABC.CBR", kLog);
    const RunResult r = Start(sc, "ua3aaa 5ko86+ua3bbb 6lo02+");
    ASSERT_FALSE(r.exited) << r.message;
    EXPECT_EQ(sc.fake.files.Get("RA3ABC.BAK"), kLog);
    log = sc.fake.files.Get("RA3ABC.CBR").value_or("");
    const std::vector<std::string> lines = logtest::QsoLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "QSO:  7000 PH 2026-12-22 1100 RA3ABC        001KO85    UA3XYZ        001KO86   31  KO     111 km");
    EXPECT_EQ(lines[1], "QSO:  7000 PH 2026-12-22 1200 RA3ABC        002KO85    UA3AAA        005KO86   31         111 km");
    EXPECT_EQ(lines[2], "QSO:  7000 PH 2026-12-22 1200 RA3ABC        003KO85    UA3BBB        006LO02   31  LO     424 km");
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  }
  {
    Scenario sc;
    sc.fake.files.Put("Tamrod.ini", kIni);
    sc.fake.files.Put("RA3ABC.CBR", log);
    const RunResult r = Start(sc, "");
    ASSERT_FALSE(r.exited) << r.message;
    EXPECT_EQ(gQso.QsoCount, 3);
    EXPECT_EQ(sc.fake.files.Get("RA3ABC.CBR"), log);
    EXPECT_EQ(sc.fake.files.Get("RA3ABC.BAK"), log);
    EXPECT_EQ(Settings().sentExchange, "004KO85");
  }
}

}  // namespace
