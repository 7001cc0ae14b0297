/*
 * Reads 16-bit PCM sound from the bytes of a WAV file into mono samples, and writes mono samples
 * back as such bytes. ParseWav walks the chunks in order: a format chunk must come before the
 * sound data, the first data chunk ends the walk, and unknown chunks are stepped over. Refusals go
 * through Refuse, which hands the reason to a caller that wants one.
 */
#include "platform/wav_file.h"

#include <cstdint>

namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kLowestRate = 1000, kHighestRate = 384000;

// Builds the number from its highest byte down: the bytes 10 27 in hex give 0x2710, or 10000. The
// caller must make sure that the bytes are there.
std::uint32_t Le(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::optional<SoundClip> Refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<SoundClip> ParseWav(std::string_view b, std::string* why) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return Refuse(why, "not a WAV file");
  int channels = 0, bits = 0;
  std::uint32_t rate = 0;
  bool format = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(at, 4);
    const std::size_t size = Le(b, at + 4, 4);
    at += 8;
    // A chunk may claim more bytes than are left; reading stops at the real end, so a cut
    // recording still gives the sound it has.
    const std::size_t have = std::min(size, b.size() - at);
    if (id == "fmt ") {
      if (have < 16) return Refuse(why, "format chunk cut short");
      int tag = static_cast<int>(Le(b, at, 2));
      // An extensible format names the real one in the first two bytes of
      // its sub-format.
      if (tag == kFormatExtensible && have >= 26) tag = static_cast<int>(Le(b, at + 24, 2));
      if (tag != kFormatPcm) return Refuse(why, "not PCM (format " + std::to_string(tag) + ")");
      channels = static_cast<int>(Le(b, at + 2, 2));
      rate = Le(b, at + 4, 4);
      bits = static_cast<int>(Le(b, at + 14, 2));
      if (bits != 16) return Refuse(why, std::to_string(bits) + "-bit samples (16-bit needed)");
      if (channels < 1 || channels > 2) return Refuse(why, std::to_string(channels) + " channels (1 or 2 needed)");
      if (rate < kLowestRate || rate > kHighestRate) return Refuse(why, "rate " + std::to_string(rate) + " Hz");
      format = true;
    } else if (id == "data") {
      if (!format) return Refuse(why, "sound data before its format");
      SoundClip clip;
      clip.rate = static_cast<int>(rate);
      const std::size_t frame = 2 * static_cast<std::size_t>(channels);
      clip.samples.reserve(have / frame);
      // An incomplete frame at the end is left out.
      for (std::size_t i = 0; i + frame <= have; i += frame) {
        if (channels == 1) {
          clip.samples.push_back(static_cast<std::int16_t>(Le(b, at + i, 2)));
        } else {
          // The cast brings back the sign: 0xFFFF becomes -1.
          const int left = static_cast<std::int16_t>(Le(b, at + i, 2));
          const int right = static_cast<std::int16_t>(Le(b, at + i + 2, 2));
          // Summed as ints, so 30000 and 20000 give 50000 and then 25000, which fits a sample
          // again.
          clip.samples.push_back(static_cast<std::int16_t>((left + right) / 2));
        }
      }
      if (clip.samples.empty()) return Refuse(why, "no sound in it");
      if (why) why->clear();
      return clip;
    }
    // Chunks are padded to an even length.
    if (size > b.size() - at) break;
    // A chunk of 5 bytes moves on by 6.
    at += size + (size & 1);
  }
  return Refuse(why, format ? "no sound in it" : "no format chunk");
}

std::string WavBytes(const SoundClip& clip) {
  const auto data = static_cast<std::uint32_t>(2 * clip.samples.size());
  const auto rate = static_cast<std::uint32_t>(clip.rate);
  std::string out = "RIFF";
  // The size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for the data
  // header make 36.
  PutLe(out, 36 + data, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, kFormatPcm, 2);
  PutLe(out, 1, 2);
  PutLe(out, rate, 4);
  // Bytes per second: a mono frame is 2 bytes long, so 44100 Hz gives 88200.
  PutLe(out, 2 * rate, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, data, 4);
  out.reserve(out.size() + data);
  for (std::int16_t s : clip.samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}
