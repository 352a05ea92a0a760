// SoftExtended against the x87's own extended arithmetic (long double on x86-64), bit for bit:
// a table of values chosen for their rounding, range and special cases, every operation between
// every pair of them, numeric.h's helpers and literals with Extended = SoftExtended (this binary
// is built with LUMIVEX_EXTENDED_SOFT), and a seeded random sweep over doubles and the results of
// earlier operations. Skipped where long double is not the x87 type.
#include <lumivex/numeric.h>
#include <lumivex/soft_extended.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr bool kLongDoubleIsX87 = std::numeric_limits<long double>::digits == 64 &&
                                  std::numeric_limits<long double>::max_exponent == 16384;

struct Bits {
  uint16_t sign_exponent;
  uint64_t significand;
};

Bits NativeBits(long double v) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &v, sizeof v);
  Bits b{};
  std::memcpy(&b.significand, bytes, 8);
  std::memcpy(&b.sign_exponent, bytes + 8, 2);
  return b;
}

long double NativeFromBits(uint16_t sign_exponent, uint64_t significand) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

SoftExtended Soft(long double v) {
  const Bits b = NativeBits(v);
  return SoftExtended::FromBits(b.sign_exponent, b.significand);
}

std::string Show(long double v) {
  const Bits b = NativeBits(v);
  char text[96];
  std::snprintf(text, sizeof text, "%.21Lg (%04x %016llx)", v, b.sign_exponent,
                static_cast<unsigned long long>(b.significand));
  return text;
}

// Empty when soft holds the same bits as native (any NaN matching any NaN).
std::string Mismatch(SoftExtended soft, long double native) {
  uint16_t sign_exponent;
  uint64_t significand;
  soft.ToBits(sign_exponent, significand);
  const Bits b = NativeBits(native);
  if (std::isnan(native) ? soft.IsNaN()
                         : sign_exponent == b.sign_exponent && significand == b.significand) {
    return "";
  }
  return "soft " + Show(NativeFromBits(sign_exponent, significand)) + ", native " + Show(native);
}

bool SameDouble(double a, double b) {
  return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

// Values whose operations reach the corners: ties at 64 and at 53 bits, cancellation, signed
// zeros, infinities, NaN, the ends of double's and extended's ranges, subnormals of both.
std::vector<long double> TableValues() {
  const long double kTwo63 = 9223372036854775808.0L;
  std::vector<long double> v = {
      0.0L,
      1.0L,
      2.0L,
      3.0L,
      0.1L,
      1.0L / 3,
      4.0L,
      1.0L + 0x1p-63L,             // last bit of the significand
      1.0L + 0x1p-52L + 0x1p-53L,  // a tie when rounded to double, odd: rounds up
      1.0L + 0x1p-53L,             // a tie when rounded to double, even: stays
      1.0L + 0x1p-53L + 0x1p-63L,  // just past a double tie
      1.0L - 0x1p-64L,             // the largest value below 1
      0x1p-65L,                    // 1 minus it is a tie, to even
      0x1p-65L + 0x1p-128L,        // 1 minus it is just past the tie: only its last bit says so
      kTwo63,
      kTwo63 - 0.5L,  // rounds to 2^63 as an integer
      kTwo63 - 1,
      2.5L,
      -3.5L,
      4503599627370496.5L,  // 2^52 + 0.5
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::denorm_min() * 3,
      std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min() * (1 - 0x1p-60L),  // rounds up to double's smallest normal
      std::numeric_limits<double>::denorm_min() / 2,        // a tie at double's smallest subnormal
      std::numeric_limits<double>::max() * (1 + 0x1p-54L),  // rounds down to double's largest
      std::numeric_limits<double>::max() * (1 + 0x1p-53L),  // a tie: rounds to infinity
      std::numeric_limits<long double>::max(),
      std::numeric_limits<long double>::min(),
      std::numeric_limits<long double>::denorm_min(),
      std::numeric_limits<long double>::min() / 3,
      std::numeric_limits<long double>::infinity(),
      std::numeric_limits<long double>::quiet_NaN(),
      static_cast<long double>(INT64_MAX),
      static_cast<long double>(INT64_MIN),
      0x1p-16382L * 1.5L,
      0x1p16383L * 1.75L,
      0x1p8000L,
      0x1p-8000L,
  };
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i)
    v.push_back(-v[i]);
  return v;
}

class SoftExtendedTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!kLongDoubleIsX87) GTEST_SKIP() << "long double is not x87 extended precision here";
  }
};

TEST_F(SoftExtendedTest, OperationsOnEveryPairOfTableValuesMatchTheX87) {
  const std::vector<long double> values = TableValues();
  for (long double x : values) {
    const SoftExtended sx = Soft(x);
    ASSERT_EQ(Mismatch(sx, x), "") << "reading back " << Show(x);
    EXPECT_TRUE(SameDouble(sx, static_cast<double>(x))) << "to double: " << Show(x);
    EXPECT_EQ(Mismatch(-sx, -x), "") << "negating " << Show(x);
    EXPECT_EQ(Mismatch(SoftExtended::FromLongDouble(x), x), "") << "from long double " << Show(x);
    for (long double y : values) {
      const SoftExtended sy = Soft(y);
      const std::string operands = Show(x) + " and " + Show(y);
      EXPECT_EQ(Mismatch(sx + sy, x + y), "") << "+ of " << operands;
      EXPECT_EQ(Mismatch(sx - sy, x - y), "") << "- of " << operands;
      EXPECT_EQ(Mismatch(sx * sy, x * y), "") << "* of " << operands;
      EXPECT_EQ(Mismatch(sx / sy, x / y), "") << "/ of " << operands;
      const bool soft_order[] = {sx<sy, sx <= sy, sx> sy, sx >= sy, sx == sy, sx != sy};
      const bool native_order[] = {x<y, x <= y, x> y, x >= y, x == y, x != y};
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(soft_order[i], native_order[i]) << "comparison " << i << " of " << operands;
      }
    }
  }
}

TEST_F(SoftExtendedTest, IntegerConversionsAreExact) {
  const int64_t integers[] = {0,
                              1,
                              -1,
                              INT64_MAX,
                              INT64_MIN,
                              INT64_MAX - 1,
                              INT64_MIN + 1,
                              1ll << 53,
                              (1ll << 53) + 1,
                              -((1ll << 62) + 3),
                              1234567890123456789ll};
  for (int64_t i : integers) {
    EXPECT_EQ(Mismatch(SoftExtended(i), static_cast<long double>(i)), "") << i;
    EXPECT_EQ(Mismatch(SoftExtended(static_cast<int32_t>(i)),
                       static_cast<long double>(static_cast<int32_t>(i))),
              "")
        << i;
  }
  EXPECT_EQ(Mismatch(SoftExtended(UINT64_MAX), static_cast<long double>(UINT64_MAX)), "");
}

TEST_F(SoftExtendedTest, NearestAndTruncatedIntegersMatchTheX87) {
  const long double kTwo63 = 9223372036854775808.0L;
  std::vector<long double> values = TableValues();
  const long double more[] = {0.5L,
                              1.5L,
                              -0.5L,
                              -1.5L,
                              0.49999999999999999999L,
                              0.5L + 0x1p-64L,
                              kTwo63 - 1.5L,
                              -(kTwo63 - 0.5L),
                              -kTwo63 + 1,
                              1e18L + 0.5L,
                              0x1p62L + 0.5L,
                              0x1p62L + 1.5L,
                              12345.678L,
                              65543.5L};
  values.insert(values.end(), std::begin(more), std::end(more));
  for (long double v : values) {
    // numeric.h's helpers on Extended = SoftExtended, against the same guards on long double.
    // (2^63 - 1/2 rounds to 2^63: it has no nearest int64_t, but a truncation.)
    const bool truncates = v > -kTwo63 && v < kTwo63;
    const bool rounds = truncates && v < kTwo63 - 0.5L;
    int64_t nearest = 7;
    int64_t truncated = 7;
    int16_t coordinate = 7;
    EXPECT_EQ(NearestInteger(Soft(v), nearest), rounds) << Show(v);
    EXPECT_EQ(TruncatedInteger(Soft(v), truncated), truncates) << Show(v);
    EXPECT_EQ(NearestCoordinate(Soft(v), coordinate), rounds) << Show(v);
    if (truncates) {
      EXPECT_EQ(truncated, static_cast<int64_t>(v)) << Show(v);
    } else {
      EXPECT_EQ(truncated, 7);
    }
    if (!rounds) {
      EXPECT_EQ(nearest, 7);
      continue;
    }
    EXPECT_EQ(nearest, static_cast<int64_t>(std::llrint(v))) << Show(v);
    EXPECT_EQ(coordinate, static_cast<int16_t>(static_cast<uint16_t>(std::llrint(v)))) << Show(v);
  }
}

