// Decodes Morse sidetone recorded in a 16-bit PCM WAV file back to text,
// independently of tamrod's own keyer: the tone's envelope gives the key-down
// stretches, libcw's receiver turns their edges into characters. Prints the
// text, the pitch and the dot length as key=value lines.
//
// Usage: cw_wav_decode [--wpm N] [--band HZ] [--before MS] [--tones] file.wav
//   --wpm N    receive at N words per minute (PARIS) instead of the speed
//              measured from the element lengths.
//   --band HZ  listen to one station of several: the recording is first
//              put through a narrow filter (about 45 Hz wide) around HZ.
//   --before MS  only the key-downs that begin before MS milliseconds into
//              the file (what came before another station's answer).
//   --tones    also list the pitches of the tones heard (tones=HZ,HZ,...),
//              strongest first, as an operator hears the stations of a
//              pile-up apart.
// Besides the text it prints the recording's level: rms_dbfs, max_abs and
// clipped (samples at full scale), and where the keying begins and ends in
// the file (first_mark_ms, last_mark_ms).
#include <libcw2.h>

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Wav {
  int rate = 0, channels = 0, bits = 0, format = 0;
  std::vector<std::int16_t> samples;  // the first channel
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// A recording cut short (the program killed before the header was finished)
// still has its samples: a data size of 0 or past the end reads to the end.
bool ReadWav(const char* path, Wav* wav, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    std::size_t size = Le(b, at + 4, 4);
    at += 8;
    if (id == "data" && size == 0) size = b.size() - at;
    size = std::min(size, b.size() - at);
    if (id == "fmt " && size >= 16) {
      wav->format = static_cast<int>(Le(b, at, 2));
      wav->channels = static_cast<int>(Le(b, at + 2, 2));
      wav->rate = static_cast<int>(Le(b, at + 4, 4));
      wav->bits = static_cast<int>(Le(b, at + 14, 2));
    } else if (id == "data") {
      if (wav->format != 1 || wav->bits != 16 || wav->channels < 1 || wav->rate < 1000) {
        *error = "not 16-bit PCM (format " + std::to_string(wav->format) + ", " + std::to_string(wav->bits) +
                 " bits, " + std::to_string(wav->channels) + " channels, " + std::to_string(wav->rate) + " Hz)";
        return false;
      }
      const std::size_t frame = 2 * static_cast<std::size_t>(wav->channels);
      for (std::size_t i = 0; i + frame <= size; i += frame)
        wav->samples.push_back(static_cast<std::int16_t>(Le(b, at + i, 2)));
      return true;
    }
    at += size + (size & 1);
  }
  *error = "no data chunk";
  return false;
}

// A stretch of tone, in samples: from where the envelope rises through half
// its peak to where it falls through it again. With a rise and fall of the
// same shape this is as long as the key was down.
struct Mark {
  double begin = 0, end = 0;
  double pitch = 0;  // Hz, from the middle of the stretch
};

// The envelope is the largest |sample| in a window around each sample: the
// window holds at least half a cycle of any tone above 200 Hz, so the
// envelope follows the keying and not the waveform, and noise near the zero
// crossings cannot split a mark. The window widens every mark by its own
// length, which is taken off again at both ends.
constexpr double kWindowMs = 2.5;

std::vector<Mark> FindMarks(const std::vector<std::int16_t>& s, int rate, double* peakOut) {
  const std::size_t n = s.size();
  const std::size_t w = std::max<std::size_t>(2, static_cast<std::size_t>(rate * kWindowMs / 1000));
  std::vector<float> env(n);
  std::vector<std::size_t> q(n);  // indices of a falling run of |s|: a sliding maximum
  std::size_t head = 0, tail = 0;
  for (std::size_t i = 0; i < n + w / 2; ++i) {
    if (i < n) {
      const int v = std::abs(static_cast<int>(s[i]));
      while (tail > head && std::abs(static_cast<int>(s[q[tail - 1]])) <= v) --tail;
      q[tail++] = i;
    }
    if (i < w / 2) continue;
    const std::size_t c = i - w / 2;  // the window is [c - w/2, c + w/2]
    while (q[head] + w / 2 < c) ++head;
    env[c] = static_cast<float>(std::abs(static_cast<int>(s[q[head]])));
  }
  if (n == 0) return {};
  // The tone's strength: the middle of the loud samples, so that a stray
  // spike does not set it.
  std::vector<float> sorted(env);
  std::sort(sorted.begin(), sorted.end());
  const float loud = sorted[n - 1 - (n - 1) / 200];
  if (loud <= 0) return {};
  std::vector<float> tone;
  for (float v : env)
    if (v >= loud / 2) tone.push_back(v);
  std::nth_element(tone.begin(), tone.begin() + static_cast<long>(tone.size() / 2), tone.end());
  const double peak = tone[tone.size() / 2];
  *peakOut = peak;

  // Hysteresis around half the peak; the edges are placed where the
  // envelope passes exactly half, between two samples.
  const double half = peak / 2, on = 0.6 * peak, off = 0.4 * peak;
  const double shift = w / 2.0;
  std::vector<Mark> marks;
  bool down = false;
  double lastRise = 0, lastFall = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double a = env[i - 1], b = env[i];
    if (a < half && b >= half) lastRise = static_cast<double>(i - 1) + (half - a) / (b - a);
    if (a >= half && b < half) lastFall = static_cast<double>(i - 1) + (a - half) / (a - b);
    if (!down && b >= on) {
      marks.push_back({lastRise + shift, 0, 0});
      down = true;
    } else if (down && b < off) {
      marks.back().end = lastFall - shift;
      down = false;
    }
  }
  if (down) marks.back().end = static_cast<double>(n) - shift;
  return marks;
}

