// SoftExtended: x86-64's extended precision (sign, 15-bit exponent, 64-bit significand) done in
// integer arithmetic, for targets whose long double is something else (WebAssembly's is a 113-bit
// software type, many times slower). Every operation gives the bits the x87 gives with 64-bit
// precision and rounding to nearest, ties to even: +, -, * and / round once; mixing in a double, a
// float or an integer converts it exactly first, as the x87 does; the conversion to double rounds
// once (double's subnormals and overflow to infinity included). Results beyond the range become
// infinities; results below the normal range are rounded to the extended subnormal grid, as the
// x87 does with its underflow exception masked.
//
// What differs from the x87: a NaN is a NaN, without its payload or sign (no program reads them);
// a long double operand (the `_ext` literals, where long double is the 113-bit type) is rounded
// from that type, so a decimal literal lying within 2^-113 of a tie between two extended values
// could round the other way (none of the programs' literals does).
//
// Everything is inline, allocation-free and free of undefined behaviour for every value,
// NaN and infinities included.
#pragma once

#include <bit>  // std::countl_zero; std::bit_cast is missing from older libc++, hence __builtin_bit_cast
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

class SoftExtended;

// Every operation is inlined, its rare paths too: WebAssembly builds otherwise call them and pass
// each value through memory (a call on a rare path alone keeps the values of the common path in
// memory), which made the arithmetic 1.6 times slower.
#if defined(__GNUC__)
#define LUMIVEX_SOFT_INLINE [[gnu::always_inline]]
#else
#define LUMIVEX_SOFT_INLINE
#endif

// The operand types an expression may mix with SoftExtended: the arithmetic types, converted
// exactly (a long double is rounded).
template <typename T>
concept SoftExtendedMixable = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// The integer types a SoftExtended converts to explicitly.
template <typename T>
concept SoftExtendedInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The operand pairs of a binary operator: SoftExtended on at least one side.
template <typename A, typename B>
concept SoftExtendedOperands = (std::is_same_v<A, SoftExtended> &&
                                (std::is_same_v<B, SoftExtended> || SoftExtendedMixable<B>)) ||
                               (SoftExtendedMixable<A> && std::is_same_v<B, SoftExtended>);

class SoftExtended {
 public:
  // The exponent range of normal values: value = significand * 2^(exponent - 63), the
  // significand's top bit set.
  static constexpr int32_t kMaxExponent = 16383;
  static constexpr int32_t kMinNormalExponent = -16382;

  constexpr SoftExtended() = default;

  // Exact from any integer, float or double; a long double is rounded to 64 bits.
  // Implicit: reals mix freely in expressions, as with long double.
  template <SoftExtendedMixable T>
  LUMIVEX_SOFT_INLINE constexpr SoftExtended(T v) {
    if constexpr (std::is_same_v<T, long double>) {
      *this = FromLongDouble(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      *this = FromDouble(static_cast<double>(v));
    } else if constexpr (std::is_signed_v<T>) {
      const int64_t w = v;
      const uint64_t magnitude = w < 0 ? 0 - static_cast<uint64_t>(w) : static_cast<uint64_t>(w);
      *this = FromMagnitude(w < 0, magnitude);
    } else {
      *this = FromMagnitude(false, static_cast<uint64_t>(v));
    }
  }

  // Rounded once to double; implicit, as a long double stored in a double is.
  LUMIVEX_SOFT_INLINE constexpr operator double() const { return ToDouble(); }

  // Cut toward zero, as a cast of a long double is: exact for every value the target holds
  // (uint64_t up to 2^64). Other values, undefined for a long double, give the low bits of
  // TruncatedToInt64's result.
  template <SoftExtendedInteger T>
  explicit constexpr operator T() const {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
      if (!negative_ && exponent_ == 63) return static_cast<T>(significand_);
    }
    return static_cast<T>(TruncatedToInt64());
  }

