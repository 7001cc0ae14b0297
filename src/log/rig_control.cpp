#include "log/rig_control.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "keyer/keyer_state.h"
#include "log/dupe_check.h"
#include "log/entry_line.h"
#include "log/qso_data.h"
#include "logfile/qso_line.h"
#include "platform/platform.h"
#include "platform/rig_ini.h"
#include "platform/text_screen.h"
#include "platform/text_util.h"
#include "setup/setup_state.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"

namespace {

// The frequency and the mode notice sit on the bottom edge of the QSO list
// frame, below the band label, each padded with the edge's line.
constexpr int kFrequencyX = 4, kFrequencyWidth = 24;
constexpr int kNoticeX = 29, kNoticeWidth = 26;
constexpr char kFrameLine = '\xC4';
// The setup waits this long for the rig's first answer before it shows it.
constexpr MonoNs kFirstAnswerWaitNs = 1500 * kNsPerMs;
// The text of a setup row, from column 18 to one short of the window's edge.
constexpr std::size_t kSetupRowWidth = 59;

// Start frequencies in kHz, CW and phone, where a band step tunes a rig
// that has not been on the band yet.
constexpr std::array<std::int64_t, 7> kCwStartKhz = {0, 1810, 3510, 7010, 14010, 21010, 28010};
constexpr std::array<std::int64_t, 7> kPhoneStartKhz = {0, 1850, 3650, 7100, 14200, 21200, 28500};

RigFollow& Follow() { return gQso.Rig; }

int RigBand(std::int64_t hz) { return BandFromKhz(hz / 1000); }

// Writes text into the cells of a one-row field on the frame's edge, the
// rest of the field given back to the edge's line.
void WriteOnFrameEdge(int x, int width, std::string_view text, int colour) {
  Screen().TextBackground(Shell().PanelColour);
  Screen().TextColor(colour);
  const std::string shown = Cut(text, static_cast<std::size_t>(width));
  SelectWindow(x, 22, x + width, 22);
  Screen().Write(shown);
  Screen().TextColor(Shell().TextColour);
  Screen().Write(std::string(static_cast<std::size_t>(width) - shown.size(), kFrameLine));
}

std::string FrequencyField() {
  const RigFollow& f = Follow();
  if (!f.answering) return " no rig answer ";
  return " " + KhzText(f.hz) + (RigBand(f.hz) == kNoBand ? " outside " : " ");
}

std::string ModeNotice() {
  const RigFollow& f = Follow();
  if (!f.answering) return {};
  const bool cw = CwMode();
  if ((cw && f.mode == RigMode::kPhone) || (!cw && f.mode == RigMode::kCw))
    return " rig in " + f.modeName + ", not " + (cw ? "CW " : "PH ");
  return {};
}

// The band follows the rig as Alt+V and Alt+B step it: sector map, score
// row, band label, and the dupe display for the call being typed.
void FollowBand(int band) {
  SetBand(band);
  ShowBand();
  ShowPartialMatches();
}

// What the rig is and how it answers in width characters: a description
// too long for the answer beside it loses the middle of its device name
// (the model stays whole where it leaves room for the device's end, which
// tells one adapter from another), and only an answer that leaves it almost
// no room is cut itself.
std::string FitRigText(const std::string& what, std::string answer, std::size_t width) {
  if (answer.empty()) return Cut(what, width);
  constexpr std::size_t kGap = 2, kLeast = 12, kDots = 3, kDeviceEnd = 12;
  if (what.size() + kGap + answer.size() <= width) return what + "  " + answer;
  if (answer.size() > width - kGap - kLeast) answer = Cut(answer, width - kGap - kLeast);
  const std::size_t room = width - kGap - answer.size();
  if (what.size() <= room) return what + "  " + answer;
  std::size_t head = what.find(", ");
  head = head != std::string::npos && head + 2 + kDots + kDeviceEnd <= room ? head + 2 : room / 3;
  const std::size_t tail = room - kDots - head;
  return what.substr(0, head) + "..." + what.substr(what.size() - tail) + "  " + answer;
}

// The rig's row on the setup form: what the rig is and how it answers (or
// why there is none), the answer kept whole when a long device name has to
// be shortened in its middle. A line Rig.ini had to ignore (the rig is still
// used) goes on a row of its own below it, yellow, where the form has a row
// to spare; on the form at its deepest it follows the rig's text instead.
void ShowSetupRow(const std::string& what, const std::string& answer, bool trouble,
                  const std::vector<std::string>& notices) {
  const SetupState& st = Setup().state;
  const int row = NextFormRow();
  OpenWindow(5, row, 17, row, Shell().BarColour, kWhite);
  Screen().Write("  Rig     :");
  std::string notice;
  if (!notices.empty()) {
    notice = notices.front();
    if (notices.size() > 1) notice += " (and " + std::to_string(notices.size() - 1) + " more)";
  }
  const bool noticeRow = !notice.empty() && st.formRow + 1 + kRowsAfterOptionalRows <= kScreenRows;
  OpenWindow(17, row, 76, row, Shell().BarColour, trouble || (!notice.empty() && !noticeRow) ? kYellow : kWhite);
  std::string text = " " + FitRigText(what, answer, kSetupRowWidth - 1);
  if (!notice.empty() && !noticeRow) text += "; " + notice;
  // A character short of the window's edge: filling its one row would
  // scroll the text away.
  Screen().Write(Cut(text, kSetupRowWidth));
  if (!noticeRow) return;
  // Under the labels, whose column it starts in, as it names its file.
  const int noticeAt = NextFormRow();
  OpenWindow(7, noticeAt, 76, noticeAt, Shell().BarColour, kYellow);
  Screen().Write(Cut(notice, 76 - 7));
}

}  // namespace