// Pitch from the upward zero crossings, each placed between its two samples;
// a crossing counts only after the wave went below -floor, so that noise
// about zero does not count twice. Returns cycles and the time they took
// (in samples).
void CountCycles(const std::vector<std::int16_t>& s, double from, double to, double floor, double* cycles,
                 double* span) {
  double first = -1, last = -1;
  int count = 0;
  bool armed = false;
  const std::size_t a = static_cast<std::size_t>(std::max(1.0, from));
  const std::size_t b = std::min(s.size(), static_cast<std::size_t>(std::max(0.0, to)));
  for (std::size_t i = a; i < b; ++i) {
    if (s[i - 1] < -floor) armed = true;
    if (armed && s[i - 1] < 0 && s[i] >= 0) {
      const double t = static_cast<double>(i - 1) + -s[i - 1] / (static_cast<double>(s[i]) - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++count;
      armed = false;
    }
  }
  *cycles = count >= 2 ? count - 1 : 0;
  *span = count >= 2 ? last - first : 0;
}

// The dot length in samples: the shortest marks are dots; then every mark
// and every space inside a character counts as its whole number of dots.
double DotLength(const std::vector<Mark>& marks) {
  std::vector<double> lengths;
  for (const Mark& m : marks) lengths.push_back(m.end - m.begin);
  std::sort(lengths.begin(), lengths.end());
  double sum = 0;
  int n = 0;
  for (double d : lengths) {
    if (d >= 2 * lengths.front()) break;
    sum += d;
    ++n;
  }
  const double guess = sum / n;
  double total = 0, units = 0;
  auto add = [&](double d) {
    const double k = std::round(d / guess);
    if (k >= 1 && k <= 3 && std::abs(d - k * guess) < 0.3 * guess) {
      total += d;
      units += k;
    }
  };
  for (std::size_t i = 0; i < marks.size(); ++i) {
    add(marks[i].end - marks[i].begin);
    if (i + 1 < marks.size() && marks[i + 1].begin - marks[i].end < 1.5 * guess)
      add(marks[i + 1].begin - marks[i].end);
  }
  return units > 0 ? total / units : guess;
}

// A filter of the receiver around hz: the recording moved down to 0 Hz,
// smoothed by three running means of 17 ms, and moved back up. Each mean
// has its first null 59 Hz away, just inside the 60 Hz the trainer keeps
// between callers, so a neighbour there is no more than the clicks of its
// keying, and the bell is still wide enough for dots of 40 WpM. The means
// are centred, so the keying keeps its moments.
std::vector<std::int16_t> BandPass(const std::vector<std::int16_t>& s, int rate, double hz) {
  const std::size_t n = s.size();
  const std::size_t len = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(0.017 * rate)));
  const double w = 2 * M_PI * hz / rate;
  std::vector<double> re(n), im(n);
  for (std::size_t i = 0; i < n; ++i) {
    re[i] = s[i] * std::cos(w * static_cast<double>(i));
    im[i] = -s[i] * std::sin(w * static_cast<double>(i));
  }
  auto smooth = [&](std::vector<double>& v) {
    std::vector<double> out(n, 0.0);
    double sum = 0;
    const std::size_t half = len / 2;
    for (std::size_t i = 0; i < n + half; ++i) {
      if (i < n) sum += v[i];
      if (i >= len && i - len < n) sum -= v[i - len];
      if (i >= half) out[i - half] = sum / static_cast<double>(len);
    }
    v.swap(out);
  };
  for (int k = 0; k < 3; ++k) {
    smooth(re);
    smooth(im);
  }
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = 2 * (re[i] * std::cos(w * static_cast<double>(i)) - im[i] * std::sin(w * static_cast<double>(i)));
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
  }
  return out;
}