TEST_F(SoftExtendedTest, LiteralsPiAndProgramExpressionsMatchTheX87) {
  static_assert(std::is_same_v<Extended, SoftExtended>);
  EXPECT_EQ(Mismatch(kPiExtended, 3.141592653589793238462643383279502884L), "");
  EXPECT_EQ(Mismatch(0.1_ext, 0.1L), "");
  EXPECT_EQ(Mismatch(0x1p52_ext, 0x1p52L), "");
  EXPECT_EQ(Mismatch(1e-4940_ext, 1e-4940L), "");  // an extended subnormal
  EXPECT_EQ(Mismatch(1.18973149535723176502e+4932_ext, 1.18973149535723176502e+4932L), "");

  // The forms the programs write, with ints, uint16_t and doubles on either side.
  const double zx = 0.3361;
  const double zy = -1.0e-7;
  const double cy = 0.25;
  const uint16_t max_x = 639;
  const uint16_t max_y = 479;
  const double new_zy = static_cast<Extended>(zx) * 2.0 * zy + cy;
  EXPECT_TRUE(
      SameDouble(new_zy, static_cast<double>(static_cast<long double>(zx) * 2.0 * zy + cy)));
  const double ratio = static_cast<Extended>(max_x) / max_y;
  EXPECT_TRUE(SameDouble(ratio, static_cast<double>(static_cast<long double>(max_x) / max_y)));
  const Extended e = 0.1_ext;
  EXPECT_EQ(Mismatch(2 * e - e / 4 + int64_t{1} * e, 2 * 0.1L - 0.1L / 4 + int64_t{1} * 0.1L), "");
  double sum = 1.0 / 3;
  sum += static_cast<Extended>(zx) * zx;
  EXPECT_TRUE(SameDouble(sum, static_cast<double>(1.0 / 3 + static_cast<long double>(zx) * zx)));
  EXPECT_EQ(Mismatch(Extended{} + 0.5_ext, 0.5L), "");  // a default Extended is +0
  EXPECT_EQ(static_cast<int>(-7.9_ext), -7);
  EXPECT_EQ(static_cast<uint64_t>(1.8e19_ext), uint64_t{18000000000000000000u});
  EXPECT_EQ(static_cast<uint64_t>(0x1p63_ext + 0.5_ext), uint64_t{1} << 63);
}