  // The value of a long double, rounded to 64 bits (exact where long double is extended
  // precision). Usable in constant expressions, where the `_ext` literals are made.
  static constexpr SoftExtended FromLongDouble(long double v) {
    if (v != v) return NaN();
    // A literal is never negative zero (-0.0_ext is the negation of 0.0_ext); std::signbit is not
    // usable in constant expressions.
    bool negative = std::is_constant_evaluated() ? v < 0 : std::signbit(v);
    long double a = negative ? -v : v;
    if (a == 0) return Zero(negative);
    if (a > std::numeric_limits<long double>::max()) return Infinity(negative);
    // powers[i] = 2^(2^i), exact in any binary long double.
    long double powers[14] = {2.0L};
    for (int i = 1; i < 14; ++i) {
      powers[i] = powers[i - 1] * powers[i - 1];
    }
    constexpr long double kTwo63 = 9223372036854775808.0L;
    constexpr long double kTwo64 = 18446744073709551616.0L;
    int32_t exponent = 63;  // v = a * 2^(exponent - 63)
    for (int i = 13; i >= 0; --i) {
      if (a >= kTwo63 * powers[i]) {
        a /= powers[i];
        exponent += 1 << i;
      }
    }
    while (a < kTwo63) {  // twice at most: a subnormal needs more than the steps add up to
      for (int i = 13; i >= 0; --i) {
        if (a * powers[i] < kTwo64) {
          a *= powers[i];
          exponent -= 1 << i;
        }
      }
    }
    // a is in [2^63, 2^64): its integer part and the fraction below it are both exact.
    const uint64_t hi = static_cast<uint64_t>(a);
    const long double below = (a - static_cast<long double>(hi)) * kTwo64;
    uint64_t lo = static_cast<uint64_t>(below);
    if (below != static_cast<long double>(lo)) lo |= 1;
    return Round(negative, exponent, hi, lo);
  }

  // The exact value of a double.
  LUMIVEX_SOFT_INLINE static constexpr SoftExtended FromDouble(double d) {
    const uint64_t bits = __builtin_bit_cast(uint64_t, d);
    const bool negative = (bits >> 63) != 0;
    const int32_t biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (static_cast<uint32_t>(biased - 1) >= 0x7FE) [[unlikely]] {  // 0 or 0x7FF
      if (biased == 0x7FF) return fraction == 0 ? Infinity(negative) : NaN();
      if (fraction == 0) return Zero(negative);
      const int shift = std::countl_zero(fraction);
      return Make(negative, -1011 - shift, fraction << shift);
    }
    return Make(negative, biased - 1023, (fraction | (uint64_t{1} << 52)) << 11);
  }

  // The x87 encoding: sign and biased exponent in 16 bits, the 64-bit significand with its
  // explicit top bit. Unnormals (a top bit missing from a normal exponent) read as NaN.
  static constexpr SoftExtended FromBits(uint16_t sign_exponent, uint64_t significand) {
    const bool negative = (sign_exponent >> 15) != 0;
    const int32_t biased = sign_exponent & 0x7FFF;
    if (biased == 0x7FFF) return (significand << 1) == 0 ? Infinity(negative) : NaN();
    if (biased == 0) {
      if (significand == 0) return Zero(negative);
      const int shift = std::countl_zero(significand);
      return Make(negative, kMinNormalExponent - shift, significand << shift);
    }
    if ((significand >> 63) == 0) return NaN();
    return Make(negative, biased - 16383, significand);
  }

  // The x87 encoding of this value (a NaN as the default quiet NaN, 0xFFFF C000000000000000).
  constexpr void ToBits(uint16_t& sign_exponent, uint64_t& significand) const {
    const uint16_t sign = negative_ ? 0x8000 : 0;
    if (exponent_ == kSpecialExponent) {
      sign_exponent = IsNaN() ? 0xFFFF : static_cast<uint16_t>(sign | 0x7FFF);
      significand = IsNaN() ? 0xC000000000000000u : 0x8000000000000000u;
    } else if (significand_ == 0) {
      sign_exponent = sign;
      significand = 0;
    } else if (exponent_ < kMinNormalExponent) {
      sign_exponent = sign;
      significand = significand_ >> (kMinNormalExponent - exponent_);
    } else {
      sign_exponent = static_cast<uint16_t>(sign | (exponent_ + 16383));
      significand = significand_;
    }
  }