// The pitches of the tones in the recording (250 to 900 Hz), strongest
// first: peaks of its spectrum that stand well above the noise and apart
// from stronger ones by 55 Hz or more. Closer peaks are the keying's own
// sidebands: a run of dots puts its third harmonic 1.25 Hz per WpM either
// side of the tone (40 Hz at 32 WpM) at a twentieth of the tone's power.
std::vector<double> Tones(const std::vector<std::int16_t>& s, int rate) {
  // The power summed over quarter seconds, so that a tone's line is 8 Hz
  // wide and no step of the scan can miss it.
  const std::size_t frame = static_cast<std::size_t>(rate / 4);
  std::vector<std::pair<double, double>> power;  // Hz, power
  for (double hz = 250; hz <= 900; hz += 2) {
    const double c = 2 * std::cos(2 * M_PI * hz / rate);
    double sum = 0;
    for (std::size_t at = 0; at + frame <= s.size(); at += frame) {
      double s1 = 0, s2 = 0;
      for (std::size_t i = at; i < at + frame; ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      sum += s1 * s1 + s2 * s2 - c * s1 * s2;
    }
    power.push_back({hz, sum});
  }
  std::vector<double> sorted;
  for (const auto& p : power) sorted.push_back(p.second);
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2], strongest = sorted.back();
  // Silence has no tones (every step of the scan would pass for a peak).
  if (strongest <= 0) return {};
  std::vector<std::pair<double, double>> peaks;
  for (std::size_t i = 1; i + 1 < power.size(); ++i) {
    const double a = power[i - 1].second, b = power[i].second, c = power[i + 1].second;
    if (b < a || b < c || b < 0.02 * strongest || b < 10 * median) continue;
    // The top of the line between the scan's steps.
    const double shift = a - 2 * b + c != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    peaks.push_back({power[i].first + 2 * std::clamp(shift, -0.5, 0.5), b});
  }
  std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<double> out;
  for (const auto& [hz, p] : peaks) {
    (void)p;
    if (std::none_of(out.begin(), out.end(), [hz](double o) { return std::abs(o - hz) < 55; })) out.push_back(hz);
  }
  return out;
}

timeval At(double sample, int rate) {
  // Counted from a base well above zero: the receiver treats its times as
  // wall-clock stamps.
  const long long us = 1'000'000'000LL + std::llround(sample * 1e6 / rate);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(us / 1'000'000);
  tv.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
  return tv;
}

