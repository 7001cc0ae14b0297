/*
 * Brings integers, extended-precision values, products and sums to a 128-bit mantissa with a
 * scale, then lets Pack round once to 40 bits and settle underflow and overflow. A value is its
 * mantissa times 2^(exponent - 168), so 1.0 is 2^39 with exponent 129. Exponent 0 alone marks
 * zero, and the operations on stored values test it before they use the mantissa.
 */
#include "scoring/real48.h"

#include <cmath>
#include <limits>

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kMantissaLimit = std::uint64_t{1} << 40;
constexpr int kMinExponent = 1;
constexpr int kMaxExponent = 255;
// value = mantissa * 2^(exponent - kScale)
constexpr int kScale = 129 + 39;

Real48 Largest(bool negative) {
  return Real48{static_cast<std::uint8_t>(kMaxExponent), negative, kMantissaLimit - 1};
}

int TopBit(u128 m) {
  int t = 0;
  while (m >> 1 != 0) {
    m >>= 1;
    ++t;
  }
  return t;
}

// The value m * 2^(p - kScale) in the format: 40 significant bits, rounded
// half up on the magnitude.
Real48 Pack(bool negative, u128 m, int p) {
  if (m == 0) return Real48{};
  const int extra = TopBit(m) - 39;  // bits below the 40 that are kept
  std::uint64_t kept;
  if (extra > 0) {
    kept = static_cast<std::uint64_t>((m + (u128{1} << (extra - 1))) >> extra);
  } else {
    // A short mantissa moves up without loss: 3 has its top bit at 1, so extra is -38 and the
    // exponent becomes 168 - 38 = 130.
    kept = static_cast<std::uint64_t>(m << -extra);
  }
  int e = p + extra;
  // Forty one-bits rounded up give 2^40, one bit too many. This comes before the range checks
  // because it can lift exponent 255 to 256.
  if (kept == kMantissaLimit) {
    kept >>= 1;
    ++e;
  }
  if (e < kMinExponent) return Real48{};
  if (e > kMaxExponent) return Largest(negative);
  return Real48{static_cast<std::uint8_t>(e), negative, kept};
}

}  // namespace

std::array<std::uint8_t, 6> Real48Bytes(Real48 x) {
  std::array<std::uint8_t, 6> b{};
  if (x.exponent == 0) return b;
  b[0] = x.exponent;
  for (int k = 1; k <= 5; ++k) b[k] = static_cast<std::uint8_t>(x.mantissa >> (8 * (k - 1)));
  // Bit 39 is set in every nonzero value, so its place can carry the sign.
  b[5] = static_cast<std::uint8_t>((b[5] & 0x7F) | (x.negative ? 0x80 : 0));
  return b;
}

bool Real48IsZero(Real48 x) { return x.exponent == 0; }

Real48 Real48FromInt(std::int64_t n) {
  if (n == 0) return Real48{};
  const bool negative = n < 0;
  // Negating as unsigned also works for the lowest 64-bit integer, which has no positive
  // counterpart.
  const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return Pack(negative, m, kScale);
}

Real48 Real48FromLongDouble(long double x) {
  if (std::isnan(x) || x == 0) return Real48{};
  const bool negative = std::signbit(x);
  if (std::isinf(x)) return Largest(negative);
  int k = 0;
  const long double f = std::frexp(std::fabs(x), &k);  // f in [0.5, 1)
  // The extended mantissa has 64 bits: all of them, as an integer.
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 64));
  return Pack(negative, m, k - 64 + kScale);
}

long double Real48ToLongDouble(Real48 x) {
  if (x.exponent == 0) return 0.0L;
  const long double v = std::ldexp(static_cast<long double>(x.mantissa), x.exponent - kScale);
  return x.negative ? -v : v;
}

Real48 Real48Mul(Real48 a, Real48 b) {
  if (a.exponent == 0 || b.exponent == 0) return Real48{};
  // The exact product of the two mantissas (79 or 80 bits), rounded once.
  const u128 p = u128{a.mantissa} * b.mantissa;
  return Pack(a.negative != b.negative, p, a.exponent + b.exponent - kScale);
}

Real48 Real48Neg(Real48 x) {
  // Zero stays positive, since the defaulted comparison would tell two zeros apart by sign.
  if (x.exponent != 0) x.negative = !x.negative;
  return x;
}

Real48 Real48Add(Real48 a, Real48 b) {
  if (a.exponent == 0) return b;
  if (b.exponent == 0) return a;
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.mantissa < b.mantissa)) {
    const Real48 t = a;
    a = b;
    b = t;
  }
  // |a| >= |b|. Beyond 80 places the smaller operand cannot move the
  // rounded result.
  const int shift = a.exponent - b.exponent;
  if (shift > 80) return a;
  constexpr int kGuard = 80;
  const u128 ma = u128{a.mantissa} << kGuard;
  const u128 mb = (u128{b.mantissa} << kGuard) >> shift;  // exact: shift <= 80
  // The swap above keeps the unsigned difference from wrapping; equal magnitudes of opposite sign
  // give 0, which Pack turns into plain zero.
  const u128 m = a.negative == b.negative ? ma + mb : ma - mb;
  return Pack(a.negative, m, a.exponent - kGuard);
}

std::int64_t Real48Round(Real48 x) {
  if (x.exponent == 0) return 0;
  const int shift = x.exponent - kScale;  // value = mantissa * 2^shift
  std::uint64_t magnitude;
  if (shift >= 0) {
    // A 40-bit mantissa moved up by 23 fills 63 bits, the most a positive result can hold.
    if (shift > 23) return x.negative ? std::numeric_limits<std::int64_t>::min()
                                      : std::numeric_limits<std::int64_t>::max();
    magnitude = x.mantissa << shift;
  } else if (-shift > 40) {
    magnitude = 0;  // below one half
  } else {
    const int s = -shift;
    // Adds one half before cutting: 2.5 is 5 * 2^37 with s = 38, so 6 * 2^37 gives 3, and -2.5
    // gives -3.
    magnitude = (x.mantissa + (std::uint64_t{1} << (s - 1))) >> s;
  }
  const auto v = static_cast<std::int64_t>(magnitude);
  return x.negative ? -v : v;
}