  constexpr bool IsNaN() const { return exponent_ == kSpecialExponent && significand_ != 0; }
  constexpr bool IsInfinity() const { return exponent_ == kSpecialExponent && significand_ == 0; }
  constexpr bool SignBit() const { return negative_; }

  // The value rounded once to double.
  LUMIVEX_SOFT_INLINE constexpr double ToDouble() const {
    const uint64_t sign = negative_ ? uint64_t{1} << 63 : 0;
    if (static_cast<uint32_t>(exponent_ + 1022) <= 2045) [[likely]] {  // double's normal range
      // keep holds the 53 bits of the significand; a carry out of them moves into the exponent
      // field, up to infinity's encoding.
      uint64_t keep = significand_ >> 11;
      const uint64_t rest = significand_ & 0x7FF;
      keep += static_cast<uint64_t>((rest > 0x400) | ((rest == 0x400) & (keep & 1)));
      return __builtin_bit_cast(double,
                                sign | ((static_cast<uint64_t>(exponent_ + 1022) << 52) + keep));
    }
    if (exponent_ == kSpecialExponent || exponent_ == kZeroExponent) {
      if (IsNaN()) return std::numeric_limits<double>::quiet_NaN();
      return __builtin_bit_cast(double, sign | (IsInfinity() ? 0x7FF0000000000000u : 0));
    }
    if (exponent_ > 1023) return __builtin_bit_cast(double, sign | 0x7FF0000000000000u);
    // Double's subnormals: the quantum is 2^-1074.
    const int32_t shift = -1011 - exponent_;
    if (shift > 64) return __builtin_bit_cast(double, sign);
    const uint64_t keep = shift == 64 ? 0 : significand_ >> shift;
    const uint64_t rest = shift == 64 ? significand_ : significand_ & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    const uint64_t up = static_cast<uint64_t>((rest > half) | ((rest == half) & (keep & 1)));
    return __builtin_bit_cast(double, sign | (keep + up));
  }

  // The nearest integer, halves to the even one, of a value whose magnitude is below 2^63; a
  // value that rounds to 2^63 gives INT64_MIN, as the x87 does. Larger magnitudes, NaN and
  // infinities give INT64_MIN.
  constexpr int64_t RoundedToInt64() const {
    if (exponent_ == kSpecialExponent || exponent_ > 62) return std::numeric_limits<int64_t>::min();
    if (significand_ == 0 || exponent_ < -1) return 0;
    const int32_t shift = 63 - exponent_;  // 1..64 fraction bits
    const uint64_t whole = shift == 64 ? 0 : significand_ >> shift;
    const uint64_t rest = shift == 64 ? significand_ : significand_ & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    const uint64_t magnitude =
        whole + static_cast<uint64_t>((rest > half) | ((rest == half) & (whole & 1)));
    return static_cast<int64_t>(negative_ ? 0 - magnitude : magnitude);
  }

  // The value cut toward zero, of a value whose magnitude is below 2^63; larger magnitudes, NaN
  // and infinities give INT64_MIN.
  constexpr int64_t TruncatedToInt64() const {
    if (exponent_ == kSpecialExponent || exponent_ > 62) return std::numeric_limits<int64_t>::min();
    if (significand_ == 0 || exponent_ < 0) return 0;
    const uint64_t magnitude = significand_ >> (63 - exponent_);
    return static_cast<int64_t>(negative_ ? 0 - magnitude : magnitude);
  }

  LUMIVEX_SOFT_INLINE constexpr SoftExtended operator-() const {
    SoftExtended r = *this;
    r.negative_ = !negative_;
    return r;
  }
  constexpr SoftExtended operator+() const { return *this; }