int Usage() {
  std::fprintf(stderr, "usage: cw_wav_decode [--wpm N] [--band HZ] [--before MS] [--tones] file.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int wpm = 0;
  double band = 0;
  double beforeMs = 0;
  bool tones = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tones") == 0) {
      tones = true;
    } else if (std::strcmp(argv[i], "--band") == 0 && i + 1 < argc) {
      band = std::atof(argv[++i]);
      if (band < 100 || band > 3000) return Usage();
    } else if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc) {
      beforeMs = std::atof(argv[++i]);
      if (!(beforeMs > 0)) return Usage();
    } else if (std::strcmp(argv[i], "--wpm") == 0 && i + 1 < argc) {
      wpm = std::atoi(argv[++i]);
      if (wpm < CW_SPEED_MIN || wpm > CW_SPEED_MAX) return Usage();
    } else if (argv[i][0] == '-' || path) {
      return Usage();
    } else {
      path = argv[i];
    }
  }
  if (!path) return Usage();

  Wav wav;
  std::string error;
  if (!ReadWav(path, &wav, &error)) {
    std::fprintf(stderr, "cw_wav_decode: %s: %s\n", path, error.c_str());
    return 1;
  }
  {
    double sum = 0;
    int maxAbs = 0;
    long clipped = 0;
    for (std::int16_t x : wav.samples) {
      sum += static_cast<double>(x) * x;
      maxAbs = std::max(maxAbs, std::abs(static_cast<int>(x)));
      clipped += x >= 32767 || x <= -32767;
    }
    const double rms = wav.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(wav.samples.size())) / 32768.0;
    std::printf("rms_dbfs=%.2f\nmax_abs=%d\nclipped=%ld\n", rms > 0 ? 20 * std::log10(rms) : -200.0, maxAbs, clipped);
  }
  if (tones) {
    std::string list;
    for (double hz : Tones(wav.samples, wav.rate)) list += (list.empty() ? "" : ",") + std::to_string(std::lround(hz));
    std::printf("tones=%s\n", list.c_str());
  }
  if (band > 0) wav.samples = BandPass(wav.samples, wav.rate, band);
  double peak = 0;
  std::vector<Mark> marks = FindMarks(wav.samples, wav.rate, &peak);
  // Shorter than a millisecond is a click, not a key-down.
  std::erase_if(marks, [&](const Mark& m) { return m.end - m.begin < wav.rate / 1000.0; });
  if (beforeMs > 0) std::erase_if(marks, [&](const Mark& m) { return 1000.0 * m.begin / wav.rate >= beforeMs; });
  std::printf("rate=%d\nsamples=%zu\npeak=%.0f\nmarks=%zu\n", wav.rate, wav.samples.size(), peak, marks.size());
  if (marks.empty()) {
    std::printf("text=\n");
    return 0;
  }
  // Where the keying begins and ends in the file, as the key went down and
  // up (half way through the rise and the fall).
  std::printf("first_mark_ms=%.2f\nlast_mark_ms=%.2f\n", 1000.0 * marks.front().begin / wav.rate,
              1000.0 * marks.back().end / wav.rate);

  // The pitch of the middle 60% of each mark, away from its rise and fall.
  double cycles = 0, span = 0, lowest = 1e9, highest = 0;
  for (Mark& m : marks) {
    const double len = m.end - m.begin;
    double c = 0, t = 0;
    CountCycles(wav.samples, m.begin + 0.2 * len, m.end - 0.2 * len, 0.5 * peak, &c, &t);
    if (c < 1) continue;
    m.pitch = c * wav.rate / t;
    lowest = std::min(lowest, m.pitch);
    highest = std::max(highest, m.pitch);
    cycles += c;
    span += t;
  }
  const double pitch = span > 0 ? cycles * wav.rate / span : 0;

  const double dot = DotLength(marks);
  const double dotMs = 1000.0 * dot / wav.rate;
  const double measuredWpm = 1200.0 / dotMs;
  const int receiveWpm = wpm > 0 ? wpm : std::clamp(static_cast<int>(std::lround(measuredWpm)), CW_SPEED_MIN, CW_SPEED_MAX);

  cw_rec_t* rec = cw_rec_new();
  if (!rec) {
    std::fprintf(stderr, "cw_wav_decode: cw_rec_new failed\n");
    return 1;
  }
  cw_rec_disable_adaptive_mode(rec);
  cw_rec_set_speed(rec, receiveWpm);
  // Marks well below a dot are noise to the receiver.
  cw_rec_set_noise_spike_threshold(rec, static_cast<int>(dotMs * 1000 / 4));

  std::string text;
  int errors = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    timeval begin = At(marks[i].begin, wav.rate), end = At(marks[i].end, wav.rate);
    if (!cw_rec_mark_begin(rec, &begin) || !cw_rec_mark_end(rec, &end)) {
      // A mark the receiver cannot place (neither dot nor dash): the
      // character it was in is lost.
      ++errors;
    }
    // The space after the mark is judged at its end: the next key-down, or
    // long after the last one.
    const double next = i + 1 < marks.size() ? marks[i + 1].begin : marks[i].end + 20 * dot;
    timeval poll = At(next, wav.rate);
    char c = 0;
    bool endOfWord = false, isError = false;
    if (cw_rec_poll_character(rec, &poll, &c, &endOfWord, &isError)) {
      text += isError ? '*' : c;
      if (isError) ++errors;
      if (endOfWord) text += ' ';
      cw_rec_reset_state(rec);
    } else if (errno != EAGAIN) {
      // The receiver gave up on this character.
      text += '*';
      ++errors;
      cw_rec_reset_state(rec);
    }
  }
  cw_rec_delete(&rec);
  while (!text.empty() && text.back() == ' ') text.pop_back();

  std::printf("pitch_hz=%.2f\npitch_min_hz=%.2f\npitch_max_hz=%.2f\n", pitch, lowest, highest);
  std::printf("dot_ms=%.3f\nwpm=%.2f\nreceive_wpm=%d\nerrors=%d\ntext=%s\n", dotMs, measuredWpm, receiveWpm, errors,
              text.c_str());
  return 0;
}
