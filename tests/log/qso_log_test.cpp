/*
 * Checks how a contact becomes a fixed-width text record and how the list of records grows,
 * shrinks and is edited. PrepareContact fills the entry fields, AppendQsoRecord joins them with
 * the settings and a date, and the tests read the result back by number, counting from 1. Log,
 * settings and heap are global state, so each test begins with a Scenario.
 */
#include "log/qso_log.h"

#include <gtest/gtest.h>

#include "log/qso_data.h"
#include "platform/text_util.h"
#include "setup/setup_data.h"
#include "support/scenario.h"

namespace {

// Band and mode are left to the caller, and the sent exchange is only padded, so a test sets these
// in Settings itself.
void PrepareContact(const char* call, const char* rcvd) {
  gQso.HourText = "12";
  gQso.MinuteText = "34";
  gQso.CallField = PadRight(call, 10);
  gQso.ExchangeField = PadRight(rcvd, 8);
  gQso.PointsText = " 5";
  gQso.NewFieldText = "KO";
  // The registration pads the sent exchange to its 8 columns.
  Settings().sentExchange = PadRight(Settings().sentExchange, 8);
}

TEST(QsoRecord, ColumnsOfALiveContact) {
  Scenario sc;
  Settings().band = 4;
  Settings().emissionMode = kCw;
  Settings().sentExchange = PadRight("017KO85", 8);
  PrepareContact("UA3ABC", "005KO91");
  AppendQsoRecord("2026-12-22");
  ASSERT_EQ(gQso.QsoCount, 1);
  const std::string& r = QsoRecordAt(1);
  // Widths are date 10, band 3, mode 2, time 4, call 10, exchanges 8 each, points 2 and new field
  // 2, 49 in all.
  EXPECT_EQ(r, "2026-12-2214 CW1234UA3ABC    017KO85 005KO91  5KO");
  EXPECT_EQ(r.size(), kQsoRecordLength);
  EXPECT_EQ(RecordColumn(r, kBand), "14 ");
  EXPECT_EQ(RecordColumn(r, kCall), "UA3ABC    ");
  EXPECT_EQ(RecordColumn(r, kSentExchange), "017KO85 ");
  EXPECT_EQ(RecordColumn(r, kNewField), "KO");
  EXPECT_EQ(Heap().Used(), kQsoRecordBytes);
}

TEST(QsoRecord, FullWidthFieldsLeaveNoBlank) {
  Scenario sc;
  Settings().band = 1;
  Settings().emissionMode = kPhone;
  Settings().sentExchange = "1234KO85";
  PrepareContact("RA3ABCDEFG", "0012KO91");
  AppendQsoRecord("2026-12-22");
  EXPECT_EQ(QsoRecordAt(1), "2026-12-221.8PH1234RA3ABCDEFG1234KO850012KO91 5KO");
}

TEST(QsoLog, StopsAtFourThousandRecordsOrAnEmptyHeap) {
  Scenario sc;
  // Room enough that the record count, not memory, is the limit reached first.
  Heap().Reset(10'000'000);
  PrepareContact("UA3ABC", "001KO91");
  for (int i = 0; i < kMaxQsos + 5; ++i) AppendQsoRecord("2026-12-22");
  EXPECT_EQ(gQso.QsoCount, kMaxQsos);

  // The new Scenario starts with an empty log; the 10 bytes beyond two records cannot hold a
  // third.
  Scenario small;
  Heap().Reset(2 * kQsoRecordBytes + 10);
  PrepareContact("UA3ABC", "001KO91");
  for (int i = 0; i < 5; ++i) AppendQsoRecord("2026-12-22");
  EXPECT_EQ(gQso.QsoCount, 2);
}

TEST(QsoLog, RemoveUndeleteAndReplaceColumns) {
  Scenario sc;
  for (const char* call : {"UA1AAA", "UA2BBB", "UA3CCC"}) {
    PrepareContact(call, "001KO91");
    AppendQsoRecord("2026-12-22");
  }
  const std::size_t used = Heap().Used();
  RemoveLastQso();
  EXPECT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(RecordColumn(gQso.UndeleteBuffer, kCall), "UA3CCC    ");
  EXPECT_EQ(Heap().Used(), used - kQsoRecordBytes);
  AppendRecordText(gQso.UndeleteBuffer);
  EXPECT_EQ(gQso.QsoCount, 3);
  EXPECT_EQ(QsoRecordAt(3), gQso.UndeleteBuffer);

  RemoveQso(1);
  EXPECT_EQ(gQso.QsoCount, 2);
  EXPECT_EQ(RecordColumn(QsoRecordAt(1), kCall), "UA2BBB    ");

  // A copy, because the replacement changes the stored record itself.
  const std::string before = QsoRecordAt(1);
  ReplaceQsoColumns(1, "7  CW0102RK9XYZ    002KO85 003LO11 ");
  const std::string& after = QsoRecordAt(1);
  EXPECT_EQ(after.substr(0, 10), before.substr(0, 10));
  // Offsets 10 to 44 run from band to received exchange: 3+2+4+10+8+8 = 35. Date, points and new
  // field stay.
  EXPECT_EQ(after.substr(10, 35), "7  CW0102RK9XYZ    002KO85 003LO11 ");
  EXPECT_EQ(after.substr(45), before.substr(45));
}

}  // namespace
