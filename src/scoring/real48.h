// The six-byte real of the score arithmetic: an exponent byte with bias 129
// (0 stands for the value zero), then a 40-bit mantissa with a hidden leading
// one, stored in five bytes from the least significant; the top bit of the
// last byte, where the leading one would be, carries the sign. Every result
// keeps 40 significant bits and is rounded by adding half a unit of the last
// kept bit to its magnitude and truncating, so that the band weights give
// exactly the figures the contest scoring has always given.
#pragma once

#include <array>
#include <cstdint>

struct Real48 {
  std::uint8_t exponent = 0;  // 0 = zero; else the binary exponent + 129
  bool negative = false;
  std::uint64_t mantissa = 0;  // 40 bits, bit 39 set unless zero

  bool operator==(const Real48&) const = default;
};

inline constexpr std::uint64_t kReal48Lead = std::uint64_t{1} << 39;

// The stored form: exponent byte, then five mantissa bytes, least first.
constexpr Real48 Real48FromBytes(const std::array<std::uint8_t, 6>& b) {
  Real48 r;
  if (b[0] == 0) return r;
  r.exponent = b[0];
  r.negative = (b[5] & 0x80) != 0;
  r.mantissa = kReal48Lead;
  for (int k = 5; k >= 1; --k) {
    const std::uint8_t byte = k == 5 ? static_cast<std::uint8_t>(b[k] & 0x7F) : b[k];
    r.mantissa |= std::uint64_t{byte} << (8 * (k - 1));
  }
  return r;
}
std::array<std::uint8_t, 6> Real48Bytes(Real48 x);

bool Real48IsZero(Real48 x);
// Whole numbers up to 2^40 in magnitude are exact; larger ones are rounded.
Real48 Real48FromInt(std::int64_t n);
// Rounds an extended-precision value to the format (values too small for it
// become zero, values too large the largest one; NaN becomes zero).
Real48 Real48FromLongDouble(long double x);
long double Real48ToLongDouble(Real48 x);
inline double Real48ToDouble(Real48 x) { return static_cast<double>(Real48ToLongDouble(x)); }

Real48 Real48Mul(Real48 a, Real48 b);
Real48 Real48Add(Real48 a, Real48 b);
Real48 Real48Neg(Real48 x);
// The nearest whole number, halves away from zero (saturated to 64 bits).
std::int64_t Real48Round(Real48 x);

inline Real48 operator*(Real48 a, Real48 b) { return Real48Mul(a, b); }
inline Real48 operator+(Real48 a, Real48 b) { return Real48Add(a, b); }
