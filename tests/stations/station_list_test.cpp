#include "stations/station_file.h"
#include "stations/station_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "scoring/qso_score.h"
#include "shell/shell_data.h"
#include "stations/stations_data.h"
#include "support/scenario.h"

namespace {

std::vector<std::string> Calls() {
  std::vector<std::string> calls;
  for (const StationEntry& e : gStations.StationList) calls.push_back(e.substr(0, 10));
  return calls;
}

// Sorted, each entry 21 characters, the count in step with the list and
// with the heap budget.
void ExpectListInvariant() {
  const auto& list = gStations.StationList;
  EXPECT_EQ(gStations.StationCount, list.size());
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  for (const StationEntry& e : list) ASSERT_EQ(e.size(), kStationEntryLength);
  EXPECT_EQ(Heap().Used(), list.size() * kStationEntryBytes);
}

std::string Numbered(int i) { return "R" + std::to_string(100000 + i); }

class StationListTest : public ::testing::Test {
 protected:
  void Load(const std::string& content) {
    sc.fake.files.Put("STNS.LST", content);
    LoadStationList();
  }
  Scenario sc;
};

TEST_F(StationListTest, SortedWithRepeatsAndEightCharacterTwinsRemoved) {
  Load("UA3AAA\r\nRA1ZZ\nUA3AAA\rDL1ABC\r\n\r\nUA9ABCDEFG\r\nUA9ABCDEFA\r\nUA9ABCDE\r\nK1A\x1A" "K2B\r\n");
  // The blank call sorts first; of the calls that share their first 8
  // characters the last in sort order stays.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"          ", "DL1ABC    ", "K1A       ", "RA1ZZ     ",
                                               "UA3AAA    ", "UA9ABCDEFG"}));
  EXPECT_EQ(StationAt(2), "DL1ABC              +");
  ExpectListInvariant();
}

TEST_F(StationListTest, OnlyTheFirstTwentyCharactersOfALineAreKept) {
  Load("UA3AAA    KO85+  + -XYZ and more\r\nUA3BBB    KO86\r\n");
  EXPECT_EQ(StationAt(1), "UA3AAA    KO85+  + -+");
  EXPECT_EQ(StationAt(2), "UA3BBB    KO86      +");
}

// Calls typed into the file in small letters are the calls the operator
// logs in capitals: they sort, merge and are drawn in that form.
TEST_F(StationListTest, CallsInSmallLettersAreTakenInCapitals) {
  Load("ua3xyz\r\nUA3XYZ\r\nrk9ab/p    ko85\r\nDl1abc\r\n");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"DL1ABC    ", "RK9AB/P   ", "UA3XYZ    "}));
  EXPECT_EQ(StationAt(2), "RK9AB/P    ko85     +");
  ExpectListInvariant();
  sc.fake.random.script = {2};
  EXPECT_EQ(RandomStationCall(), "UA3XYZ");
}

TEST_F(StationListTest, AtMost4500LinesAreReadThenSorted) {
  std::string file;
  for (int i = 0; i < 4500; ++i) file += Numbered(i) + "\r\n";
  // Lines past the limit would sort first: they never get in.
  for (int i = 0; i < 100; ++i) file += "A" + std::to_string(i) + "\r\n";
  Load(file);
  EXPECT_EQ(gStations.StationCount, 4500);
  EXPECT_EQ(StationAt(1).substr(0, 7), Numbered(0));
  EXPECT_EQ(StationAt(4500).substr(0, 7), Numbered(4499));
  ExpectListInvariant();
}

TEST_F(StationListTest, HeapBudgetLimitsTheList) {
  Heap().Reset(10 * kStationEntryBytes + 23);
  Load("E\r\nD\r\nC\r\nB\r\nA\r\nJ\r\nI\r\nH\r\nG\r\nF\r\nZ\r\nY\r\n");
  EXPECT_EQ(gStations.StationCount, 10);
  EXPECT_EQ(StationAt(10).substr(0, 1), "J");
  ExpectListInvariant();
  // Removed twins give their blocks back.
  ResetStationsData();
  Heap().Reset();
  Load("UA3AAA\r\nUA3AAA\r\nUA3AAA\r\n");
  EXPECT_EQ(gStations.StationCount, 1);
  ExpectListInvariant();
}

TEST_F(StationListTest, NoticeIsShownAndKeysTypedMeanwhileAreDropped) {
  gShell.TextColour = 7;
  sc.Type("abc");
  Load("UA3AAA\r\n");
  EXPECT_EQ(sc.Text(25, 10, 42), "  Reading stations data...                ");
  EXPECT_EQ(sc.Text(25, 11, 36), "  Считываются и сортируются позывные");
  EXPECT_EQ(sc.Text(25, 12, 37), "возможных участников  из  \"STNS.LST\".");
  EXPECT_EQ(sc.Text(25, 13, 36), "Вы можете добавить в этот файл любые");
  EXPECT_EQ(sc.Text(25, 14, 37), "позывные (не обязательно в алфавитном");
  EXPECT_EQ(sc.Text(25, 15, 36), "порядке), если их нет в предложенном");
  EXPECT_EQ(sc.Text(25, 16, 7), "списке.");
  EXPECT_EQ(sc.Fg(27, 10), 7);
  EXPECT_EQ(sc.Fg(27, 11), 14);
  EXPECT_EQ(sc.Fg(25, 16), 14);
  EXPECT_EQ(sc.fake.keyboard.Pending(), 0u);
}

