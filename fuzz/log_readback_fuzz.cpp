// An existing log of any bytes read back at start-up, then written again
// from memory by a rewrite: neither may crash or stop, every record keeps its
// 49 columns (and at most an actual frequency after them, which lies in the
// record's band or belongs to band 7), and each log written holds the header
// and one QSO line per contact registered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keyer/operating_styles.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "log/qso_log.h"
#include "logfile/cabrillo_header.h"
#include "logfile/log_file.h"
#include "logfile/log_rewrite.h"
#include "logfile/logfile_data.h"
#include "logfile/qso_line.h"
#include "platform/fake/fake_platform.h"
#include "platform/text_util.h"
#include "scoring/locator.h"
#include "scoring/scoring_data.h"
#include "setup/setup_data.h"
#include "shell/program.h"
#include "shell/shell_data.h"

namespace {

std::size_t CountQsoLines(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("QSO: "); at != std::string_view::npos; at = text.find("QSO: ", at + 1)) ++n;
  return n;
}

bool RecordsIntact() {
  if (static_cast<std::size_t>(gQso.QsoCount) != gQso.QsoLog.size()) return false;
  for (const std::string& r : gQso.QsoLog) {
    if (r.size() < kQsoRecordLength || r.size() > kQsoRecordMaxLength) return false;
    if (r.size() > kQsoRecordLength) {
      const std::string kept(RecordColumn(r, kFrequency));
      if (BandFromFrequencyText(kept) != RecordBand(r) || RecordFrequencyText(r) != kept) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakePlatform fake;
  ResetProgramState();
  ContestSettings& s = Settings();
  s.ownCall = "RA3ABC";
  s.ownCallPadded = PadRight(s.ownCall, 12);
  s.locator = "KO85";
  StepSerial(0, false);
  LocatorToRadians(s.locator, gScoring.OwnLatitude, gScoring.OwnLongitude);
  gShell.TodayDate = "2026-12-22";
  const std::string input(reinterpret_cast<const char*>(data), size);
  fake.files.Put("RA3ABC.CBR", input);
  gSetup.state.logExists = true;
  gSetup.state.foundLogName = "RA3ABC.CBR";
  // A few keys pressed meanwhile are discarded.
  fake.keyboard.Push({'a', 0, 59});

  // A header of the fixed texts has no "QSO: " in it.
  const std::size_t headerLines = CountQsoLines(LogHeaderText());
  try {
    StartLog();
    const std::string log = fake.files.Get("RA3ABC.CBR").value_or("");
    const std::size_t registered = static_cast<std::size_t>(gQso.QsoCount + gLogFile.QsosNotInMemory);
    if (log.rfind(LogHeaderText(), 0) != 0) std::abort();
    // Every line written holds one "QSO: " at its start and none further on
    // unless the read text put one into a field.
    if (CountQsoLines(log) < registered + headerLines) std::abort();
    if (fake.files.Get("RA3ABC.BAK") != input) std::abort();
    if (!RecordsIntact() || LogIsOpen() || (size > 0 && !fake.keyboard.Empty())) std::abort();
    if (s.sentExchange.size() > 8 || s.serialNumber > 9999 || s.band < 1 || s.band > 7) std::abort();

    fake.keyboard.Push({13});  // for the notice should the rewrite be refused
    if (RewriteLog()) {
      const std::string again = fake.files.Get("RA3ABC.CBR").value_or("");
      if (again.rfind(LogHeaderText(), 0) != 0) std::abort();
      if (CountQsoLines(again) < static_cast<std::size_t>(gQso.QsoCount)) std::abort();
      if (!RecordsIntact() || LogIsOpen()) std::abort();
    }
  } catch (const ProgramExit&) {
    std::abort();  // nothing on the fake disk fails
  }
  return 0;
}