std::int64_t BandStartHz(int band, bool cw) {
  if (!IsContestBand(band)) return 0;
  return (cw ? kCwStartKhz : kPhoneStartKhz)[static_cast<std::size_t>(band)] * 1000;
}

std::string KhzText(std::int64_t hz) {
  const std::int64_t tenths = hz / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " kHz";
}

void StartRig() {
  RigFollow& f = Follow();
  Rig* rig = Sys().rig;
  if (rig) rig->Close();
  f = RigFollow{};
  int readError = 0;
  const std::optional<std::string> text = Sys().files->ReadFile(kRigIniName, &readError);
  if (!text) {
    if (readError != 0)
      ShowSetupRow(std::string(kRigIniName) + ": cannot be read (error " + std::to_string(readError) + ")", {},
                   true, {});
    return;
  }
  const RigIni ini = ParseRigIni(*text);
  if (!LiveMode()) return ShowSetupRow("not used in WRITELOG", {}, false, ini.notices);
  if (!ini.hasModel) return ShowSetupRow(ini.notices.back(), {}, true, {ini.notices.begin(), ini.notices.end() - 1});
  if (!rig) return ShowSetupRow("no rig control in this program", {}, true, ini.notices);

  std::string description;
  if (!rig->Open(ini.settings, &description)) return ShowSetupRow(description, {}, true, ini.notices);
  f.inUse = true;
  // The first answer, or the reason there is none, is worth a short wait.
  Clock& clock = *Sys().clock;
  const MonoNs deadline = clock.Now() + kFirstAnswerWaitNs;
  RigReading r = rig->Reading();
  while (!r.answering && r.failure.empty() && clock.Now() < deadline) {
    clock.SleepUntil(clock.Now() + 20 * kNsPerMs);
    r = rig->Reading();
  }
  if (r.answering) return ShowSetupRow(description, KhzText(r.hz), false, ini.notices);
  ShowSetupRow(description, "no answer" + (r.failure.empty() ? "" : ": " + r.failure), true, ini.notices);
}

void RigTick() {
  RigFollow& f = Follow();
  if (!f.inUse || !Sys().rig) return;
  const RigReading r = Sys().rig->Reading();
  if (r.sequence == f.seenSequence) return;
  // A reading taken before the band step's tuning was carried out shows the
  // old band: the band must not follow it back.
  if (r.requestsDone < f.tuneRequest) return;
  f.seenSequence = r.sequence;
  f.answering = r.answering;
  if (r.answering) {
    f.hz = r.hz;
    f.mode = r.mode;
    f.modeName = r.modeName;
    const int band = RigBand(r.hz);
    if (band <= kContestBands) {
      f.lastHz[static_cast<std::size_t>(band)] = r.hz;
      if (band != TheSettings().band) FollowBand(band);
    }
  }
  ShowRigStatus();
}

void ShowRigStatus(bool redraw) {
  RigFollow& f = Follow();
  if (!f.inUse) return;
  const std::string frequency = FrequencyField(), notice = ModeNotice();
  if (!redraw && frequency == f.shownFrequency && notice == f.shownNotice) return;
  const int colour = !f.answering ? kLightRed : RigBand(f.hz) == kNoBand ? kYellow : kWhite;
  WriteOnFrameEdge(kFrequencyX, kFrequencyWidth, frequency, colour);
  WriteOnFrameEdge(kNoticeX, kNoticeWidth, notice, kYellow);
  f.shownFrequency = frequency;
  f.shownNotice = notice;
  ReturnToEntryField();
}

void TuneRigToBand(int band) {
  RigFollow& f = Follow();
  if (!f.inUse || !f.answering || !Sys().rig || !IsContestBand(band)) return;
  const std::int64_t last = f.lastHz[static_cast<std::size_t>(band)];
  f.tuneRequest = Sys().rig->SetFrequency(last > 0 ? last : BandStartHz(band, CwMode()));
}

std::string RigFrequencyColumn(int band) {
  const RigFollow& f = Follow();
  if (!f.inUse || !f.answering || RigBand(f.hz) != band) return {};
  return FrequencyText(f.hz / 1000);
}