  LUMIVEX_SOFT_INLINE static constexpr SoftExtended Add(SoftExtended a, SoftExtended b) {
    if (!BothFiniteNonZero(a, b)) [[unlikely]] {
      return AddSpecial(a, b);
    }
    if (a.exponent_ < b.exponent_ ||
        (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
      const SoftExtended t = a;
      a = b;
      b = t;
    }
    // |a| >= |b|; b's significand shifted to a's exponent in 128 bits, the bits shifted out
    // beyond them kept as a sticky bit.
    const int32_t d = a.exponent_ - b.exponent_;
    uint64_t b_hi;
    uint64_t b_lo;
    if (d < 64) [[likely]] {
      b_hi = b.significand_ >> d;
      b_lo = (b.significand_ << 1) << (63 - d);  // 0 when d is 0
    } else if (d == 64) {
      b_hi = 0;
      b_lo = b.significand_;
    } else if (d < 128) {
      b_hi = 0;
      b_lo =
          (b.significand_ >> (d - 64)) | static_cast<uint64_t>((b.significand_ << (128 - d)) != 0);
    } else {
      b_hi = 0;
      b_lo = 1;
    }
    int32_t exponent = a.exponent_;
    if (a.negative_ == b.negative_) {
      // A carry out of 64 bits shifts the sum right by one, without a branch.
      const uint64_t sum = a.significand_ + b_hi;
      const uint64_t carry = static_cast<uint64_t>(sum < a.significand_);
      const uint64_t lo = (b_lo >> carry) | (b_lo & carry) | ((sum & carry) << 63);
      const uint64_t hi = (sum >> carry) | (carry << 63);
      return Round(a.negative_, exponent + static_cast<int32_t>(carry), hi, lo);
    }
    const uint64_t lo = 0 - b_lo;
    uint64_t hi = a.significand_ - b_hi - static_cast<uint64_t>(b_lo != 0);
    if (hi == 0 && lo == 0) return Zero(false);  // x - x is +0 when rounding to nearest
    if (hi >> 63) return Round(a.negative_, exponent, hi, lo);
    const int shift = hi == 0 ? 64 + std::countl_zero(lo) : std::countl_zero(hi);
    uint64_t new_lo;
    if (shift < 64) {
      hi = (hi << shift) | (lo >> (64 - shift));
      new_lo = lo << shift;
    } else {
      hi = lo << (shift - 64);
      new_lo = 0;
    }
    return Round(a.negative_, exponent - shift, hi, new_lo);
  }

  LUMIVEX_SOFT_INLINE static constexpr SoftExtended Multiply(SoftExtended a, SoftExtended b) {
    const bool negative = a.negative_ != b.negative_;
    if (!BothFiniteNonZero(a, b)) [[unlikely]] {
      if (a.IsNaN() || b.IsNaN()) return NaN();
      if (a.IsInfinity() || b.IsInfinity()) {
        return a.IsZero() || b.IsZero() ? NaN() : Infinity(negative);
      }
      return Zero(negative);
    }
    uint64_t hi;
    uint64_t lo;
    MultiplyWide(a.significand_, b.significand_, hi, lo);
    // The product is in [2^126, 2^128): one bit of normalisation at most.
    const uint64_t top = hi >> 63;
    const int32_t exponent = a.exponent_ + b.exponent_ + static_cast<int32_t>(top);
    const uint64_t shift = top ^ 1;  // without a branch: it goes either way at random
    hi = (hi << shift) | ((lo >> 63) & shift);
    lo <<= shift;
    return Round(negative, exponent, hi, lo);
  }

  LUMIVEX_SOFT_INLINE static constexpr SoftExtended Divide(SoftExtended a, SoftExtended b) {
    const bool negative = a.negative_ != b.negative_;
    if (!BothFiniteNonZero(a, b)) [[unlikely]] {
      if (a.IsNaN() || b.IsNaN()) return NaN();
      if (a.IsInfinity()) return b.IsInfinity() ? NaN() : Infinity(negative);
      if (b.IsInfinity()) return Zero(negative);
      if (b.IsZero()) return a.IsZero() ? NaN() : Infinity(negative);
      return Zero(negative);  // 0 / finite
    }
    uint64_t quotient_hi;
    uint64_t quotient;
    uint64_t remainder;
    DivideWide(a.significand_, b.significand_, quotient_hi, quotient, remainder);
    // a / b = (quotient_hi * 2^64 + quotient + remainder / b) * 2^(ea - eb - 64), the quotient
    // in (2^63, 2^65).
    int32_t exponent = a.exponent_ - b.exponent_;
    uint64_t hi;
    uint64_t lo;
    if (quotient_hi != 0) {
      hi = (quotient >> 1) | (uint64_t{1} << 63);
      lo = (quotient << 63) | static_cast<uint64_t>(remainder != 0);
    } else {
      --exponent;
      hi = quotient;
      const bool half_or_more = remainder >= b.significand_ - remainder;
      const bool beyond = half_or_more ? remainder != b.significand_ - remainder : remainder != 0;
      lo = (half_or_more ? uint64_t{1} << 63 : 0) | static_cast<uint64_t>(beyond);
    }
    return Round(negative, exponent, hi, lo);
  }

  // -1, 0 or 1 as a is below, equal to or above b; 2 when either is NaN.
  LUMIVEX_SOFT_INLINE static constexpr int Compare(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) [[unlikely]] {
      return 2;
    }
    if (a.IsZero() || b.IsZero()) [[unlikely]] {
      if (a.IsZero()) return b.IsZero() ? 0 : (b.negative_ ? 1 : -1);
      return a.negative_ ? -1 : 1;
    }
    if (a.negative_ != b.negative_) return a.negative_ ? -1 : 1;
    // Same sign: order the magnitudes (infinity's exponent is above every other).
    int magnitude;
    if (a.exponent_ != b.exponent_) {
      magnitude = a.exponent_ < b.exponent_ ? -1 : 1;
    } else if (a.significand_ != b.significand_) {
      magnitude = a.significand_ < b.significand_ ? -1 : 1;
    } else {
      return 0;
    }
    return a.negative_ ? -magnitude : magnitude;
  }

