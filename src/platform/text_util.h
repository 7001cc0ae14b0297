// Small helpers for the program's texts: fixed maximum lengths (assigning a
// longer text cuts it), Pascal-style number output and upper-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline std::string Cut(std::string_view s, std::size_t max) {
  return std::string(s.substr(0, max));
}

inline void Assign(std::string& dst, std::string_view src, std::size_t max) {
  dst.assign(src.substr(0, max));
}

// The number in decimal, right-aligned in width columns (wider when needed).
std::string IntText(long long n, int width = 0);
// The text padded with blanks on the right to width (never cut).
std::string PadRight(std::string_view s, std::size_t width);
// Two decimal digits with a leading zero below 10.
std::string TwoDigits(int n);
// The ASCII digits and capital Latin letters; every other byte (a CP866
// letter too) is neither.
constexpr bool IsDecimalDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsCapitalLatin(int c) { return c >= 'A' && c <= 'Z'; }

// Latin letters upper-cased; every other byte unchanged.
inline char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
std::string UpperCase(std::string_view s);
// The cursor and deletion keys of a one-line field (Home, Left, Right, End,
// Del; cursor 1-based, at most one past the text): true when the scan code
// was one of them.
bool LineCursorKey(unsigned char scan, std::string& text, std::size_t& cursor);
// The system's text for an error code and the code: "No space left on
// device (error 28)".
std::string IoErrorText(int error);