TEST_F(StationListTest, MissingOrUnreadableFileGivesAnEmptyListSilently) {
  const std::string before = sc.Dump();
  LoadStationList();
  EXPECT_EQ(gStations.StationCount, 0);
  sc.fake.files.Put("Stns.lst", "UA3AAA\r\n");
  sc.fake.files.failHook = [](const std::string& op, const std::string&) { return op == "read" ? 5 : 0; };
  LoadStationList();
  EXPECT_EQ(gStations.StationCount, 0);
  EXPECT_EQ(sc.Dump(), before);
}

TEST_F(StationListTest, HostileFilesNeverBreakTheList) {
  std::string garbage;
  for (int i = 0; i < 20000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  const std::string cases[] = {
      "",
      garbage,
      std::string(100000, 'X') + "\r\nUA3AAA\r\n",
      std::string("UA\0\0AAA\r\n\0\r\n", 12),
      "A\rB\rC\rA\r",
      "A\nB\nC\nA\n",
      std::string(5000, '\n'),
  };
  for (const std::string& content : cases) {
    ResetStationsData();
    Heap().Reset();
    Load(content);
    ExpectListInvariant();
  }
  EXPECT_EQ(gStations.StationCount, 1);  // only blank lines: one blank call
}

TEST_F(StationListTest, BisectionFindsEveryEntryOfAFullList) {
  std::string file;
  for (int i = 0; i < 4500; ++i) file += Numbered(i * 2) + "\r\n";
  Load(file);
  for (int i = 1; i <= 4500; ++i) ASSERT_EQ(FindStation(StationAt(i).substr(0, 10)), i);
  // A call between two entries, before the first and after the last.
  int at = 0;
  EXPECT_EQ(FindStation(Numbered(1), &at), 0);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(FindStation("A", &at), 0);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(FindStation("Z", &at), 0);
  EXPECT_EQ(at, 4501);
  // Full: a new station is new on every band but is not recorded.
  EXPECT_TRUE(MarkWorkedStation("UA3AAA    ", 1, "KO85"));
  EXPECT_TRUE(MarkWorkedStation("UA3AAA    ", 1, "KO85"));
  EXPECT_EQ(gStations.StationCount, 4500);
  // A known one is still marked.
  EXPECT_TRUE(MarkWorkedStation(Numbered(0), 2, "KO85"));
  EXPECT_FALSE(MarkWorkedStation(Numbered(0), 2, "KO85"));
}

TEST_F(StationListTest, NewStationsAreInsertedInOrderWithABlankOriginMark) {
  Load("UA3MMM\r\n");
  // A shorter call sorts before a longer one that begins with it.
  for (const char* call : {"UA3MMMA", "UA3MM", "ZZ9ZZ", "AA1A", "UA3MMM", "UA3M"})
    MarkWorkedStation(call, 2, "KO85");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"AA1A      ", "UA3M      ", "UA3MM     ", "UA3MMM    ",
                                               "UA3MMMA   ", "ZZ9ZZ     "}));
  EXPECT_EQ(StationAt(1), "AA1A      KO85 +     ");
  EXPECT_EQ(StationAt(4), "UA3MMM    KO85 +    +");
  ExpectListInvariant();
  // No heap left: the station is not recorded.
  const std::size_t used = Heap().Used();
  Heap().Reset(used);
  Heap().Allocate(used);
  EXPECT_TRUE(MarkWorkedStation("UA1AAA", 2, "KO85"));
  EXPECT_EQ(gStations.StationCount, 6);
}

TEST_F(StationListTest, RandomStationCallCutsBeforeTheFirstBlank) {
  EXPECT_EQ(RandomStationCall(), "");  // empty list
  Load("\r\nUA3AAA\r\nUA9ABCDEFG\r\nUA3 BB\r\n");
  sc.fake.random.script = {0, 1, 2, 3};
  EXPECT_EQ(RandomStationCall(), "");
  EXPECT_EQ(RandomStationCall(), "UA3");
  EXPECT_EQ(RandomStationCall(), "UA3AAA");
  EXPECT_EQ(RandomStationCall(), "UA9ABCDEFG");
}

// A station logged that is not in the file joins the list for the dupe
// check, but it is never drawn: it may be a call the operator miscopied.
TEST_F(StationListTest, RandomStationCallDrawsOnlyTheStationsOfTheFile) {
  Load("UA3AAA\r\nUA3CCC\r\n");
  EXPECT_TRUE(MarkWorkedStation("UA3BBB", 4, "KO85"));
  ASSERT_EQ(gStations.StationCount, 3);
  sc.fake.random.script = {0, 1, 2, 3};
  EXPECT_EQ(RandomStationCall(), "UA3AAA");
  EXPECT_EQ(RandomStationCall(), "UA3CCC");
  EXPECT_EQ(RandomStationCall(), "UA3AAA");
  EXPECT_EQ(RandomStationCall(), "UA3CCC");
  // With no file every call logged is in the list, and none of them calls.
  ResetStationsData();
  EXPECT_TRUE(MarkWorkedStation("UA3BBB", 4, "KO85"));
  EXPECT_EQ(RandomStationCall(), "");
}

TEST(StartUpStations, StationListIsReadAtStartUp) {
  Scenario sc;
  sc.fake.files.Put("stns.lst", "UA3AAA\r\nDL1ABC\r\n");
  sc.Run();  // waits at the free-memory prompt
  EXPECT_EQ(gStations.StationCount, 2);
  EXPECT_EQ(sc.Text(25, 10, 26), "  Reading stations data...");
}

}  // namespace
