// Code page 866: the byte encoding of every text inside the program and in
// its files. Russian literals are written in UTF-8 in the source and turned
// into CP866 bytes at compile time with the _cp866 literal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp866 {

// Unicode code point shown for each CP866 byte. Codes 0-31 and 127 carry the
// DOS screen glyphs, so no byte ever reaches a terminal as a control code.
extern const std::array<char32_t, 256> kToUnicode;

// The CP866 byte for a code point, or -1 when the code page has none.
constexpr int FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x042F) return static_cast<int>(0x80 + (cp - 0x0410));
  if (cp >= 0x0430 && cp <= 0x043F) return static_cast<int>(0xA0 + (cp - 0x0430));
  if (cp >= 0x0440 && cp <= 0x044F) return static_cast<int>(0xE0 + (cp - 0x0440));
  switch (cp) {
    case 0x0401: return 0xF0;  // Ё
    case 0x0451: return 0xF1;  // ё
    case 0x0404: return 0xF2;
    case 0x0454: return 0xF3;
    case 0x0407: return 0xF4;
    case 0x0457: return 0xF5;
    case 0x040E: return 0xF6;
    case 0x045E: return 0xF7;
    case 0x00B0: return 0xF8;
    case 0x2219: return 0xF9;
    case 0x00B7: return 0xFA;
    case 0x221A: return 0xFB;
    case 0x2116: return 0xFC;  // №
    case 0x00A4: return 0xFD;
    case 0x25A0: return 0xFE;
    case 0x00A0: return 0xFF;
    case 0x2591: return 0xB0;
    case 0x2592: return 0xB1;
    case 0x2593: return 0xB2;
    case 0x2502: return 0xB3;
    case 0x2524: return 0xB4;
    case 0x2561: return 0xB5;
    case 0x2562: return 0xB6;
    case 0x2556: return 0xB7;
    case 0x2555: return 0xB8;
    case 0x2563: return 0xB9;
    case 0x2551: return 0xBA;
    case 0x2557: return 0xBB;
    case 0x255D: return 0xBC;
    case 0x255C: return 0xBD;
    case 0x255B: return 0xBE;
    case 0x2510: return 0xBF;
    case 0x2514: return 0xC0;
    case 0x2534: return 0xC1;
    case 0x252C: return 0xC2;
    case 0x251C: return 0xC3;
    case 0x2500: return 0xC4;
    case 0x253C: return 0xC5;
    case 0x255E: return 0xC6;
    case 0x255F: return 0xC7;
    case 0x255A: return 0xC8;
    case 0x2554: return 0xC9;
    case 0x2569: return 0xCA;
    case 0x2566: return 0xCB;
    case 0x2560: return 0xCC;
    case 0x2550: return 0xCD;
    case 0x256C: return 0xCE;
    case 0x2567: return 0xCF;
    case 0x2568: return 0xD0;
    case 0x2564: return 0xD1;
    case 0x2565: return 0xD2;
    case 0x2559: return 0xD3;
    case 0x2558: return 0xD4;
    case 0x2552: return 0xD5;
    case 0x2553: return 0xD6;
    case 0x256B: return 0xD7;
    case 0x256A: return 0xD8;
    case 0x2518: return 0xD9;
    case 0x250C: return 0xDA;
    case 0x2588: return 0xDB;
    case 0x2584: return 0xDC;
    case 0x258C: return 0xDD;
    case 0x2590: return 0xDE;
    case 0x2580: return 0xDF;
    default: return -1;
  }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns U+FFFD for a
// malformed sequence (one byte consumed).
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) -> int {
    if (i + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) { ++i; return b0; }
  if ((b0 & 0xE0) == 0xC0) {
    const int c1 = cont(1);
    if (c1 >= 0) { i += 2; return static_cast<char32_t>(((b0 & 0x1F) << 6) | c1); }
  } else if ((b0 & 0xF0) == 0xE0) {
    const int c1 = cont(1), c2 = c1 >= 0 ? cont(2) : -1;
    if (c2 >= 0) { i += 3; return static_cast<char32_t>(((b0 & 0x0F) << 12) | (c1 << 6) | c2); }
  } else if ((b0 & 0xF8) == 0xF0) {
    const int c1 = cont(1), c2 = c1 >= 0 ? cont(2) : -1, c3 = c2 >= 0 ? cont(3) : -1;
    if (c3 >= 0) {
      i += 4;
      return static_cast<char32_t>(((b0 & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3);
    }
  }
  ++i;
  return 0xFFFD;
}

// UTF-8 text to CP866 bytes; characters the code page lacks become '?'.
std::string FromUtf8(std::string_view utf8);
// CP866 bytes to UTF-8 (control codes as their DOS glyphs).
std::string ToUtf8(std::string_view bytes);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t k = 0; k < N; ++k) text[k] = s[k];
  }
};

template <std::size_t N>
struct Converted {
  char bytes[N]{};
  std::size_t size = 0;
};

template <std::size_t N>
constexpr Converted<N> ConvertLiteral(const char (&s)[N]) {
  Converted<N> out;
  const std::string_view in(s, N - 1);
  std::size_t i = 0;
  while (i < in.size()) {
    const int b = FromUnicode(DecodeUtf8(in, i));
    out.bytes[out.size++] = static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

template <Utf8Literal L>
inline constexpr auto kLiteral = ConvertLiteral(L.text);

}  // namespace cp866

// "Переходы:"_cp866 is the CP866 byte string of the UTF-8 literal.
template <cp866::Utf8Literal L>
constexpr std::string_view operator""_cp866() {
  return std::string_view(cp866::kLiteral<L>.bytes, cp866::kLiteral<L>.size);
}
