// Finds the recordings of a source in a recording of the program's sound:
// every stretch of sound (runs of samples with no 20 ms of silence between
// them) in RECORDED.wav is cross-correlated with SOURCE.wav, which must be
// at the recording's rate (resampled beforehand by an independent tool), and
// printed as one line: its start and length in ms, and the normalised
// correlation with the source at the best lag near its start (0 to 1, over
// the length both share, the fades at the ends left out).
//
// Usage: wav_match RECORDED.wav SOURCE.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Wav {
  int rate = 0;
  std::vector<double> samples;  // the first channel
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool Read(const char* path, Wav* wav) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string b = ss.str();
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0) return false;
  int channels = 0, bits = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    std::size_t size = Le(b, at + 4, 4);
    at += 8;
    // A recording still being written has no length in its header yet.
    if (id == "data" && size == 0) size = b.size() - at;
    size = std::min(size, b.size() - at);
    if (id == "fmt ") {
      channels = static_cast<int>(Le(b, at + 2, 2));
      wav->rate = static_cast<int>(Le(b, at + 4, 4));
      bits = static_cast<int>(Le(b, at + 14, 2));
    } else if (id == "data" && bits == 16 && channels > 0) {
      for (std::size_t i = 0; i + 2 * channels <= size; i += 2 * channels)
        wav->samples.push_back(static_cast<std::int16_t>(Le(b, at + i, 2)));
      return true;
    }
    at += size + (size & 1);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Wav rec, src;
  if (argc != 3 || !Read(argv[1], &rec) || !Read(argv[2], &src) || rec.rate != src.rate) {
    std::fprintf(stderr, "usage: wav_match RECORDED.wav SOURCE.wav (16-bit PCM at one rate)\n");
    return 2;
  }
  const std::size_t gap = rec.rate / 50, fade = rec.rate / 100;
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0, zeros = gap; i < rec.samples.size(); ++i) {
    if (rec.samples[i] == 0) {
      ++zeros;
      continue;
    }
    if (zeros >= gap) runs.push_back({i, i});
    runs.back().second = i + 1;
    zeros = 0;
  }
  for (const auto& [begin, end] : runs) {
    double best = 0;
    for (long lag = long(begin) - long(fade); lag <= long(begin) + long(fade); ++lag) {
      double so = 0, ss = 0, sos = 0;
      for (std::size_t i = fade; i + fade < src.samples.size(); ++i) {
        const long at = lag + long(i);
        if (at < long(begin) || at >= long(end)) continue;
        so += rec.samples[at] * rec.samples[at];
        ss += src.samples[i] * src.samples[i];
        sos += rec.samples[at] * src.samples[i];
      }
      if (so > 0 && ss > 0) best = std::max(best, sos / std::sqrt(so * ss));
    }
    std::printf("%.1f %.1f %.5f\n", 1000.0 * begin / rec.rate, 1000.0 * (end - begin) / rec.rate, best);
  }
  return 0;
}
