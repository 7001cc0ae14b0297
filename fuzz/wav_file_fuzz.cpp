// A voice message file of any bytes: either a clip with samples at a sane
// rate, which writes and reads back the same, or a short one-line reason;
// nothing crashes and nothing is read beyond the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const std::optional<SoundClip> clip = ParseWav(std::string_view(reinterpret_cast<const char*>(data), size), &why);
  if (!clip) {
    if (why.empty() || why.size() > 60 || why.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (!why.empty() || clip->samples.empty() || clip->rate < 1000 || clip->rate > 384000) std::abort();
  if (clip->samples.size() > size / 2) std::abort();
  const std::optional<SoundClip> back = ParseWav(WavBytes(*clip));
  if (!back || back->rate != clip->rate || back->samples != clip->samples) std::abort();
  return 0;
}