// Draws operands from the regions where rounding is delicate, and from earlier results so long
// chains reach extended's far ranges.
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : random_(seed) {}

  long double Next(const std::vector<long double>& earlier) {
    switch (random_() % 8) {
      case 0:  // any double
        return Double(random_());
      case 1: {  // a double near 1 or 2, its low bits random
        const uint64_t bits = 0x3FF0000000000000u | (random_() & 0x1FFFFFFFFFFFFFu);
        return Double(bits ^ (random_() & 0x8000000000000000u));
      }
      case 2:  // a double of moderate size, as the programs' reals are
        return Double(((uint64_t{0x3C0} + random_() % 0x80) << 52) |
                      (random_() & 0x800FFFFFFFFFFFFFu));
      case 3: {  // a double subnormal or near the ends of double's range
        const uint64_t exponent = random_() % 2 ? random_() % 3 : 0x7FC + random_() % 3;
        return Double((exponent << 52) | (random_() & 0x800FFFFFFFFFFFFFu));
      }
      case 4:  // an integer, small or near the ends of int64
        return random_() % 2
                   ? static_cast<long double>(static_cast<int64_t>(random_() % 2001) - 1000)
                   : static_cast<long double>(static_cast<int64_t>(
                         random_() | (random_() % 2 ? 0x7FFFFFFFFFFFFF00u : 0)));
      case 5: {  // any extended value with a short or full significand
        uint64_t significand = random_() | 0x8000000000000000u;
        if (random_() % 2) significand &= ~uint64_t{0} << (random_() % 64);
        const uint16_t exponent = static_cast<uint16_t>(random_() % 3 ? 16383 - 70 + random_() % 140
                                                                      : 1 + random_() % 32766);
        return NativeFromBits(static_cast<uint16_t>(exponent | (random_() % 2 ? 0x8000 : 0)),
                              significand);
      }
      default:
        return earlier[random_() % earlier.size()];
    }
  }

  uint64_t Bits() { return random_(); }

 private:
  static long double Double(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::mt19937_64 random_;
};

TEST_F(SoftExtendedTest, RandomOperationsMatchTheX87) {
  OperandSource source(20261212);
  std::vector<long double> earlier = TableValues();
  size_t next_slot = 0;
  int failures = 0;
  for (int i = 0; i < 3000000 && failures < 20; ++i) {
    const long double x = source.Next(earlier);
    const long double y = source.Next(earlier);
    const SoftExtended sx = Soft(x);
    const SoftExtended sy = Soft(y);
    long double native;
    SoftExtended soft;
    const uint64_t choice = source.Bits();
    switch (choice % 8) {
      case 0:
        native = x + y;
        soft = sx + sy;
        break;
      case 1:
        native = x - y;
        soft = sx - sy;
        break;
      case 2:
        native = x * y;
        soft = sx * sy;
        break;
      case 3:
        native = x / y;
        soft = sx / sy;
        break;
      case 4: {  // a double on either side, as the programs mix them in
        const double d = static_cast<double>(y);
        native = (choice & 8) ? x * d + d : d - x / d;
        soft = (choice & 8) ? sx * d + d : d - sx / d;
        break;
      }
      case 5: {  // int and int64 on either side
        const int n = static_cast<int>(source.Bits() % 20001) - 10000;
        const int64_t w = static_cast<int64_t>(source.Bits());
        native = (choice & 8) ? 2 * x / n - w : w + x * n;
        soft = (choice & 8) ? 2 * sx / n - w : w + sx * n;
        break;
      }
      case 6: {  // a double product rounded to extended, then to double, as the programs' loops do
        const double a = static_cast<double>(x);
        const double b = static_cast<double>(y);
        native = static_cast<long double>(a) * b + a - b;
        soft = SoftExtended(a) * b + a - b;
        break;
      }
      default:
        native = std::numeric_limits<long double>::quiet_NaN();
        soft = SoftExtended::FromBits(0xFFFF, 0xC000000000000000u);
        if (choice & 8) {
          native = x + y > 4.0 ? x : y;
          soft = sx + sy > 4.0 ? sx : sy;
        } else {
          native = x <= y ? x : y;
          soft = sx <= sy ? sx : sy;
        }
    }
    const std::string mismatch = Mismatch(soft, native);
    const bool same_double = SameDouble(soft, static_cast<double>(native));
    if (!mismatch.empty() || !same_double) {
      ++failures;
      ADD_FAILURE() << "operation " << choice % 8 << " (" << (choice & 8) << ") of " << Show(x)
                    << " and " << Show(y) << ": " << mismatch
                    << (same_double ? "" : " (to double)");
    }
    earlier[next_slot] = native;
    next_slot = (next_slot + 1) % earlier.size();
  }
}

}  // namespace
