/*
 * Pins down the arithmetic of the six-byte real type bit by bit, because scores depend on how its
 * halves round. Values are built from integers, long doubles or raw bytes, combined with + and *,
 * and read back as bytes or rounded integers. The integer cases sit around 2^39 and 2^40, where 40
 * bits of precision just run out.
 */
#include "scoring/real48.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Bytes = std::array<std::uint8_t, 6>;
constexpr std::int64_t k2p39 = std::int64_t{1} << 39;
constexpr std::int64_t k2p40 = std::int64_t{1} << 40;

TEST(Real48, StoredForm) {
  // The first byte is the exponent, with 0x81 standing for values from 1 up to 2. The fraction
  // follows, lowest byte first, without its leading 1, and the top bit of the last byte is the
  // sign. So 58 = 1.8125 * 2^5 gives 0x81 + 5 = 0x86 and 0.8125 * 128 = 0x68.
  const struct {
    Real48 value;
    Bytes bytes;
  } cases[] = {
      {Real48FromInt(0), {0, 0, 0, 0, 0, 0}},
      {Real48FromInt(1), {0x81, 0, 0, 0, 0, 0}},
      {Real48FromInt(-1), {0x81, 0, 0, 0, 0, 0x80}},
      {Real48FromInt(3), {0x82, 0, 0, 0, 0, 0x40}},
      {Real48FromInt(58), {0x86, 0, 0, 0, 0, 0x68}},
      {Real48FromLongDouble(1.25L), {0x81, 0, 0, 0, 0, 0x20}},
      {Real48FromLongDouble(0.5L), {0x80, 0, 0, 0, 0, 0}},
      // Nearest 40-bit values: 1.3 and 1.15 come out below, 1.1 above.
      {Real48FromLongDouble(1.3L), {0x81, 0x66, 0x66, 0x66, 0x66, 0x26}},
      {Real48FromLongDouble(1.15L), {0x81, 0x33, 0x33, 0x33, 0x33, 0x13}},
      {Real48FromLongDouble(1.1L), {0x81, 0xCD, 0xCC, 0xCC, 0xCC, 0x0C}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Real48Bytes(c.value), c.bytes);
    EXPECT_EQ(Real48FromBytes(c.bytes), c.value);
  }
  EXPECT_EQ(Real48ToLongDouble(Real48FromBytes({0x81, 0, 0, 0, 0, 0x20})), 1.25L);
  EXPECT_EQ(Real48ToLongDouble(Real48FromInt(-123456789)), -123456789.0L);
}

// Every result keeps 40 bits, rounded by adding half a unit of the last
// kept bit to the magnitude and truncating.
TEST(Real48, RoundsHalfAUnitUpOnTheMagnitude) {
  // From 2^40 to 2^41 the last kept bit is worth 2, so 2^40 + 1 is a half and becomes 2^40 + 2.
  // From 2^41 it is worth 4, so 2^41 + 1 is only a quarter and drops back.
  const struct {
    const char* what;
    Real48 result;
    std::int64_t expected;
  } cases[] = {
      {"exact below 2^40", Real48FromInt(k2p40 - 1), k2p40 - 1},
      {"int: half up", Real48FromInt(k2p40 + 1), k2p40 + 2},
      {"int: below half", Real48FromInt(2 * k2p40 + 1), 2 * k2p40},
      {"int: half up, negative", Real48FromInt(-(k2p40 + 1)), -(k2p40 + 2)},
      // (2^39 + 1) * 3 = 3 * 2^39 + 3 needs 41 bits: one bit of one half.
      {"mul: half up", Real48FromInt(k2p39 + 1) * Real48FromInt(3), 3 * k2p39 + 4},
      {"mul: half up, negative", Real48FromInt(k2p39 + 1) * Real48FromInt(-3), -(3 * k2p39 + 4)},
      // 5 * 2^39 + 5: two bits dropped, 01 is below half.
      {"mul: below half", Real48FromInt(k2p39 + 1) * Real48FromInt(5), 5 * k2p39 + 4},
      // 7 * 2^39 + 7: two bits dropped, 11 is above half.
      {"mul: above half", Real48FromInt(k2p39 + 1) * Real48FromInt(7), 7 * k2p39 + 8},
      {"int: rounding carries into a new bit", Real48FromInt(2 * k2p40 - 1), 2 * k2p40},
      {"mul: beyond 64 bits the integer saturates", Real48FromInt(k2p40 - 1) * Real48FromInt(k2p40 - 1),
       INT64_MAX},
      {"add: exact", Real48FromInt(1000) + Real48FromInt(-1), 999},
      {"add: half up", Real48FromInt(k2p40) + Real48FromInt(1), k2p40 + 2},
      {"add: cancels", Real48FromInt(77) + Real48FromInt(-77), 0},
      {"add: zero", Real48FromInt(0) + Real48FromInt(-5), -5},
  };
  for (const auto& c : cases) EXPECT_EQ(Real48Round(c.result), c.expected) << c.what;
}

TEST(Real48, DifferenceBelowAPowerOfTwoRoundsInTheLowerBinade) {
  // The sum has to be normalised before it is rounded: with the unit of 2 that applies from 2^40
  // upward, 2^40 - 0.75 would go back to 2^40 instead of 2^40 - 1.
  const Real48 big = Real48FromInt(k2p40);
  // 2^40 - 0.75 has units of 1 below 2^40: 0.25 is dropped.
  EXPECT_EQ(big + Real48FromLongDouble(-0.75L), Real48FromInt(k2p40 - 1));
  // 2^40 - 0.5 is a half: rounds back up.
  EXPECT_EQ(big + Real48FromLongDouble(-0.5L), big);
  // Far smaller operands leave the larger one as it is.
  EXPECT_EQ(big + Real48FromLongDouble(-1e-30L), big);
  EXPECT_EQ(big + Real48FromLongDouble(1e-30L), big);
}

TEST(Real48, RoundToIntegerHalvesAwayFromZero) {
  const struct {
    long double x;
    std::int64_t expected;
  } cases[] = {{2.5L, 3},   {-2.5L, -3},   {2.4999L, 2}, {0.5L, 1},      {0.4999L, 0},
               {-0.5L, -1}, {1e-30L, 0},   {58.5L, 59},  {20003.4L, 20003}, {1e12L, 1000000000000}};
  for (const auto& c : cases) EXPECT_EQ(Real48Round(Real48FromLongDouble(c.x)), c.expected) << c.x;
}

// Too small a value becomes zero, too large a one stays at the top exponent, and a NaN becomes
// zero. In the last case both factors can be stored, but their product of 1e-40 cannot.
TEST(Real48, OutOfRangeValues) {
  EXPECT_TRUE(Real48IsZero(Real48FromLongDouble(1e-45L)));  // below 2^-128
  EXPECT_EQ(Real48FromLongDouble(1e40L).exponent, 255);     // the largest value
  EXPECT_TRUE(Real48IsZero(Real48FromLongDouble(__builtin_nanl(""))));
  EXPECT_TRUE(Real48IsZero(Real48FromLongDouble(1e-20L) * Real48FromLongDouble(1e-20L)));
}

}  // namespace