  template <typename T>
  constexpr SoftExtended& operator+=(T b) {
    return *this = Add(*this, SoftExtended(b));
  }
  template <typename T>
  constexpr SoftExtended& operator-=(T b) {
    return *this = Add(*this, -SoftExtended(b));
  }
  template <typename T>
  constexpr SoftExtended& operator*=(T b) {
    return *this = Multiply(*this, SoftExtended(b));
  }
  template <typename T>
  constexpr SoftExtended& operator/=(T b) {
    return *this = Divide(*this, SoftExtended(b));
  }

 private:
  // The exponents of infinity (significand 0), NaN (any other significand) and zero
  // (significand 0).
  static constexpr int32_t kSpecialExponent = 1 << 20;
  static constexpr int32_t kZeroExponent = -(1 << 20);
  // Finite non-zero exponents (-16445..16383) plus this bias fall in [0, 2^16); zero's and the
  // special exponent fall outside, so one unsigned comparison of both operands' biased
  // exponents, or'ed, sends them to the rare paths.
  static constexpr int32_t kExponentBias = 1 << 15;

  LUMIVEX_SOFT_INLINE static constexpr SoftExtended Make(bool negative, int32_t exponent,
                                                         uint64_t significand) {
    SoftExtended r;
    r.negative_ = negative;
    r.exponent_ = exponent;
    r.significand_ = significand;
    return r;
  }
  LUMIVEX_SOFT_INLINE static constexpr SoftExtended Zero(bool negative) {
    return Make(negative, kZeroExponent, 0);
  }
  LUMIVEX_SOFT_INLINE static constexpr SoftExtended Infinity(bool negative) {
    return Make(negative, kSpecialExponent, 0);
  }
  LUMIVEX_SOFT_INLINE static constexpr SoftExtended NaN() {
    return Make(true, kSpecialExponent, uint64_t{3} << 62);
  }

