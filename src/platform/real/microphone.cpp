/*
 * Records 16-bit mono samples through ALSA and hands them out no faster than real time. Open sets
 * the device up and notes the start; Read blocks for samples and counts them against that start.
 * Failures are told through why, which must point to a string. Without TAMROD_HAVE_ALSA, Open and
 * Read just fail.
 */
#include "platform/real/microphone.h"

#include <time.h>

#include <cerrno>

#include "platform/real/clock.h"

#ifdef TAMROD_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

#ifdef TAMROD_HAVE_ALSA
// ALSA prints its errors to stderr by default, which would land on the terminal's screen.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

RealMicrophone::~RealMicrophone() { Close(); }

bool RealMicrophone::Open(const std::string& device, int rate, std::string* why) {
  Close();
#ifndef TAMROD_HAVE_ALSA
  (void)device;
  (void)rate;
  *why = "built without sound";
  return false;
#else
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  int error = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, 0);
  if (error < 0) {
    *why = std::string("no capture device (") + snd_strerror(error) + ")";
    return false;
  }
  // Resampled by ALSA where the card records at another rate.
  error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, static_cast<unsigned>(rate), 1,
                             200000);
  if (error < 0) {
    // pcm_ is not set yet, so Close would not find this handle.
    snd_pcm_close(pcm);
    *why = std::string("the capture device refused 16-bit mono (") + snd_strerror(error) + ")";
    return false;
  }
  pcm_ = pcm;
  rate_ = rate;
  read_ = 0;
  startNs_ = MonotonicNow();
  return true;
#endif
}

long RealMicrophone::Read(std::int16_t* out, long frames, std::string* why) {
#ifndef TAMROD_HAVE_ALSA
  (void)out;
  (void)frames;
  *why = "built without sound";
  return -1;
#else
  if (!pcm_) {
    *why = "not open";
    return -1;
  }
  auto* pcm = static_cast<snd_pcm_t*>(pcm_);
  for (;;) {
    snd_pcm_sframes_t n = snd_pcm_readi(pcm, out, static_cast<snd_pcm_uframes_t>(frames));
    if (n == -EAGAIN) continue;
    if (n < 0) {
      // Recovers from an overrun or a suspend and reads again; samples lost that way are not
      // counted in read_.
      n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
      if (n < 0) {
        *why = std::string("capture device lost (") + snd_strerror(static_cast<int>(n)) + ")";
        return -1;
      }
      continue;
    }
    read_ += n;
    // Not before the samples could have been heard.
    const std::int64_t due = startNs_ + static_cast<std::int64_t>(read_) * kNsPerSecond / rate_;
    // At a rate of 8000, the first 4000 frames are due 0.5 s after the start; a source that
    // delivers faster is held back until then.
    if (due > MonotonicNow()) SleepToMonotonic(due);
    return n;
  }
#endif
}

void RealMicrophone::Close() {
#ifdef TAMROD_HAVE_ALSA
  if (pcm_) snd_pcm_close(static_cast<snd_pcm_t*>(pcm_));
#endif
  pcm_ = nullptr;
}
