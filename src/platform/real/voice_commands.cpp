/*
 * Records a message into memory and writes it as a WAV file once the recording has ended, or reads
 * such a file and plays it to its end. Both commands first turn the name into a file name, and
 * failures go through Fail, which prints the reason and supplies the exit code 1. A capture error
 * returns before any folder or file is made.
 */
#include "platform/real/voice_commands.h"

#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ports_ini.h"
#include "platform/real/clock.h"
#include "platform/real/files.h"
#include "platform/real/microphone.h"
#include "platform/real/speaker.h"
#include "platform/voice_files.h"
#include "platform/wav_file.h"

namespace {

constexpr int kRecordRate = 48000;
constexpr int kMaxRecordSeconds = 300;
constexpr int kMeterWidth = 30;

int Fail(const std::string& text) {
  std::fprintf(stderr, "tamrod: %s\n", text.c_str());
  return 1;
}

// Enter (or the end of the input) has been given.
bool EnterGiven() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  // The zero timeout makes this a check between chunks and not a wait, so the meter keeps moving.
  // Other characters are swallowed one per call.
  if (poll(&p, 1, 0) <= 0) return false;
  char c = 0;
  const ssize_t n = read(STDIN_FILENO, &c, 1);
  return n <= 0 || c == '\n' || c == '\r';
}

// "[#########.......]  -12 dB": the loudest sample of the last tenth of a
// second against full scale, from -60 dB up.
std::string Meter(int peak) {
  const double db = peak > 0 ? 20 * std::log10(peak / 32767.0) : -99;
  // A peak of 16384 is about -6 dB: 54 / 60 * 30 fills 27 of the 30 marks. Silence counts as -99
  // dB, since log10(0) has no finite value, and is clamped to an empty bar.
  const int filled = std::clamp(static_cast<int>(std::lround((db + 60) / 60 * kMeterWidth)), 0, kMeterWidth);
  char figure[16];
  std::snprintf(figure, sizeof figure, "%4.0f dB", std::max(db, -99.0));
  return "[" + std::string(filled, '#') + std::string(kMeterWidth - filled, '.') + "] " + figure +
         (peak >= 32000 ? " TOO LOUD" : "         ");
}

}  // namespace

int RunRecordCommand(const std::string& name) {
  const std::string file = VoiceFileOfName(name);
  if (file.empty()) return Fail("no voice message is called " + name);
  RealMicrophone mic;
  std::string why;
  if (!mic.Open("default", kRecordRate, &why)) return Fail(why);

  SoundClip clip{kRecordRate, {}};
  // A tenth of a second, 4800 samples, which also sets how often Enter is looked for.
  std::vector<std::int16_t> chunk(kRecordRate / 10);
  std::printf("Recording %s: speak, then press Enter.\n", file.c_str());
  while (!EnterGiven()) {
    const long n = mic.Read(chunk.data(), static_cast<long>(chunk.size()), &why);
    if (n < 0) return Fail(why);
    clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + n);
    int peak = 0;
    for (long i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(chunk[static_cast<std::size_t>(i)])));
    std::printf("\r  %s %5.1f s ", Meter(peak).c_str(), static_cast<double>(clip.samples.size()) / kRecordRate);
    std::fflush(stdout);
    // Bounds the memory used: 300 s is 14.4 million samples, about 29 MB. What was recorded so far
    // is still written.
    if (clip.samples.size() >= static_cast<std::size_t>(kMaxRecordSeconds) * kRecordRate) {
      std::printf("\n%d seconds: the recording stops here.", kMaxRecordSeconds);
      break;
    }
  }
  mic.Close();
  std::printf("\n");
  if (clip.samples.empty()) return Fail("nothing was recorded");

  // The folders the file goes into.
  for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    // mkdir makes one level at a time, so Voice/letters/A.wav needs Voice first and then
    // Voice/letters.
    RealFileSystem here(".");
    const std::string folder = here.ResolveName(file.substr(0, slash));
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return Fail(folder + ": " + std::strerror(errno));
  }
  RealFileSystem files(".");
  IoStatus status;
  std::unique_ptr<OutputFile> out = files.Open(file, FileSystem::Mode::kCreate, &status);
  // Each step runs only when the one before it succeeded, so status ends up with the first
  // failure. Close counts as well, as a write error may show only there.
  if (out) status = out->Write(WavBytes(clip));
  if (out && status.ok()) status = out->Close();
  if (!status.ok()) return Fail(file + ": " + status.operation + ": " + std::strerror(status.error));
  std::printf("Wrote %s: %.1f s at %d Hz.\n", files.ResolveName(file).c_str(),
              static_cast<double>(clip.samples.size()) / kRecordRate, kRecordRate);
  return 0;
}

int RunPlayCommand(const std::string& name) {
  const std::string file = VoiceFileOfName(name);
  if (file.empty()) return Fail("no voice message is called " + name);
  RealFileSystem files(".");
  int error = 0;
  const std::optional<std::string> bytes = files.ReadFile(file, &error);
  // No bytes and an error of 0 is reported as a missing file.
  if (!bytes) return Fail(file + ": " + (error ? std::strerror(error) : "no such file"));
  std::string why;
  std::optional<SoundClip> clip = ParseWav(*bytes, &why);
  if (!clip) return Fail(file + ": " + why);
  const std::optional<std::string> ports = files.ReadFile(kPortsIniName);
  const std::string device = ports ? ParsePortsIni(*ports).sound : "default";
  RealSpeaker speaker;
  if (!speaker.Open(device.c_str())) return Fail(speaker.Notice());
  std::printf("Playing %s: %.1f s at %d Hz.\n", files.ResolveName(file).c_str(),
              static_cast<double>(clip->Length()) / 1e9, clip->rate);
  // Shows the line before the wait even when stdout is a pipe and fully buffered.
  std::fflush(stdout);
  // The clip is moved away here, so its length and rate have to be printed before.
  const MonoNs end = speaker.Play({std::move(*clip)});
  // Waits for the end time Play gave, so that the speaker is not closed before it.
  SleepToMonotonic(end);
  speaker.Close();
  return 0;
}