  constexpr bool IsZero() const { return exponent_ == kZeroExponent; }
  LUMIVEX_SOFT_INLINE static constexpr bool BothFiniteNonZero(SoftExtended a, SoftExtended b) {
    return (static_cast<uint32_t>(a.exponent_ + kExponentBias) |
            static_cast<uint32_t>(b.exponent_ + kExponentBias)) < (uint32_t{1} << 16);
  }

  LUMIVEX_SOFT_INLINE static constexpr SoftExtended FromMagnitude(bool negative,
                                                                  uint64_t magnitude) {
    if (magnitude == 0) return Zero(false);
    const int shift = std::countl_zero(magnitude);
    return Make(negative, 63 - shift, magnitude << shift);
  }

  // hi:lo = a * b. WebAssembly has 64-bit multiplies but no high half; unsigned __int128 calls a
  // library routine there, slower than the four 32-bit products written out.
  LUMIVEX_SOFT_INLINE static constexpr void MultiplyWide(uint64_t a, uint64_t b, uint64_t& hi,
                                                         uint64_t& lo) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
    __extension__ using Wide = unsigned __int128;
    const Wide p = static_cast<Wide>(a) * b;
    hi = static_cast<uint64_t>(p >> 64);
    lo = static_cast<uint64_t>(p);
#else
    const uint64_t a0 = a & 0xFFFFFFFFu;
    const uint64_t a1 = a >> 32;
    const uint64_t b0 = b & 0xFFFFFFFFu;
    const uint64_t b1 = b >> 32;
    const uint64_t p00 = a0 * b0;
    const uint64_t p01 = a0 * b1;
    const uint64_t p10 = a1 * b0;
    const uint64_t p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
#endif
  }

  // (quotient_hi:quotient, remainder) = (a * 2^64) / b, for significands a and b (top bits set).
  static constexpr void DivideWide(uint64_t a, uint64_t b, uint64_t& quotient_hi,
                                   uint64_t& quotient, uint64_t& remainder) {
#if defined(__SIZEOF_INT128__)
    __extension__ using Wide = unsigned __int128;
    const Wide n = static_cast<Wide>(a) << 64;
    const Wide q = n / b;
    quotient_hi = static_cast<uint64_t>(q >> 64);
    quotient = static_cast<uint64_t>(q);
    remainder = static_cast<uint64_t>(n - q * b);
#else
    // One quotient bit a step: the first from a >= b, then 64 more.
    quotient_hi = a >= b ? 1 : 0;
    uint64_t r = a >= b ? a - b : a;
    uint64_t q = 0;
    for (int i = 0; i < 64; ++i) {
      const bool carry = (r >> 63) != 0;
      r <<= 1;
      q <<= 1;
      if (carry || r >= b) {
        r -= b;
        q |= 1;
      }
    }
    quotient = q;
    remainder = r;
#endif
  }

  // The value (hi + lo / 2^64) * 2^(exponent - 63), hi's top bit set, rounded to 64 bits.
  LUMIVEX_SOFT_INLINE static constexpr SoftExtended Round(bool negative, int32_t exponent,
                                                          uint64_t hi, uint64_t lo) {
    if (exponent < kMinNormalExponent) [[unlikely]] {
      return RoundTiny(negative, exponent, hi, lo);
    }
    const uint64_t up = (lo >> 63) & static_cast<uint64_t>(((lo << 1) != 0) | (hi & 1));
    hi += up;
    const uint64_t carry = static_cast<uint64_t>(hi == 0);
    hi |= carry << 63;
    exponent += static_cast<int32_t>(carry);
    if (exponent > kMaxExponent) [[unlikely]] {
      return Infinity(negative);
    }
    return Make(negative, exponent, hi);
  }

  // Round for values below the normal range: rounded to the subnormal grid (2^-16445), kept
  // normalised here with an exponent below kMinNormalExponent.
  LUMIVEX_SOFT_INLINE static constexpr SoftExtended RoundTiny(bool negative, int32_t exponent,
                                                              uint64_t hi, uint64_t lo) {
    const int32_t shift = kMinNormalExponent - exponent;  // >= 1
    if (shift >= 128) {
      hi = 0;
      lo = 1;  // only sticky bits left
    } else if (shift >= 64) {
      const int32_t s = shift - 64;  // 0..63
      const bool sticky = lo != 0 || (s != 0 && (hi << (64 - s)) != 0);
      lo = (hi >> s) | static_cast<uint64_t>(sticky);
      hi = 0;
    } else {
      const uint64_t sticky = static_cast<uint64_t>((lo << (64 - shift)) != 0);
      lo = (lo >> shift) | (hi << (64 - shift)) | sticky;
      hi >>= shift;
    }
    const uint64_t up = (lo >> 63) & static_cast<uint64_t>(((lo << 1) != 0) | (hi & 1));
    hi += up;
    if (hi == 0) return Zero(negative);
    const int normalise = std::countl_zero(hi);
    return Make(negative, kMinNormalExponent - normalise, hi << normalise);
  }

  LUMIVEX_SOFT_INLINE static constexpr SoftExtended AddSpecial(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return NaN();
    if (a.IsInfinity()) return b.IsInfinity() && b.negative_ != a.negative_ ? NaN() : a;
    if (b.IsInfinity()) return b;
    if (a.IsZero()) return b.IsZero() ? Zero(a.negative_ && b.negative_) : b;
    return a;  // b is zero
  }

  // Default-constructed: +0.
  uint64_t significand_ = 0;
  int32_t exponent_ = kZeroExponent;
  bool negative_ = false;
};

