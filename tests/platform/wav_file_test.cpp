// The WAV reader and writer: what a voice message file may hold, and what
// is refused with its reason.
#include "platform/wav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the lowest bytes of v, least significant first, and drops the rest: Le(1000, 4) is E8 03
// 00 00.
std::string Le(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// The size field counts the body alone. An odd body is followed by a zero byte that the size
// leaves out: "INFOabc" is declared as 7 bytes but takes 8.
std::string Chunk(const std::string& id, const std::string& body) {
  return id + Le(static_cast<std::uint32_t>(body.size()), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The byte rate and frame size are derived from the other fields, so they always agree with them:
// 2 channels of 16 bits at 44100 Hz give 176400 bytes a second and 4 bytes a frame.
std::string Fmt(int tag, int channels, int rate, int bits) {
  return Chunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * bits / 8, 4) +
                           Le(channels * bits / 8, 2) + Le(bits, 2));
}

// The cast keeps the two's complement bits of a negative sample: -1000 becomes 0xFC18, written as
// 18 FC.
std::string Samples(const std::vector<int>& s) {
  std::string out;
  for (int v : s) out += Le(static_cast<std::uint16_t>(v), 2);
  return out;
}

// The size covers "WAVE" and the chunks with their padding, but not the eight bytes before it.
std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

TEST(WavFile, ReadsWhatItCanPlayAndRefusesTheRestWithAReason) {
  // Extensible format whose sub-format is PCM.
  const std::string extensible = Chunk("fmt ", Le(0xFFFE, 2) + Le(1, 2) + Le(16000, 4) + Le(32000, 4) + Le(2, 2) +
                                                   Le(16, 2) + Le(22, 2) + Le(16, 2) + Le(4, 4) + Le(1, 2) +
                                                   std::string(14, 'g'));
  struct Case {
    const char* name;
    std::string bytes;
    // Compared only when the file is accepted, so refused cases leave it 0.
    int rate;
    std::vector<std::int16_t> samples;  // empty: refused
    std::string why;
  };
  // The stereo average rounds toward zero, -5 and -6 giving -5, and two samples of 32767 must not
  // overflow. In the file cut short, 10 bytes hold two whole 4-byte frames, so the fifth sample is
  // dropped.
  const std::vector<Case> cases = {
      {"mono", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Samples({0, 1000, -1000, 32767, -32768}))), 8000,
       {0, 1000, -1000, 32767, -32768}, ""},
      {"stereo becomes the average", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", Samples({100, 300, -5, -6, 32767, 32767}))),
       44100, {200, -5, 32767}, ""},
      {"other chunks before and between are passed over, odd ones padded",
       Riff(Chunk("LIST", "INFOabc") + Fmt(1, 1, 22050, 16) + Chunk("fact", "1234") + Chunk("data", Samples({7, 8}))),
       22050, {7, 8}, ""},
      {"extensible PCM", Riff(extensible + Chunk("data", Samples({5}))), 16000, {5}, ""},
      {"a file cut short keeps its whole frames",
       Riff(Fmt(1, 2, 8000, 16) + "data" + Le(1000, 4) + Samples({10, 20, 30, 40, 50})), 8000, {15, 35}, ""},
      {"a streaming writer's unknown length",
       Riff(Fmt(1, 1, 8000, 16) + "data" + Le(0xFFFFFFFF, 4) + Samples({1, 2, 3})), 8000, {1, 2, 3}, ""},
      {"not RIFF", "RIFX" + Le(4, 4) + "WAVE", 0, {}, "not a WAV file"},
      {"too short", "RIFF", 0, {}, "not a WAV file"},
      {"8-bit", Riff(Fmt(1, 1, 8000, 8) + Chunk("data", "abcd")), 0, {}, "8-bit samples (16-bit needed)"},
      {"float", Riff(Fmt(3, 1, 8000, 32) + Chunk("data", "abcd")), 0, {}, "not PCM (format 3)"},
      {"six channels", Riff(Fmt(1, 6, 8000, 16) + Chunk("data", "abcd")), 0, {}, "6 channels (1 or 2 needed)"},
      {"no rate", Riff(Fmt(1, 1, 0, 16) + Chunk("data", "abcd")), 0, {}, "rate 0 Hz"},
      {"data before its format", Riff(Chunk("data", "abcd") + Fmt(1, 1, 8000, 16)), 0, {}, "sound data before its format"},
      {"no format", Riff(Chunk("LIST", "xx")), 0, {}, "no format chunk"},
      {"empty data", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", "")), 0, {}, "no sound in it"},
      {"format cut short", Riff(Chunk("fmt ", "abc")), 0, {}, "format chunk cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand, so an accepted file passes only if ParseWav empties the reason itself.
    std::string why = "(untouched)";
    const std::optional<SoundClip> clip = ParseWav(c.bytes, &why);
    if (c.samples.empty()) {
      EXPECT_FALSE(clip);
      EXPECT_EQ(why, c.why);
    } else {
      // An assertion, since the lines below dereference the clip; a failure here also ends the
      // remaining cases.
      ASSERT_TRUE(clip) << why;
      EXPECT_EQ(clip->rate, c.rate);
      EXPECT_EQ(clip->samples, c.samples);
      EXPECT_EQ(why, "");
    }
  }
}

TEST(WavFile, WritesMonoPcmThatReadsBack) {
  const SoundClip clip{22050, {0, 1, -1, 32767, -32768, 12345}};
  const std::string bytes = WavBytes(clip);
  // Compares every byte, so a change in chunk order or an extra chunk fails here even if ParseWav
  // could still read it.
  EXPECT_EQ(bytes, Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Samples({0, 1, -1, 32767, -32768, 12345}))));
  const std::optional<SoundClip> back = ParseWav(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rate, 22050);
  EXPECT_EQ(back->samples, clip.samples);
}

}  // namespace
