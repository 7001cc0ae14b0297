/*
 * Converts text between CP866 bytes and UTF-8 at run time. ToUtf8 looks each byte up in kToUnicode
 * and encodes the result with AppendUtf8; FromUtf8 goes the other way through DecodeUtf8 and
 * FromUnicode. The two directions keep separate tables, so a changed glyph has to be changed in
 * both. Control codes do not survive a round trip: byte 1 becomes U+263A, which FromUnicode does
 * not know, and returns as '?'.
 */
#include "platform/cp866.h"

namespace cp866 {

const std::array<char32_t, 256> kToUnicode = [] {
  std::array<char32_t, 256> t{};
  // The DOS screen glyphs of the control codes; 0 shows as a blank.
  constexpr char32_t kLow[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  for (int c = 0; c < 32; ++c) t[c] = kLow[c];
  for (int c = 32; c < 127; ++c) t[c] = static_cast<char32_t>(c);
  t[127] = 0x2302;
  for (int c = 0; c < 32; ++c) t[0x80 + c] = 0x0410 + c;  // А..Я
  for (int c = 0; c < 16; ++c) t[0xA0 + c] = 0x0430 + c;  // а..п
  // The small letters are split in two runs because the box-drawing glyphs occupy 0xB0 to 0xDF
  // between them.
  for (int c = 0; c < 16; ++c) t[0xE0 + c] = 0x0440 + c;  // р..я
  constexpr char32_t kBox[48] = {
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
  for (int c = 0; c < 48; ++c) t[0xB0 + c] = kBox[c];
  constexpr char32_t kHigh[16] = {
      0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
  for (int c = 0; c < 16; ++c) t[0xF0 + c] = kHigh[c];
  return t;
}();

// The lead byte tells the length and each further byte carries six bits: U+0410 gives 0xD0 0x90,
// U+2302 gives 0xE2 0x8C 0x82.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // DecodeUtf8 moves i on by at least one byte even for malformed input, so the loop ends.
    const int b = FromUnicode(DecodeUtf8(utf8, i));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
  for (char c : bytes) AppendUtf8(out, kToUnicode[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace cp866