template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr SoftExtended operator+(A a, B b) {
  return SoftExtended::Add(SoftExtended(a), SoftExtended(b));
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr SoftExtended operator-(A a, B b) {
  return SoftExtended::Add(SoftExtended(a), -SoftExtended(b));
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr SoftExtended operator*(A a, B b) {
  return SoftExtended::Multiply(SoftExtended(a), SoftExtended(b));
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr SoftExtended operator/(A a, B b) {
  return SoftExtended::Divide(SoftExtended(a), SoftExtended(b));
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr bool operator==(A a, B b) {
  return SoftExtended::Compare(SoftExtended(a), SoftExtended(b)) == 0;
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr bool operator!=(A a, B b) {
  return SoftExtended::Compare(SoftExtended(a), SoftExtended(b)) != 0;
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr bool operator<(A a, B b) {
  return SoftExtended::Compare(SoftExtended(a), SoftExtended(b)) == -1;
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr bool operator<=(A a, B b) {
  const int c = SoftExtended::Compare(SoftExtended(a), SoftExtended(b));
  return c == -1 || c == 0;
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr bool operator>(A a, B b) {
  return SoftExtended::Compare(SoftExtended(a), SoftExtended(b)) == 1;
}
template <typename A, typename B>
requires SoftExtendedOperands<A, B> LUMIVEX_SOFT_INLINE constexpr bool operator>=(A a, B b) {
  const int c = SoftExtended::Compare(SoftExtended(a), SoftExtended(b));
  return c == 1 || c == 0;
}

// A double updated by an extended expression rounds once, from the extended result, as with
// long double.
inline double& operator+=(double& d, SoftExtended e) {
  return d = SoftExtended(d) + e;
}
inline double& operator-=(double& d, SoftExtended e) {
  return d = SoftExtended(d) - e;
}
inline double& operator*=(double& d, SoftExtended e) {
  return d = SoftExtended(d) * e;
}
inline double& operator/=(double& d, SoftExtended e) {
  return d = SoftExtended(d) / e;
}

// |e|, found by argument-dependent lookup (fabs(e)); std::fabs(e) takes the double instead.
constexpr SoftExtended fabs(SoftExtended e) {
  return e.SignBit() ? -e : e;
}
