/*
 * Compares a logged training contact with what the simulated station really sent and appends a
 * line of text for each difference. RecordTrainingMistakes decides what is wrong, and CommonFields
 * builds the shared start of each line from the settings and the current contact. Each append
 * opens, writes and closes the list again, so no handle is held between lines. A failed write or
 * close is fatal, but a failed open is fatal only through OpenMistakesList.
 */
#include "logfile/mistakes_list.h"

#include <cstring>
#include <memory>

#include "log/qso_log.h"
#include "log/qso_state.h"
#include "platform/platform.h"
#include "platform/text_util.h"
#include "setup/settings_file.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "training/training_state.h"

namespace {

constexpr std::size_t kCallLength = 10;
constexpr std::size_t kExchangeLength = 8;

[[noreturn]] void MistakesListFailure(const std::string& name, const IoStatus& status) {
  FatalError("Mistakes list " + name + ": " + status.operation + " failed: " + std::strerror(status.error) +
             " (I/O error " + std::to_string(status.error) + ")");
}

std::string HeaderText() {
  const ContestSettings& st = TheSettings();
  return "Contest: " + st.contestTitle + "\r\n" + "         " + st.ownCall + " mistakes list\r\n" + "\r\n" +
         "BAND MODE UT STATION SENT RCVD  Mistakes:\r\n" + "\r\n";
}

// Opens the list for appending; a list that does not exist is created with
// its header first. Null with the status when it cannot be opened.
std::unique_ptr<OutputFile> OpenList(const std::string& name, IoStatus* status) {
  FileSystem& fs = *Sys().files;
  // An existing list is taken as it is, without checking that it has a header.
  if (fs.Exists(name)) return fs.Open(name, FileSystem::Mode::kAppend, status);
  std::unique_ptr<OutputFile> file = fs.Open(name, FileSystem::Mode::kCreate, status);
  if (!file) return nullptr;
  const IoStatus written = file->Write(HeaderText());
  if (!written.ok()) MistakesListFailure(name, written);
  return file;
}

void CloseList(const std::string& name, OutputFile& file) {
  const IoStatus closed = file.Close();
  if (!closed.ok()) MistakesListFailure(name, closed);
}

// One line with its CR LF. A list that cannot be opened loses the line.
void AppendLine(const std::string& line) {
  const std::string name = MistakesListName();
  IoStatus opened;
  std::unique_ptr<OutputFile> file = OpenList(name, &opened);
  if (!file) return;
  const IoStatus written = file->Write(line + "\r\n");
  if (!written.ok()) MistakesListFailure(name, written);
  CloseList(name, *file);
}

// Band, mode, time, logged call, sent and received exchange.
std::string CommonFields(const std::string& loggedCall, const std::string& rcvd) {
  const ContestSettings& st = TheSettings();
  // The band goes through ValidBand before it serves as an index into BandLabel.
  const int band = ValidBand(st.band);
  std::string s(BandLabel[static_cast<std::size_t>(band)]);
  s += st.emissionMode == kCw ? " CW " : " PH ";
  s += Qso().HourText + ":" + Qso().MinuteText + " ";
  s += loggedCall + " ";
  s += Cut(st.sentExchange, kExchangeLength) + " ";
  s += rcvd;
  return s;
}

}  // namespace

std::string MistakesListName() { return LogBaseName() + std::string(kMistakesListExtension); }

void OpenMistakesList() {
  const std::string name = MistakesListName();
  IoStatus opened;
  std::unique_ptr<OutputFile> file = OpenList(name, &opened);
  if (!file) MistakesListFailure(name, opened);
  CloseList(name, *file);
}

void AppendToMistakesList(const std::string& line) { AppendLine(line); }

// Reads the contact from Qso() and the truth from Training().SimStation, so it must run before
// either moves on to the next contact.
void RecordTrainingMistakes() {
  if (TheSettings().operatingMode != kTraining) return;
  const SimStationRecord& sim = Training().SimStation;
  // Without a simulated station there is nothing to compare, so the contact is noted as free of
  // mistakes and no line is written.
  if (sim.call.empty()) {
    NoteTrainingContact(false, false);
    return;
  }

  // Both sides of each comparison are cut and padded to the same width, so trailing blanks and
  // characters past the limit don't count as mistakes. A five-character call gets five blanks
  // here.
  const std::string loggedCall = PadRight(Cut(Qso().CallField, kCallLength), kCallLength);
  const std::string rcvd = PadRight(Cut(Qso().ExchangeField, kExchangeLength), kExchangeLength);

  const std::string trueExchange = PadRight(Cut(sim.expectedExchange, kExchangeLength), kExchangeLength);
  // The three checks are independent, so one contact can add up to three lines.
  if (trueExchange != rcvd)
    AppendLine(CommonFields(loggedCall, rcvd) + "   " + sim.generatedCall + " sent " + trueExchange);

  const std::string trueCall = PadRight(Cut(sim.generatedCall, kCallLength), kCallLength);
  if (trueCall != loggedCall) AppendLine(CommonFields(loggedCall, rcvd) + "   Station: " + trueCall);

  // Logged although the station's last word was "?" or "NR ?".
  if (sim.askedRepeat) AppendLine(CommonFields(loggedCall, rcvd) + "   " + sim.generatedCall + " asked for a repeat");
  // A repeat request counts against the exchange even when the logged text matches.
  NoteTrainingContact(trueCall != loggedCall, trueExchange != rcvd || sim.askedRepeat);
}
